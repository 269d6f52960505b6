#pragma once
// Image lists (pictures of one size, drawn by index) and the shell's file icons.
#include <QImage>
#include <QString>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace ui {

// Pictures of one width and height, addressed by a 0-based index. Pictures keep their alpha
// channel and are blended onto the canvas when drawn. A component, so that whoever keeps a pointer
// to a list can ask for its free notification.
class TImageList : public TComponent {
public:
    TImageList(int width = 16, int height = 16, TComponent* owner = nullptr);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return static_cast<int>(FImages.size()); }
    // Adds a picture, scaled to the list's size when it has another; answers its index.
    int Add(const QImage& image);
    void Clear() { FImages.clear(); }
    // Draws picture index at (x, y); a disabled picture is drawn greyed at half strength. An
    // index outside the list draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // Copies picture index into bitmap (sized to the list, on white); false for an index outside
    // the list.
    bool GetBitmap(int index, TBitmap& bitmap) const;
    const QImage& Image(int index) const { return FImages.at(static_cast<std::size_t>(index)); }

private:
    int FWidth, FHeight;
    std::vector<QImage> FImages;
};

// The shell's icon sizes: 16 for the small list, 32 for the large one.
TSize ShellIconSize(bool large);
// The icon of a file or folder: an existing path by what it is, any other name by its name alone
// (its suffix). An integer text is an index into a fixed list of stand-in icons (computer,
// desktop, trash, network, drive, folder, file); an index outside it gives a null image. Null also
// when no QApplication runs (the icons come from the widget style).
QImage ShellIcon(const QString& name, bool large);
// The number of stand-in icons for integer indexes.
int ShellStandInIconCount();

}  // namespace ui
