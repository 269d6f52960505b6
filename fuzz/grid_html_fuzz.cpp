// Fuzz target of the mini-HTML renderer and the HTML text routines. Any markup is drawn, measured
// and hit-tested (with an image list, a picture container of small pictures and the theme painter on or off),
// must not crash or hang, and leaves the canvas's font, pen and brush as it found them; escaping then
// unescaping gives every text back, and the highlight and control routines run over it.
#include <QGuiApplication>
#include <cstdlib>

#include <QBuffer>

#include "grid/support/html_render.h"
#include "grid/support/html_text.h"
#include "grid/support/picture_container.h"
#include "grid/support/theme_binding.h"
#include "grid_fuzz_input.h"
#include "platform/ui/image_list.h"
#include "platform/ui/platform_facts.h"

namespace {

// The lambda runs once per process, on the first input, and the application is never deleted. The
// platform variable must be set before the constructor reads it, and argc and argv are static
// because QGuiApplication keeps referring to them for as long as it lives.
void StartQt() {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "grid_html_fuzz";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// Aborts rather than using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// records a failure as a crash.
void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two setting bytes are needed; with exactly two the text is empty, which is still rendered.
    // The upper limit bounds the work per input.
    if (size < 2 || size > 4096) return 0;
    StartQt();
    // Many bits serve several settings at once, so those settings vary together: bit 5 of the
    // first byte, for example, sets both FocusLink and Print.
    const std::uint8_t flags = data[0], more = data[1];
    const QString text = gridfuzz::Text(data + 2, size - 2, (flags & 0x80) != 0);

    // Built once and kept for the whole process, since every input can use the same two images.
    static ui::TImageList& list = *[] {
        auto* l = new ui::TImageList(16, 16);
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(qRgb(0, 128, 0));
        l->Add(img);
        l->Add(img);
        return l;
    }();
    // Pictures named "a" … "e" of sizes 1 × 1 to 5 × 5 (the web-address cache stays out: it reads files).
    static grid::TPictureContainer* pictures = [] {
        auto* c = new grid::TPictureContainer(nullptr);
        for (int i = 1; i <= 5; ++i) {
            QImage img(i, i, QImage::Format_ARGB32);
            img.fill(qRgb(0, 0, 200));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "PNG");
            grid::TPictureItem* item = c->Items().Add();
            // The name follows the size: i = 1 gives "a" for the 1 × 1 picture, i = 5 gives "e".
            item->Name = QString(QChar(u'a' + i - 1));
            rtl::TMemoryStream stream(std::vector<std::uint8_t>(png.begin(), png.end()));
            item->Picture().LoadFromStream(&stream);
        }
        return c;
    }();
    grid::BindThemeLibrary();
    // These facts are process-wide and outlive the input, so both are set every time; otherwise a
    // result would depend on the input run before.
    ui::PlatformFacts().ThemesActive = (more & 2) != 0;
    ui::PlatformFacts().RightToLeftLocale = (more & 4) != 0;

    // One canvas serves all three passes, so state leaked by one pass would also reach the next.
    ui::TBitmap bitmap(120, 60);
    ui::TCanvas& canvas = bitmap.Canvas();
    canvas.Font.SetHeight(-11);
    // Pass 0 draws, pass 1 sets CheckHeight and pass 2 sets CheckHotSpot, all with otherwise equal
    // parameters.
    for (int mode = 0; mode < 3; ++mode) {
        grid::THTMLRenderParams p;
        // The rectangle may exceed the 120 × 60 bitmap: with more = 0xFF and a low nibble of 15 it
        // ends at x = 2 + 40 + 31 * 8 = 290 and y = 1 + 20 + 60 = 81.
        p.Rect = ui::TRect{2, 1, 2 + 40 + (more >> 3) * 8, 1 + 20 + (flags & 0x0F) * 4};
        p.Images = (flags & 0x10) ? &list : nullptr;
        p.PictureContainer = (more & 0x40) ? nullptr : pictures;
        // The point stays inside the rectangle for every input: with more = 0xFF, x is 2 + 63 * 3
        // = 191, left of 290.
        p.XPos = 2 + (more >> 2) * 3;
        p.YPos = 1 + (flags & 0x0F) * 2;
        p.FocusLink = (flags >> 5) & 1;
        p.HoverLink = 1 + ((more >> 4) & 1);
        p.CheckHotSpot = mode == 2;
        p.CheckHeight = mode == 1;
        p.Print = (flags & 0x20) != 0;
        p.Selected = (more & 8) != 0;
        p.BlinkOn = (more & 16) == 0;
        p.HoverStyle = (more & 32) != 0;
        p.WordWrap = (flags & 0x40) == 0;
        p.ControlPressed = (more & 1) != 0;
        p.PressedControlID = QStringLiteral("b");
        p.ControlID = (more & 0x80) ? QStringLiteral("c1") : QString();
        p.ResFactor = 1.0 + (more & 3);
        p.HoverColor = (more & 1) ? ui::clYellow : ui::clNone;
        p.HoverFontColor = (more & 2) ? ui::clRed : ui::clNone;
        p.BiDiMode = more & 1;
        grid::RenderHTMLText(canvas, text, p);
        // The height must be positive even for empty text, while the width may be zero.
        Check(p.YSize > 0 && p.XSize >= 0);
        Check(canvas.Font.Height() == -11 && canvas.Font.Style() == 0 && canvas.Font.Orientation() == 0);
        Check(canvas.Brush.Style() == ui::bsSolid && canvas.Brush.Color() == ui::clWhite);
        Check(canvas.Pen.Color() == ui::clBlack && canvas.Pen.Width() == 1);
    }

    const bool table = (more & 1) != 0;
    // Both calls must get the same table flag, or the round trip need not give the text back.
    Check(grid::UnescapeHTMLText(grid::EscapeHTMLText(text, table), table) == text);
    // The search is 1 to 4 units long, but mid() returns less near the end and nothing past it:
    // "abc" with a start of 5 searches for an empty string.
    const QString search = text.mid(static_cast<qsizetype>(more % 7), 1 + (flags & 3));
    const QString wrapped =
        grid::WrapMatchesInHTMLTag(text, search, QStringLiteral("hi"), (more & 2) != 0, (more & 4) != 0);
    // From here on the results are mostly discarded; these calls only have to return.
    grid::RemoveHTMLTagPair(wrapped, QStringLiteral("hi"));
    grid::HTMLToPlainText(text);
    grid::StripHTMLTags(text);
    grid::UnwrapHashPlaceholders(text);
    // The control routines work on a copy, so text itself stays as it was read for the calls after
    // them.
    QString controls = text;
    const QString id = grid::NextHTMLEditControlID(controls, QString());
    QString value;
    grid::GetHTMLControlValue(controls, id, value);
    grid::GetHTMLControlMaxLen(controls, id);
    grid::GetHTMLControlProp(controls, id);
    grid::SetHTMLControlValue(controls, id, text.left(8));
    grid::ClearHTMLRadioControls(controls);
    grid::HTMLColorByName(text.left(9));
    grid::HTMLHexColor(text.left(9));
    return 0;
}
