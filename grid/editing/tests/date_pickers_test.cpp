// The grid's date pickers: the flat and Metro look of both classes, and the date-and-time
// picker's time part, value rules, automatic field moves, check box, grid Tab handling and label.
#include "fixture.h"
#include "grid/editing/date_time_editor.h"
#include "grid/editing/flat_date_picker.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

#include <cmath>

using namespace ui;
using editingtest::EditingFixture;
namespace dtp = grid::VazOdidEderArirod;
using grid::RidIvevUrerAridud::TRidIvevUrerAridud;

namespace {

// The four colours differ from one another, so a single pixel tells which button state, or the
// arrow, was painted there.
constexpr TColor kButton = 0x00C8C8FF, kHot = 0x00FFC8C8, kDown = 0x00C8FFC8, kArrow = 0x00000080;
constexpr TColor kThemedFrame = 0xB99D7F;

// Builds pickers with the same size, format and date, so tests can compare two classes pixel by
// pixel without other differences getting in the way.
class DatePickersTest : public EditingFixture {
protected:
    // Works for the platform picker as well as the grid's own classes. Callers pass tops at least
    // 30 apart, which keeps the 22-pixel-high controls from overlapping. The returned pointer is
    // not deleted by the tests, as the form passed to the constructor is the owner.
    template <class T>
    T* Make(int top) {
        auto* p = new T(form.get());
        p->SetParent(form.get());
        p->SetBounds(20, top, 160, 22);
        p->SetFormat("dd/MM/yyyy");
        // The qualified call runs the platform class's setter even where T has its own
        // SetDateTime, so all classes start from the same value by the same route.
        p->ui::TDateTimePicker::SetDateTime(rtl::EncodeDate(2023, 1, 31));
        return p;
    }
    // Repaints first, because a colour, style or hover change made just before would otherwise be
    // read from the old surface. ColorToRGB resolves system colours, so the result compares with
    // plain RGB constants. Coordinates are relative to the control's window.
    static TColor WindowPixel(TWinControl* c, int x, int y) {
        c->Repaint();
        return ColorToRGB(c->GetWindowCanvas()->Pixel(x, y));
    }
    // Switches Metro on and sets the button and arrow colours together. Whether they are then
    // painted depends on the class and kind, which the Metro rules test checks.
    static void Colour(grid::datepickerlook::TFlatDatePicker* p) {
        p->SetMetroStyle(true);
        p->ButtonColor = kButton;
        p->ButtonColorHot = kHot;
        p->ButtonColorDown = kDown;
        p->ButtonTextColor = kArrow;
    }
};

// The coloured drop button of both classes: fill, arrow corners, hot and down colours.
TEST_F(DatePickersTest, TheColouredButtonHasItsTriangleAndHotAndDownColours) {
    std::vector<grid::datepickerlook::TFlatDatePicker*> pickers{Make<TRidIvevUrerAridud>(20),
                                                                Make<dtp::TVazOdidEderArirod>(60)};
    // The cast is valid because element 1 was created as this class just above. The date kind has
    // no time part, so both pickers show only a date and a drop button.
    static_cast<dtp::TVazOdidEderArirod*>(pickers[1])->SetKind(dtp::dkDate);
    for (auto* p : pickers) {
        SCOPED_TRACE(p == pickers[0] ? "flat picker" : "date-and-time picker");
        Colour(p);
        const TRect b = p->DropButtonRect();
        const int L = b.Left, T = b.Top;
        // This spot lies in the button but away from the arrow, so it shows the fill colour. The
        // same spot is read again for the hot and down states below.
        EXPECT_EQ(WindowPixel(p, L + 3, T + 2), kButton);
        struct Case {
            int dx, dy;
            TColor colour;
        };
        // Offsets from the button's top left corner. The points fit a triangle pointing down: its
        // top row runs from x 5 to 11 at y 7, and its tip is at (8, 10). Two rows below the top
        // the ends have moved inwards, so (5, 9) and (11, 9) show the fill again, as does (8, 12)
        // below the tip.
        const Case cases[] = {{5, 7, kArrow},  {11, 7, kArrow},  {8, 10, kArrow}, {8, 8, kArrow},
                              {5, 9, kButton}, {11, 9, kButton}, {8, 12, kButton}};
        for (const Case& c : cases)
            EXPECT_EQ(WindowPixel(p, L + c.dx, T + c.dy), c.colour) << c.dx << "," << c.dy;
        // Hovered, then held down.
        const int x = p->Width() - 6;
        uitest::MouseMove(p, x, 5);
        EXPECT_TRUE(p->ButtonHover());
        EXPECT_EQ(WindowPixel(p, L + 3, T + 2), kHot);
        // The down colour must be read before MouseUp, as it lasts only while the button is held.
        uitest::MouseDown(p, x, 5);
        EXPECT_EQ(WindowPixel(p, L + 3, T + 2), kDown);
        uitest::MouseUp(p, x, 5);
        // Closes the calendar without accepting a date, in case the press dropped it down, so the
        // next move is handled by the picker itself.
        p->CloseUp(false);
        uitest::MouseMove(p, 5, 5);
        EXPECT_FALSE(p->ButtonHover());
        EXPECT_EQ(WindowPixel(p, L + 3, T + 2), kButton);
    }
}

// Covers the cases where Metro and all the colours are set and the coloured button must still not
// appear: the time kind in both classes, and the time part class.
TEST_F(DatePickersTest, MetroLookRulesOfBothClasses) {
    // The time kind keeps its spin buttons: no coloured button.
    auto* time = Make<TRidIvevUrerAridud>(20);
    time->SetKind(dtkTime);
    Colour(time);
    const TRect b = time->DropButtonRect();
    EXPECT_NE(WindowPixel(time, b.Left + 3, b.Top + 2), kButton);
    auto* timeEditor = Make<dtp::TVazOdidEderArirod>(60);
    timeEditor->SetKind(dtp::dkTime);
    Colour(timeEditor);
    // The rectangle taken from the first picker serves here too, because it is relative to the
    // window and both pickers have the same size.
    EXPECT_NE(WindowPixel(timeEditor, b.Left + 3, b.Top + 2), kButton);
    // The embedded time part class never paints in Metro.
    auto* part = Make<dtp::TCustomDateTimePicker>(100);
    Colour(part);
    EXPECT_FALSE(part->IsMetro());
    EXPECT_NE(WindowPixel(part, part->DropButtonRect().Left + 3, 3), kButton);
}

// Two pickers look alike when their whole window surfaces are equal.
bool SameLook(TWinControl* a, TWinControl* b) {
    // Both are repainted so that neither surface is stale. Since everything visible counts, the
    // two controls need the same size, text and focus state to compare equal.
    a->Repaint();
    b->Repaint();
    return a->Surface() == b->Surface();
}

// Compares with a real platform picker in three states: untouched, coloured on a current system,
// and coloured on an old one. The middle comparison must fail; otherwise the last one would prove
// nothing.
TEST_F(DatePickersTest, WithoutItsOwnLookThePickerLooksLikeThePlatformOne) {
    auto* plain = Make<TDateTimePicker>(20);
    auto* flat = Make<TRidIvevUrerAridud>(60);
    // Moves the focus to a third control, so a focus mark in one picker cannot make the two
    // surfaces differ.
    other->SetFocus();
    EXPECT_TRUE(flat->Ctl3D());
    EXPECT_TRUE(SameLook(plain, flat));
    // Before Vista nothing of its own is painted, Metro and coloured or not.
    Colour(flat);
    EXPECT_FALSE(SameLook(plain, flat));
    // Version 5.1 is below Vista's 6.0. The picker keeps its Metro style and colours; only the
    // reported system changes.
    PlatformFacts().WindowsMajor = 5;
    PlatformFacts().WindowsMinor = 1;
    EXPECT_TRUE(SameLook(plain, flat));
    auto* editor = Make<dtp::TVazOdidEderArirod>(100);
    // Leaves out the time part, which the platform picker has no counterpart for.
    editor->SetKind(dtp::dkDate);
    Colour(editor);
    // Ctl3D off is what the flat frame tests use to get a frame, so this shows that the frame is
    // left out before Vista as well.
    editor->SetCtl3D(false);
    auto* plain2 = Make<TDateTimePicker>(140);
    // Takes over the editor's actual size, as surfaces of different sizes could not be equal.
    plain2->SetBounds(editor->Left(), 140, editor->Width(), editor->Height());
    EXPECT_TRUE(SameLook(plain2, editor));
}

// Reads the two outermost pixel rings of the frame for different border colours, border styles and
// theme states, then checks the defaults that make the two classes start out differently.
TEST_F(DatePickersTest, TheFlatFrameOfBothClasses) {
    const TColor parent = ColorToRGB(form->Color());
    struct Case {
        const char* label;
        bool editorClass;  // TCustomDateTimePicker, else TRidIvevUrerAridud
        TColor border;
        grid::datepickerlook::TBorderStyle style;
        bool themesActive;
        TColor outer, inner;  // at (0, 0) and (1, 1); clNone: not the outer colour
    };
    // With themes, a single border shows the themed frame colour even though BorderColor is
    // 0x0000FF: the property switches the frame on but does not colour it. The flat picker needs
    // it set, while the time part draws its frame with clNone too. With themes off, the time part
    // repeats the frame colour one pixel further in, at (1, 1).
    const Case cases[] = {
        {"flat: themed, single border", false, 0x0000FF, grid::datepickerlook::bsSingle, true, kThemedFrame,
         parent},
        {"flat: no border style takes the parent colour", false, 0x0000FF, grid::datepickerlook::bsNone, true,
         parent, clNone},
        {"flat: nothing without BorderColor", false, clNone, grid::datepickerlook::bsSingle, true, clNone,
         clNone},
        {"time part: themed without BorderColor", true, clNone, grid::datepickerlook::bsSingle, true,
         kThemedFrame, parent},
        {"time part: themes off adds the inner outline", true, clNone, grid::datepickerlook::bsSingle, false,
         kThemedFrame, kThemedFrame},
    };
    int top = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set before the picker is created, so that creation and painting see the same theme
        // state.
        PlatformFacts().ThemesActive = c.themesActive;
        grid::datepickerlook::TFlatDatePicker* p =
            c.editorClass
                ? static_cast<grid::datepickerlook::TFlatDatePicker*>(Make<dtp::TCustomDateTimePicker>(top))
                : Make<TRidIvevUrerAridud>(top);
        top += 30;
        // The flat picker is created with Ctl3D on, so it has to be turned off here for the frame
        // to show.
        p->SetCtl3D(false);
        p->SetBorderColor(c.border);
        p->SetBorderStyle(c.style);
        // Holds in the last case as well, where ThemesActive is false, so IsThemed does not simply
        // repeat that flag.
        EXPECT_TRUE(p->IsThemed());
        const TColor outer = WindowPixel(p, 0, 0);
        // No exact colour is expected here, only that neither the themed frame nor the border
        // colour reached the corner.
        if (c.outer == clNone) {
            EXPECT_NE(outer, kThemedFrame);
            EXPECT_NE(outer, ColorToRGB(c.border));
        } else {
            EXPECT_EQ(outer, c.outer);
            // The opposite corner shows that the frame runs round to the right and bottom edges.
            EXPECT_EQ(WindowPixel(p, p->Width() - 1, p->Height() - 1), c.outer);
        }
        if (c.inner != clNone) {
            EXPECT_EQ(WindowPixel(p, 1, 1), c.inner);
        }
    }
    // The last case left themes off; the defaults below are read with them on again.
    PlatformFacts().ThemesActive = true;
    // The creation defaults differ.
    auto* flat = Make<TRidIvevUrerAridud>(top);
    auto* part = Make<dtp::TCustomDateTimePicker>(top + 30);
    EXPECT_TRUE(flat->Ctl3D());
    EXPECT_EQ(flat->BorderColor(), clNone);
    EXPECT_FALSE(part->Ctl3D());
    EXPECT_EQ(part->BorderColor(), clBlack);
    EXPECT_EQ(flat->Version(), "1.0.0.0");
}

// ---- the date-and-time picker -------------------------------------------------------------------

class DateTimeEditorTest : public DatePickersTest {
protected:
    // The base set-up runs first, as the form is used right after it. UpdateTimePicker comes last,
    // so the time part is brought in line with the final bounds, time format and value.
    void SetUp() override {
        DatePickersTest::SetUp();
        picker = new dtp::TVazOdidEderArirod(form.get());
        picker->SetParent(form.get());
        picker->SetBounds(20, 40, 220, 22);
        picker->SetTabStop(true);
        picker->SetFormat("dd/MM/yyyy");
        picker->SetTimeFormat("HH:mm:ss");
        picker->SetDateTime(rtl::EncodeDate(2023, 1, 31) + rtl::EncodeTime(10, 20, 30, 0));
        picker->UpdateTimePicker();
    }
    // Sends the key code together with its text, so '7' becomes Qt::Key_7 with "7". No target is
    // named: the key goes to whichever control has the focus, which lets typing carry on in the
    // time part.
    static void Digit(char16_t d) {
        uitest::PressKey(Qt::Key_0 + (d - u'0'), Qt::NoModifier, QString(QChar(d)));
    }
    // Flushes after each digit so that a pending move to the next field happens before the next
    // digit arrives. Without it, that digit could still land in the old field.
    void Type(const char* digits) {
        for (const char* c = digits; *c; ++c) {
            Digit(static_cast<char16_t>(*c));
            uitest::Flush();
        }
    }
    dtp::TVazOdidEderArirod* picker = nullptr;
};

// Only the date-and-time kind has a time part. TimePicker() is read anew after each change of
// kind, because a pointer kept from before would refer to a freed control.
TEST_F(DateTimeEditorTest, TheKindFreesAndRecreatesTheTimePart) {
    ASSERT_NE(picker->TimePicker(), nullptr);
    EXPECT_EQ(picker->Version(), "1.2.2.0");
    EXPECT_EQ(picker->TimePicker()->DisplayText(), "10:20:30");
    picker->SetKind(dtp::dkDate);
    EXPECT_EQ(picker->TimePicker(), nullptr);
    // The qualified call reads the platform picker's own kind, which has no combined value and
    // follows the grid class's kind.
    EXPECT_EQ(picker->ui::TDateTimePicker::Kind(), dtkDate);
    picker->SetKind(dtp::dkDateTime);
    ASSERT_NE(picker->TimePicker(), nullptr);
    // The time outlives the freed part: 10:20:30 is still in the value and is shown again by the
    // new part.
    EXPECT_EQ(picker->DateTime(), rtl::EncodeDate(2023, 1, 31) + rtl::EncodeTime(10, 20, 30, 0));
    EXPECT_EQ(picker->TimePicker()->DisplayText(), "10:20:30");
    picker->SetKind(dtp::dkTime);
    EXPECT_EQ(picker->TimePicker(), nullptr);
    EXPECT_EQ(picker->ui::TDateTimePicker::Kind(), dtkTime);
}

TEST_F(DateTimeEditorTest, SetDateTimeZeroDateAndMilliseconds) {
    struct Case {
        const char* label;
        rtl::TDateTime value;
        bool nullIsToday;
        rtl::TDateTime date;  // shown date
    };
    // A date-time counts days, with the time as the fraction, so floor leaves today at midnight.
    // In the same way 08:15 alone is 0.34375, whose date part is zero.
    const rtl::TDateTime today = std::floor(Now());
    const Case cases[] = {
        {"zero date shown as is", rtl::EncodeTime(8, 15, 0, 0), false, 0},
        {"zero date shown as today", rtl::EncodeTime(8, 15, 0, 0), true, today},
        {"a date is kept either way", rtl::EncodeDate(2020, 2, 29) + rtl::EncodeTime(8, 15, 0, 0), true,
         rtl::EncodeDate(2020, 2, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Must be set before the value, since SetDateTime applies the rule to a zero date.
        picker->NullDateIsToday = c.nullIsToday;
        picker->SetDateTime(c.value);
        EXPECT_EQ(picker->Date(), c.date);
        EXPECT_EQ(picker->Time(), rtl::EncodeTime(8, 15, 0, 0));
    }
    // Milliseconds are dropped by the date-time and the date setters.
    picker->SetDateTime(rtl::EncodeDate(2023, 5, 5) + rtl::EncodeTime(1, 2, 3, 987));
    // 01:02:03.987 is cut to 01:02:03, not rounded up to the next second.
    EXPECT_EQ(picker->DateTime(), rtl::EncodeDate(2023, 5, 5) + rtl::EncodeTime(1, 2, 3, 0));
    // SetDate takes only the day: the 05:05:05.500 passed along is ignored, and the 01:02:03 set
    // before stays.
    picker->SetDate(rtl::EncodeDate(2024, 6, 6) + rtl::EncodeTime(5, 5, 5, 500));
    EXPECT_EQ(picker->DateTime(), rtl::EncodeDate(2024, 6, 6) + rtl::EncodeTime(1, 2, 3, 0));
}

TEST_F(DateTimeEditorTest, AutoTabMovesThroughTheFieldsIntoTheTimePartAndOn) {
    picker->SetAutoTab(true);
    picker->SetFocus();
    // Starts on the year so that the move to field 0 can be seen; starting on the day would prove
    // nothing.
    picker->SetSelectedField(2);
    uitest::Flush();  // the press at (2, 2) puts the typing into the first field
    EXPECT_EQ(picker->SelectedField(), 0);
    EXPECT_FALSE(picker->MouseCapture());  // and holds no capture
    Type("05");
    EXPECT_EQ(picker->DisplayText(), "05/01/2023");
    EXPECT_EQ(picker->SelectedField(), 1);  // the day's digits moved on to the month
    Type("03");
    EXPECT_EQ(picker->SelectedField(), 2);
    Type("2024");
    EXPECT_EQ(picker->DisplayText(), "05/03/2024");
    ASSERT_NE(picker->TimePicker(), nullptr);
    EXPECT_TRUE(picker->TimePicker()->Focused());  // the year's digits went into the time part
    // The time part moves on from each field its digits complete (an hour from 3 at once, a minute
    // from 5 only with its second digit); the seconds go on to the next control.
    Type("7");
    EXPECT_EQ(picker->TimePicker()->SelectedField(), 1);
    Type("5");
    EXPECT_EQ(picker->TimePicker()->SelectedField(), 1);
    Type("5");
    EXPECT_EQ(picker->TimePicker()->SelectedField(), 2);
    Type("09");
    EXPECT_EQ(picker->TimePicker()->DisplayText(), "07:55:09");
    EXPECT_TRUE(other->Focused());
    // An update of the time part (here after a resize) keeps the typed time.
    picker->SetBounds(picker->Left(), picker->Top(), picker->Width() + 10, picker->Height());
    ASSERT_NE(picker->TimePicker(), nullptr);
    EXPECT_EQ(picker->TimePicker()->DisplayText(), "07:55:09");
    // The value joins the typed date with the typed time, so both parts have reached the picker
    // itself.
    EXPECT_EQ(picker->DateTime(), rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(7, 55, 9, 0));
}

// Unchecks the box by mouse, then checks and clears it by message, and expects the time part's
// enabled state to follow each time.
TEST_F(DateTimeEditorTest, TheCheckBoxDisablesTheTimePart) {
    picker->SetShowCheckbox(true);
    picker->UpdateTimePicker();
    ASSERT_NE(picker->TimePicker(), nullptr);
    EXPECT_TRUE(picker->TimePicker()->Enabled());
    const TRect box = picker->CheckboxRect();
    // Three pixels inside the box, so the click toggles the check instead of selecting a date
    // field.
    uitest::MouseDown(picker, box.Left + 3, box.Top + 3);
    uitest::MouseUp(picker, box.Left + 3, box.Top + 3);
    EXPECT_FALSE(picker->Checked());
    EXPECT_FALSE(picker->TimePicker()->Enabled());
    EXPECT_TRUE(picker->FocusTimer()->Enabled());
    // Moves the fake clock far enough for the timer to fall due; RunDueTimers then fires it
    // without any real waiting.
    uitest::FakeClock().Advance(25);
    RunDueTimers();
    EXPECT_FALSE(picker->FocusTimer()->Enabled());  // it only stops itself
    const rtl::TDateTime d = rtl::EncodeDate(2023, 4, 4);
    // Here lParam points to a date-time value, which must live until Perform returns. GDT_VALID
    // sets the check along with the date, and GDT_NONE below clears it.
    picker->Perform(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&d));
    EXPECT_TRUE(picker->TimePicker()->Enabled());
    picker->Perform(DTM_SETSYSTEMTIME, static_cast<WPARAM>(GDT_NONE), 0);
    EXPECT_FALSE(picker->TimePicker()->Enabled());
}

// Types a text that is no date and then a valid one. The second shows that the first failed on its
// content and not because typing had no effect.
TEST_F(DateTimeEditorTest, ATypedTextThatDoesNotConvertKeepsTheDate) {
    picker->SetShowCheckbox(true);
    picker->ParseInput = true;
    picker->SetFocus();
    auto typeText = [&](const char* text) {
        // F2 starts editing the whole text. Twelve backspaces are more than the ten characters of
        // a dd/MM/yyyy date, so the field is empty before typing. Return ends the edit and has the
        // text converted.
        uitest::PressKey(Qt::Key_F2);
        for (int i = 0; i < 12; ++i) uitest::PressKey(Qt::Key_Backspace);
        for (const char* c = text; *c; ++c) picker->Perform(WM_CHAR, static_cast<WPARAM>(*c));
        uitest::PressKey(Qt::Key_Return);
    };
    typeText("not a date");
    EXPECT_EQ(picker->Date(), rtl::EncodeDate(2023, 1, 31));
    typeText("02/03/2021");
    // Read as day first, following the format: 02/03/2021 is 2 March.
    EXPECT_EQ(picker->Date(), rtl::EncodeDate(2021, 3, 2));
}

// The picker and its time part act as two stops. A Tab that stays between them just moves the
// focus; one that would leave the pair goes to OnKeyDown and the focus stays put.
TEST_F(DateTimeEditorTest, GridTabHandlingLetsTwoOfTheFourTabsReachKeyDown) {
    picker->SetGridTabHandling(true);
    std::vector<std::string> seen;
    // The handler is set on the picker alone, yet a Tab pressed in the time part must arrive here
    // too. It captures seen by reference and leaves the key unchanged.
    picker->OnKeyDown = [&](TControl*, std::uint16_t& key, TShiftState shift) {
        if (key == VK_TAB) seen.push_back(shift & ssShift ? "Shift+Tab" : "Tab");
    };
    dtp::TCustomDateTimePicker* part = picker->TimePicker();
    ASSERT_NE(part, nullptr);
    struct Case {
        const char* label;
        TWinControl* from;
        bool shift;
        const char* reached;  // nullptr: the focus moved instead
        TWinControl* focusAfter;
    };
    const Case cases[] = {
        {"Tab in the date part moves into the time part", picker, false, nullptr, part},
        {"Shift+Tab in the time part moves back", part, true, nullptr, picker},
        {"Tab in the time part reaches KeyDown", part, false, "Tab", part},
        {"Shift+Tab in the date part reaches KeyDown", picker, true, "Shift+Tab", picker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the key recorded by the previous case, so the count below belongs to this case.
        seen.clear();
        c.from->SetFocus();
        ASSERT_TRUE(c.from->Focused());
        uitest::PressKey(Qt::Key_Tab, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (c.reached) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0], c.reached);
        } else {
            EXPECT_TRUE(seen.empty());
        }
        EXPECT_TRUE(c.focusAfter->Focused());
    }
}

TEST_F(DateTimeEditorTest, TheTimePartsBoundsFollowTheSystem) {
    picker->SetTimeFormat("HH:mm");
    TMeasuringCanvas mc;
    mc.Font.Assign(picker->Font());
    // The width comes from the shown text, measured in the picker's font, plus a fixed 31 pixels.
    // The format was cut to HH:mm above, so that text is "10:20".
    const int w = mc.TextWidth("10:20") + 31, W = picker->Width(), H = picker->Height();
    struct Case {
        const char* label;
        int windowsMajor, commonControls;
        bool themes, metro;
        TRect bounds;
    };
    // Bounds takes left, top, width and height. With the picker 220 by 22, the Metro case ends at
    // x 199 and is 20 high from y 1, while the themed case without Metro ends at 186. In the last
    // two cases the part keeps the full height but starts two pixels above the picker's top.
    const Case cases[] = {
        {"Vista, themed, Metro", 6, 6, true, true, Bounds(W - w - 21, 1, w, H - 2)},
        {"Vista, themed", 6, 6, true, false, Bounds(W - w - 34, 1, w, H - 2)},
        {"Vista, themes off", 6, 6, false, false, Bounds(W - w - 21, 2, w, H - 4)},
        {"Vista, old common controls", 6, 5, true, false, Bounds(W - w - 23, -2, w, H)},
        {"before Vista", 5, 6, true, false, Bounds(W - w - 21, -2, w, H)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlatformFacts().WindowsMajor = c.windowsMajor;
        PlatformFacts().CommonControlsMajor = c.commonControls;
        PlatformFacts().ThemesActive = c.themes;
        picker->SetMetroStyle(c.metro);
        // The platform facts are plain assignments that notify nobody, so the part has to be
        // placed again explicitly.
        picker->UpdateTimePicker();
        ASSERT_NE(picker->TimePicker(), nullptr);
        EXPECT_EQ(picker->TimePicker()->BoundsRect(), c.bounds);
    }
}

TEST_F(DateTimeEditorTest, TheFifteenLabelPositions) {
    picker->SetLabelCaption("Due");
    TLabel* label = picker->PickerLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), form.get());
    picker->SetLabelMargin(4);
    // Taken once for all cases: moving the label must not move or resize the picker or the label.
    const TRect e = picker->BoundsRect();
    const int lw = label->Width(), lh = label->Height();
    TMeasuringCanvas mc;
    mc.Font.Assign(label->Font());
    // A generous box for the measuring. DT_CALCRECT draws nothing and shrinks the box to the
    // caption, giving a text width separate from the label's own width.
    TRect m{0, 0, 1000, 255};
    mc.DrawText("Due", m, DT_CALCRECT | DT_HIDEPREFIX);
    const int w = m.Width();
    // The vertical centre leaves out two pixels for the border, with integer division: for a
    // picker 22 high and a label 13 high, (22 - 2 - 13) / 2 is 3. The horizontal centre uses the
    // full width.
    const int vCentre = e.Top + (e.Height() - 2 - lh) / 2;  // single border
    const int hCentre = e.Left + (e.Width() - lw) / 2;
    struct Case {
        dtp::TLabelPosition pos;
        int left, top;
    };
    // The picker spans 20 to 240 across and 40 to 62 down. Positions left of it subtract the
    // measured text width, giving 16 - w, while the three LeftTopLeft kinds put the label's left
    // edge at 16 whatever its width. Right-aligned and centred ones use the label's own width.
    // Below the picker the top is 66, and to its right the left edge is 244.
    const Case cases[] = {
        {dtp::lpLeftTop, e.Left - w - 4, e.Top},
        {dtp::lpLeftCenter, e.Left - w - 4, vCentre},
        {dtp::lpLeftBottom, e.Left - w - 4, e.Bottom - lh},
        {dtp::lpTopLeft, e.Left, e.Top - lh - 4},
        {dtp::lpBottomLeft, e.Left, e.Bottom + 4},
        {dtp::lpLeftTopLeft, e.Left - 4, e.Top},
        {dtp::lpLeftCenterLeft, e.Left - 4, vCentre},
        {dtp::lpLeftBottomLeft, e.Left - 4, e.Bottom - lh},
        {dtp::lpTopCenter, hCentre, e.Top - lh - 4},
        {dtp::lpBottomCenter, hCentre, e.Bottom + 4},
        {dtp::lpRightTop, e.Right + 4, e.Top},
        {dtp::lpRightCenter, e.Right + 4, vCentre},
        {dtp::lpRighBottom, e.Right + 4, e.Bottom - lh},
        {dtp::lpTopRight, e.Right - lw, e.Top - lh - 4},
        {dtp::lpBottomRight, e.Right - lw, e.Bottom + 4},
    };
    for (const Case& c : cases) {
        picker->SetLabelPosition(c.pos);
        // The streamed position names the failing case, as the loop has no trace label.
        EXPECT_EQ(label->Left(), c.left) << c.pos;
        EXPECT_EQ(label->Top(), c.top) << c.pos;
    }
    // The label follows the picker's visibility and enabled state.
    picker->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    // The picker is still disabled here, so the label must come back on its own as soon as the
    // option is set.
    picker->SetLabelAlwaysEnabled(true);
    EXPECT_TRUE(label->Enabled());
    // The option covers the enabled state only; hiding the picker still hides the label.
    picker->SetVisible(false);
    EXPECT_FALSE(label->Visible());
}

}  // namespace
