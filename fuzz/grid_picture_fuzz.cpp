// Fuzz target of the grid's pictures. The first byte chooses the frame and the drawing flags, the
// rest is image bytes: the format detection, both pictures' loading, the GIF frame scan and
// animation, and drawing must never crash, and each picture must give its bytes back unchanged.
#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>

#include "grid/support/gdip_picture.h"
#include "grid/support/picture_container.h"
#include "platform/ui/graphics.h"

namespace {

// QGuiApplication takes argc by reference and keeps it, so the arguments are static like the
// application itself.
void StartQt() {
    static int argc = 1;
    static char name[] = "grid_picture_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// Returns a deep copy, because the stream that owns the memory ends with this function.
QByteArray Saved(const ui::TGraphic& graphic) {
    rtl::TMemoryStream stream;
    graphic.SaveToStream(&stream);
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), qsizetype(stream.Bytes().size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    StartQt();
    const std::uint8_t flags = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // With a one-byte input the pointer is one past the end and the length 0, so nothing may be
    // read through it.
    const grid::TPictureFormat format = grid::DetectPictureFormat(data + 1, size - 1);
    if (format < grid::pfBMP || format > grid::pfNone) std::abort();
    // Data of 43 bytes or fewer must be reported as no format; 44 is the shortest length that may
    // be recognised.
    if (size - 1 <= 43 && format != grid::pfNone) std::abort();

    ui::TBitmap target(24, 24);
    {
        grid::TGDIPPicture picture;
        picture.TransparentBitmap = (flags & 1) != 0;
        rtl::TMemoryStream stream(std::vector<std::uint8_t>(data + 1, data + size));
        picture.LoadFromStream(&stream);
        if (picture.Width() < 0 || picture.Height() < 0) std::abort();
        // The comparison holds for unrecognised and damaged data too, since nothing here depends
        // on the detected format.
        if (Saved(picture) != bytes) std::abort();
        picture.Draw(target.Canvas(), ui::Rect(2, 2, 22, 22));
        ui::gdiplus::TGPGraphics graphics(target.Canvas());
        picture.DrawImage(graphics, 1, 1);
    }
    {
        grid::THTMLPicture picture;
        rtl::TMemoryStream stream(std::vector<std::uint8_t>(data + 1, data + size));
        picture.LoadFromStream(&stream);
        if (Saved(picture) != bytes) std::abort();
        const int count = picture.FrameCount();
        // The count must be -1 exactly when the picture is not a GIF; a GIF may still report 0
        // frames.
        if (count < -1 || (count >= 0) != picture.IsGIF()) std::abort();
        // Frames are numbered from 1, and at most four are queried to bound the work.
        for (int i = 1; i <= count && i <= 4; ++i) {
            const int time = picture.GetFrameTime(i);
            if (time < 0 || time > 0xFFFF) std::abort();
        }
        // Bit 0 already chose TransparentBitmap, so it is shifted out. With flags = 0x0D and 4
        // frames this picks 1 + 6 % 4 = 3; the guard also avoids a division by zero.
        if (count > 0) picture.SetFrame(1 + (flags >> 1) % count);
        picture.Draw(target.Canvas(), ui::Rect(0, 0, 24, 24));
        // Stepping runs for pictures without frames as well, and must leave an animated one on a
        // frame from 1 to count.
        for (int i = 0; i < 4; ++i) picture.Step();
        picture.FrameNext();
        picture.FramePrev();
        if (count > 0 && (picture.Frame() < 1 || picture.Frame() > count)) std::abort();
    }
    return 0;
}
