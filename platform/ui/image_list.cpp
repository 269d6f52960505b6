/*
 * Stores pictures in one pixel format and size and paints them by index, and separately fetches
 * file icons through Qt's icon provider. Add does all the normalising, so Draw and GetBitmap read
 * the stored images without checking their size or format again. ShellIcon shares no state with
 * the lists; its result is a plain QImage that a caller can pass to Add.
 */
#include "platform/ui/image_list.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>

#include "platform/ui/painter_bridge.h"

namespace ui {

TImageList::TImageList(int width, int height, TComponent* owner)
    : TComponent(owner), FWidth(std::max(1, width)), FHeight(std::max(1, height)) {}

int TImageList::Add(const QImage& image) {
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull()) {
        // A null picture still takes a slot, as a transparent one, so the indexes of later
        // pictures do not shift.
        img = QImage(FWidth, FHeight, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
    } else if (img.width() != FWidth || img.height() != FHeight) {
        img = img.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    FImages.push_back(img);
    return Count() - 1;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    if (index < 0 || index >= Count()) return;
    TPainterBridge bridge(canvas);
    QPainter& p = bridge.Painter();
    const QImage& img = FImages[static_cast<std::size_t>(index)];
    if (enabled) {
        p.drawImage(x, y, img);
        return;
    }
    // This copy shares its pixels with the stored picture until the non-const scanLine call
    // detaches it, so greying never alters the list.
    QImage grey = img.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < grey.height(); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(grey.scanLine(row));
        for (int col = 0; col < grey.width(); ++col) {
            const int g = qGray(line[col]);
            // ARGB32 is not premultiplied, so halving alpha needs no change to the grey value: an
            // opaque pixel goes from 255 to 127.
            line[col] = qRgba(g, g, g, qAlpha(line[col]) / 2);
        }
    }
    p.drawImage(x, y, grey);
}

bool TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    if (index < 0 || index >= Count()) return false;
    QImage on(FWidth, FHeight, QImage::Format_RGB32);
    on.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is handed on.
        QPainter p(&on);
        p.drawImage(0, 0, FImages[static_cast<std::size_t>(index)]);
    }
    bitmap.LoadFromImage(on);
    return true;
}

// ---- shell icons --------------------------------------------------------------------------------

TSize ShellIconSize(bool large) {
    return large ? TSize{32, 32} : TSize{16, 16};
}

namespace {

const QFileIconProvider::IconType kStandIns[] = {
    QFileIconProvider::Computer, QFileIconProvider::Desktop, QFileIconProvider::Trashcan,
    QFileIconProvider::Network,  QFileIconProvider::Drive,   QFileIconProvider::Folder,
    QFileIconProvider::File,
};

}  // namespace

int ShellStandInIconCount() {
    return static_cast<int>(std::size(kStandIns));
}

QImage ShellIcon(const QString& name, bool large) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    static QFileIconProvider provider;
    const int side = ShellIconSize(large).cx;
    bool isIndex = false;
    // A name that is only a number is taken as an index even if such a file exists: " 3 " gives
    // the Network icon.
    const int index = name.trimmed().toInt(&isIndex);
    QIcon icon;
    if (isIndex) {
        if (index < 0 || index >= ShellStandInIconCount()) return {};
        icon = provider.icon(kStandIns[index]);
    } else {
        const QFileInfo info(name);
        icon = provider.icon(info);
        if (icon.isNull())
            icon = provider.icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    if (icon.isNull()) return {};
    // The pixmap may come back in another size than asked for, hence the check that follows.
    QImage img = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    if (img.width() != side || img.height() != side)
        img = img.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

}  // namespace ui
