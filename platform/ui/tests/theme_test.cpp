/*
 * Draws themed parts on a small in-memory image and drives layered windows through real Qt
 * widgets, checking what comes out of both. The drawing tests fill the image with one background
 * colour, paint a part, then count or compare pixels to see what was touched; some also read the
 * lines the canvas writes to its log. The window tests set layered attributes or copy a bitmap in
 * with UpdateLayeredWindow, then read position, pixels, opacity and flags back from the control
 * and its widget. Several of them destroy and recreate the widget to show that the settings live
 * in the control.
 */
#include "platform/ui/theme.h"
#include "harness.h"
#include "platform/ui/layered.h"
#include "platform/ui/platform_facts.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ui;

namespace {

// A surface in a colour no themed part uses, so every pixel a part draws shows.
constexpr TColor kBackground = 0x00FF00;  // pure green

// The pixel record for the drawing tests: an image and the canvas that paints on it, kept together
// so a test can read back exactly what a call changed.
struct Surface {
    explicit Surface(int w = 40, int h = 30) : Image(w, h, QImage::Format_RGB32), Canvas(&Image) {
        // A QImage made from a size starts with undefined pixels, so without this fill Drawn()
        // would count leftovers as drawing.
        Image.fill(ToQRgb(kBackground));
    }
    TColor At(int x, int y) const { return FromQRgb(Image.pixel(x, y)); }
    // Pixels drawn inside and outside a rectangle.
    std::pair<int, int> Drawn(const TRect& r) const {
        // Being drawn means differing from kBackground, so a pixel painted in that same green
        // would go uncounted. The two counts together cover the whole image, which is how a stray
        // pixel far from the part is still found.
        int inside = 0, outside = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (At(x, y) != kBackground) ++(r.Contains({x, y}) ? inside : outside);
        return {inside, outside};
    }
    // Image has to stay declared before Canvas: members are constructed in declaration order, and
    // Canvas is built from the address of Image.
    QImage Image;
    TCanvas Canvas;
};

// Draws one part on a fresh surface and returns the picture, so two calls with the same rectangle
// differ only through class, part or state. The default rectangle is 20 by 20 within the 40 by 30
// image, which leaves background on every side.
QImage DrawPart(const char* cls, int part, int state, TRect r = {4, 4, 24, 24}) {
    Surface s;
    HTHEME theme = OpenThemeData(nullptr, QLatin1String(cls));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    EXPECT_NE(theme, nullptr) << cls;
    EXPECT_TRUE(DrawThemeBackground(theme, s.Canvas, part, state, r));
    CloseThemeData(theme);
    // The image is returned by value and QImage counts references to its pixels, so they outlive
    // the local surface.
    return s.Image;
}

// One row stands for States separate draws: the checkbox row, with 12, is drawn in states 1 to 12.
// The refusal test further down tries numbers just past some of these limits, such as 13 for the
// checkbox, so a new state has to be added with both places in mind.
struct TPartCase {
    const char* Class;
    int Part;
    int States;  // 1 … States are the part's states
};

// Every class, part and state the grid and its drop-downs draw.
const TPartCase kParts[] = {
    {"button", BP_PUSHBUTTON, 5},
    {"button", BP_RADIOBUTTON, 8},
    {"button", BP_CHECKBOX, 12},
    {"combobox", CP_DROPDOWNBUTTON, 4},
    {"spin", SPNP_UP, 4},
    {"spin", SPNP_DOWN, 4},
    {"spin", SPNP_UPHORZ, 4},
    {"spin", SPNP_DOWNHORZ, 4},
    {"header", HP_HEADERITEM, 3},
    {"header", HP_HEADERITEMLEFT, 3},
    {"header", HP_HEADERITEMRIGHT, 3},
    {"progress", PP_BAR, 1},
    {"progress", PP_BARVERT, 1},
    {"progress", PP_CHUNK, 1},
    {"progress", PP_CHUNKVERT, 1},
    {"trackbar", TKP_TRACK, 1},
    {"trackbar", TKP_TRACKVERT, 1},
    {"trackbar", TKP_THUMB, 5},
    {"trackbar", TKP_THUMBBOTTOM, 5},
    {"trackbar", TKP_THUMBTOP, 5},
    {"trackbar", TKP_THUMBVERT, 5},
    {"trackbar", TKP_THUMBLEFT, 5},
    {"trackbar", TKP_THUMBRIGHT, 5},
};

TEST(ThemePainter, EveryPartAndStateDrawsInsideItsRectangleOnlyAndIsLogged) {
    TPlatformFactsScope facts;
    // Neither square nor at the origin (24 wide, 16 high), so mixed-up sides or a lost offset
    // would put pixels outside it. The same four numbers are spelled out in the expected log line
    // below and must change together with it.
    const TRect r{5, 6, 29, 22};
    for (const TPartCase& c : kParts) {
        for (int state = 1; state <= c.States; ++state) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2 %3").arg(QLatin1String(c.Class)).arg(c.Part).arg(state).toStdString());
            // A new surface and log for each state, so pixels or lines left by the previous state
            // cannot satisfy the checks.
            Surface s;
            QStringList log;
            s.Canvas.SetLog(&log);
            HTHEME theme = OpenThemeData(nullptr, QLatin1String(c.Class));
            ASSERT_NE(theme, nullptr);
            EXPECT_TRUE(DrawThemeBackground(theme, s.Canvas, c.Part, state, r));
            EXPECT_TRUE(CloseThemeData(theme));
            const auto [inside, outside] = s.Drawn(r);
            EXPECT_GT(inside, 0);
            EXPECT_EQ(outside, 0);
            // Comparing the whole list demands exactly one line: a part that also logged the fills
            // and lines it is made of would fail here.
            EXPECT_EQ(log, QStringList{QStringLiteral("DrawThemeBackground %1 %2 %3 5,6,29,22")
                                           .arg(QLatin1String(c.Class))
                                           .arg(c.Part)
                                           .arg(state)});
        }
    }
}

// A refused draw has to return false and leave both the image and the log untouched. The cases
// take part numbers the table above does not list, states one past a part's last (6, 9 and 13 for
// the button parts), and state 0.
TEST(ThemePainter, PartsAndStatesAClassLacksDrawNothing) {
    const struct {
        const char* Class;
        int Part, State;
    } cases[] = {{"button", 4, 1},
                 {"button", BP_PUSHBUTTON, 6},
                 {"button", BP_RADIOBUTTON, 9},
                 {"button", BP_CHECKBOX, 13},
                 {"button", BP_CHECKBOX, 0},
                 {"combobox", 2, 1},
                 {"combobox", 1, 5},
                 {"spin", 5, 1},
                 {"header", 4, 1},
                 {"progress", 5, 1},
                 {"trackbar", TKP_TRACK, 2},
                 {"trackbar", TKP_THUMB, 6},
                 {"trackbar", 9, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(QLatin1String(c.Class)).arg(c.Part).arg(c.State).toStdString());
        Surface s;
        QStringList log;
        s.Canvas.SetLog(&log);
        EXPECT_FALSE(DrawThemeBackground(OpenThemeData(nullptr, QLatin1String(c.Class)), s.Canvas, c.Part,
                                         c.State, {0, 0, 20, 20}));
        // The rectangle is empty because its position does not matter here: with both counts
        // required to be zero, a changed pixel anywhere fails.
        EXPECT_EQ(s.Drawn({0, 0, 0, 0}), std::make_pair(0, 0));
        EXPECT_TRUE(log.isEmpty());
    }
    Surface s;
    EXPECT_FALSE(DrawThemeBackground(nullptr, s.Canvas, 1, 1, {0, 0, 20, 20}));
    EXPECT_FALSE(CloseThemeData(nullptr));
}

TEST(ThemePainter, StatesThatMeanDifferentThingsLookDifferent) {
    // Being unequal does not carry over from one pair to the next, so unchecked, checked and mixed
    // are compared in all three pairings.
    const struct {
        const char* Class;
        int Part, A, B;
    } pairs[] = {
        {"button", BP_CHECKBOX, CBS_UNCHECKEDNORMAL, CBS_CHECKEDNORMAL},
        {"button", BP_CHECKBOX, CBS_UNCHECKEDNORMAL, CBS_MIXEDNORMAL},
        {"button", BP_CHECKBOX, CBS_CHECKEDNORMAL, CBS_MIXEDNORMAL},
        {"button", BP_CHECKBOX, CBS_CHECKEDNORMAL, CBS_CHECKEDDISABLED},
        {"button", BP_CHECKBOX, CBS_UNCHECKEDNORMAL, CBS_UNCHECKEDPRESSED},
        {"button", BP_RADIOBUTTON, RBS_UNCHECKEDNORMAL, RBS_CHECKEDNORMAL},
        {"button", BP_PUSHBUTTON, PBS_NORMAL, PBS_PRESSED},
        {"button", BP_PUSHBUTTON, PBS_NORMAL, PBS_DISABLED},
        {"combobox", CP_DROPDOWNBUTTON, CBXS_NORMAL, CBXS_DISABLED},
        {"spin", SPNP_UP, UPS_NORMAL, UPS_DISABLED},
        {"trackbar", TKP_THUMBBOTTOM, TUS_NORMAL, TUS_PRESSED},
        {"trackbar", TKP_THUMBBOTTOM, TUS_NORMAL, TUS_HOT},
        {"trackbar", TKP_THUMBBOTTOM, TUS_NORMAL, TUS_DISABLED},
    };
    for (const auto& c : pairs) {
        SCOPED_TRACE(QStringLiteral("%1 %2: %3 / %4")
                         .arg(QLatin1String(c.Class))
                         .arg(c.Part)
                         .arg(c.A)
                         .arg(c.B)
                         .toStdString());
        // QImage compares contents, so one differing pixel is enough to pass. This shows that the
        // states can be told apart, not how each one looks.
        EXPECT_NE(DrawPart(c.Class, c.Part, c.A), DrawPart(c.Class, c.Part, c.B));
    }
    // The arrows point their own ways, and a chunk is not an empty bar.
    EXPECT_NE(DrawPart("spin", SPNP_UP, 1), DrawPart("spin", SPNP_DOWN, 1));
    EXPECT_NE(DrawPart("spin", SPNP_UPHORZ, 1), DrawPart("spin", SPNP_DOWNHORZ, 1));
    EXPECT_NE(DrawPart("progress", PP_BAR, 1), DrawPart("progress", PP_CHUNK, 1));
}

TEST(ThemePainter, DrawsInTheClipAndAtTheCanvasOrigin) {
    Surface clipped;
    // The part spans x from 4 to 24 and this clip ends at 14, so the edge cuts through the middle:
    // something must be drawn to its left and nothing to its right.
    const TRect left{0, 0, 14, 30};
    HTHEME theme = OpenThemeData(nullptr, QStringLiteral("button"));
    EXPECT_TRUE(DrawThemeBackground(theme, clipped.Canvas, BP_PUSHBUTTON, PBS_NORMAL, {4, 4, 24, 24}, &left));
    EXPECT_GT(clipped.Drawn(left).first, 0);
    EXPECT_EQ(clipped.Drawn(left).second, 0);

    // The canvas's own clip holds too, and logical coordinates go through its origin.
    Surface moved;
    moved.Canvas.SetOrigin({10, 5});
    // Given in logical coordinates after the origin is set, so with the origin at (10,5) it covers
    // (10,5) to (20,15) on the image, the rectangle checked below. The button is 20 by 20, so the
    // clip really does cut it.
    moved.Canvas.SetClipRect({0, 0, 10, 10});
    EXPECT_TRUE(DrawThemeBackground(theme, moved.Canvas, BP_PUSHBUTTON, PBS_NORMAL, {0, 0, 20, 20}));
    EXPECT_GT(moved.Drawn({10, 5, 20, 15}).first, 0);
    EXPECT_EQ(moved.Drawn({10, 5, 20, 15}).second, 0);
    // The same part drawn unmoved and copied over matches the moved one pixel for pixel.
    Surface plain;
    plain.Canvas.SetClipRect({0, 0, 10, 10});
    EXPECT_TRUE(DrawThemeBackground(theme, plain.Canvas, BP_PUSHBUTTON, PBS_NORMAL, {0, 0, 20, 20}));
    // QImage::copy takes x, y, width and height, unlike TRect with its left, top, right and
    // bottom. Both calls pick the same 10 by 10 corner of the button.
    EXPECT_EQ(plain.Image.copy(0, 0, 10, 10), moved.Image.copy(10, 5, 10, 10));
}

TEST(ThemePainter, ClassesOpenWhileThemedDrawingIsOn) {
    // Kept alive for the whole test, because the code below writes to the shared platform facts.
    TPlatformFactsScope facts;
    EXPECT_TRUE(IsThemeActive());
    EXPECT_NE(OpenThemeData(nullptr, QStringLiteral("BUTTON")), nullptr);
    // Equal handles show that case is ignored and that opening a class twice gives the same
    // handle.
    EXPECT_EQ(OpenThemeData(nullptr, QStringLiteral("Progress")),
              OpenThemeData(nullptr, QStringLiteral("progress")));
    // The first known class of a list is taken; unknown classes open nothing.
    EXPECT_EQ(OpenThemeData(nullptr, QStringLiteral("Edit;Spin;Button")),
              OpenThemeData(nullptr, QStringLiteral("spin")));
    EXPECT_EQ(OpenThemeData(nullptr, QStringLiteral("edit")), nullptr);
    // The semicolon leaves an empty name at the end of the list, which must not open anything
    // either.
    EXPECT_EQ(OpenThemeData(nullptr, QStringLiteral("treeview;")), nullptr);
    EXPECT_EQ(OpenThemeData(nullptr, QString()), nullptr);
    EXPECT_EQ(GetCurrentThemeName(), QStringLiteral("NormalColor"));
    PlatformFacts().ColorSchemeName = QStringLiteral("Metallic");
    // The new name shows at once, so the scheme is read from the facts on each call and not
    // remembered from the first.
    EXPECT_EQ(GetCurrentThemeName(), QStringLiteral("Metallic"));

    // All four combinations, since theming is on only when both flags are. With either one off,
    // the scheme name comes back empty although the facts still hold Metallic.
    const struct {
        bool Themes, Library;
    } settings[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& s : settings) {
        PlatformFacts().ThemesActive = s.Themes;
        PlatformFacts().VisualStylesLibraryPresent = s.Library;
        const bool on = s.Themes && s.Library;
        EXPECT_EQ(IsThemeActive(), on);
        EXPECT_EQ(OpenThemeData(nullptr, QStringLiteral("button")) != nullptr, on);
        EXPECT_EQ(GetCurrentThemeName(), on ? QStringLiteral("Metallic") : QString());
    }
}

// ---- layered windows ------------------------------------------------------------------------

TEST(LayeredWindow, ConstantAlphaIsTheHostWindowsOpacityAndKeyAloneLeavesItOpaque) {
    std::unique_ptr<TForm> form(uitest::NewForm(0, 0, 60, 40));
    EXPECT_FALSE(form->LayeredAttributes().Layered);
    EXPECT_TRUE(SetLayeredWindowAttributes(form.get(), 0x123456, 128, LWA_ALPHA));
    EXPECT_DOUBLE_EQ(form->Widget()->windowOpacity(), 128 / 255.0);

    // The second call replaces the first instead of adding to it. With only the key flag given,
    // the earlier 128 no longer applies and the window is opaque again, yet the unused 40 is still
    // recorded, as the attributes below show.
    EXPECT_TRUE(SetLayeredWindowAttributes(form.get(), 0x123456, 40, LWA_COLORKEY));
    EXPECT_DOUBLE_EQ(form->Widget()->windowOpacity(), 1.0);
    EXPECT_EQ(form->LayeredAttributes(), (TLayeredAttributes{true, 0x123456, 40, LWA_COLORKEY}));
    EXPECT_FALSE(SetLayeredWindowAttributes(nullptr, 0, 0, LWA_ALPHA));
}

TEST(LayeredWindow, StateSetBeforeTheWindowExistsIsAppliedWhenItIsCreatedAndRecreated) {
    // Built directly and not shown, so no widget exists while the alpha is set; the form has to
    // remember it until Show() creates one.
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 60, 40);
    EXPECT_TRUE(SetLayeredWindowAttributes(form.get(), 0, 200, LWA_ALPHA));
    EXPECT_FALSE(form->HandleAllocated());
    form->Show();
    ASSERT_TRUE(form->HandleAllocated());
    EXPECT_DOUBLE_EQ(form->Widget()->windowOpacity(), 200 / 255.0);
    form->DestroyHandle();
    // This makes a new widget that knows nothing of the old one, so 200 / 255 can only come from
    // what the form stored.
    form->HandleNeeded();
    EXPECT_DOUBLE_EQ(form->Widget()->windowOpacity(), 200 / 255.0);
}

TEST(LayeredWindow, UpdatePlacesSizesAndFillsTheWindowFromACanvas) {
    std::unique_ptr<TForm> form(uitest::NewForm(0, 0, 60, 40));
    TBitmap source(40, 30);
    source.Canvas().Brush.SetColor(clBlue);
    source.Canvas().FillRect({0, 0, 40, 30});
    source.Canvas().Brush.SetColor(clRed);
    source.Canvas().FillRect({10, 5, 40, 30});  // the part copied: (10,5) onwards
    // The 25 by 20 piece taken from (10,5) ends at (35,25), wholly inside the red area. If the
    // source point were ignored, pixel (0,0) would come out blue.
    const TPoint dst{70, 80}, from{10, 5};
    const TSize size{25, 20};
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = 230;
    blend.AlphaFormat = AC_SRC_ALPHA;
    EXPECT_TRUE(
        UpdateLayeredWindow(form.get(), nullptr, &dst, &size, &source.Canvas(), &from, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(form->Left(), 70);
    EXPECT_EQ(form->Top(), 80);
    EXPECT_EQ(form->Width(), 25);
    EXPECT_EQ(form->Height(), 20);
    EXPECT_EQ(form->Surface().size(), QSize(25, 20));
    // The first and last pixel of the new size and one in the middle, so a copy that is shifted or
    // cut short shows up.
    for (auto [x, y] : {std::pair{0, 0}, {24, 19}, {12, 10}})
        EXPECT_EQ(FromQRgb(form->Surface().pixel(x, y)), clRed) << x << "," << y;
    // The constant alpha becomes the opacity of the window and is not mixed into the pixels, which
    // is why the surface above still holds pure red.
    EXPECT_DOUBLE_EQ(form->Widget()->windowOpacity(), 230 / 255.0);
    // Later paints do not wipe out what was given.
    form->Update();
    EXPECT_EQ(FromQRgb(form->Surface().pixel(12, 10)), clRed);

    // Null pointers mean "leave as it is": position and size stay. The opacity does change,
    // because ULW_OPAQUE drops the 230 set before.
    EXPECT_TRUE(
        UpdateLayeredWindow(form.get(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, ULW_OPAQUE));
    EXPECT_DOUBLE_EQ(form->Widget()->windowOpacity(), 1.0);
    EXPECT_EQ(form->Left(), 70);
    EXPECT_EQ(form->Width(), 25);
    EXPECT_FALSE(UpdateLayeredWindow(nullptr, nullptr, &dst, &size, nullptr, nullptr, 0, &blend, ULW_ALPHA));
}

TEST(LayeredWindow, ChildWindowIsPlacedFromScreenCoordinatesAndKeepsItsAlphaUnshown) {
    std::unique_ptr<TForm> form(uitest::NewForm(30, 40, 100, 80));
    auto* child = new uitest::TLogControl(form.get());
    child->SetParent(form.get());
    child->SetBounds(0, 0, 10, 10);
    const TPoint origin = form->ClientOrigin();
    // The target is a screen position, built from the form's client origin so that the test holds
    // wherever the form sits. Taking that origin off again must give the child (5,6) within its
    // parent.
    const TPoint dst{origin.X + 5, origin.Y + 6};
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = 99;
    EXPECT_TRUE(UpdateLayeredWindow(child, nullptr, &dst, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(child->Left(), 5);
    EXPECT_EQ(child->Top(), 6);
    EXPECT_EQ(child->Width(), 10);
    // The alpha is recorded under the LWA_ALPHA flag although it arrived with ULW_ALPHA, so both
    // calls share one set of attributes.
    EXPECT_EQ(child->LayeredAttributes(), (TLayeredAttributes{true, 0, 99, LWA_ALPHA}));
    ASSERT_TRUE(child->HandleAllocated());
    // Qt gives opacity to top-level windows only, so a child's alpha is kept in its attributes
    // while its widget stays at 1.0.
    EXPECT_DOUBLE_EQ(child->Widget()->windowOpacity(), 1.0);
}

TEST(LayeredWindow, FloatingWindowShowsWithoutActivationOrInputAndKeepsItsRegionAndAlpha) {
    std::unique_ptr<TForm> form(uitest::NewForm(0, 0, 100, 80));
    // The starting point for the later checks: they prove that activation did not move only if
    // this form is active now.
    ASSERT_EQ(ActiveForm(), form.get());
    // Region and alpha set before the window exists are applied when it is made, and again when
    // it is made anew.
    TLayeredWindow window(nullptr);
    window.SetBounds(50, 60, 20, 10);
    // The inner rectangle lies wholly inside the outer one, so xored() cuts it out and leaves a
    // frame 4 pixels wide on each side.
    const QRegion ring = QRegion(0, 0, 20, 10).xored(QRegion(4, 4, 12, 2));
    window.SetWindowRegion(ring);
    EXPECT_TRUE(SetLayeredWindowAttributes(&window, 0, 150, LWA_ALPHA));
    EXPECT_FALSE(window.HandleAllocated());
    window.Show();
    ASSERT_TRUE(window.HandleAllocated());
    // The first pass checks the widget made by Show(), the second the one made by HandleNeeded()
    // at the end of the first. The widget pointer is fetched anew in each pass because
    // DestroyHandle() ends the old one. Visibility is checked again too, so a recreated window
    // must come back shown without another Show().
    for (int pass = 0; pass < 2; ++pass) {
        QWidget* w = window.Widget();
        EXPECT_TRUE(w->isWindow());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->windowFlags() & Qt::WindowTransparentForInput);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_EQ(w->mask(), ring);
        EXPECT_DOUBLE_EQ(w->windowOpacity(), 150 / 255.0);
        EXPECT_EQ(w->geometry(), QRect(50, 60, 20, 10));
        EXPECT_EQ(ActiveForm(), form.get());  // showing it activated nothing
        window.DestroyHandle();
        window.HandleNeeded();
    }
    // An empty region takes the shape away instead of hiding everything: in Qt an empty mask means
    // that the widget has none.
    window.SetWindowRegion(QRegion());
    EXPECT_TRUE(window.Widget()->mask().isEmpty());
    window.Hide();
    // Hiding keeps the widget, so it can still be asked for its state here.
    EXPECT_FALSE(window.Widget()->isVisible());
    EXPECT_EQ(ActiveForm(), form.get());
}

}  // namespace
