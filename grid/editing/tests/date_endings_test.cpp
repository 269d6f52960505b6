// How the edit of a date cell ends, in every way a user ends it (date_endings.h), with what was typed
// a date, a date whose year is typed half, or no date: the cell holds the date typed or keeps its
// own, never another.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "grid/editing/tests/date_endings.h"
#include "grid/editing/tests/qt_driver.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/timers.h"

namespace {

using namespace dateend;
using kindseq::TQtDriver;

class DateEndings : public ::testing::Test {
protected:
    void SetUp() override {
        for (int vk : {ui::VK_SHIFT, ui::VK_CONTROL, ui::VK_MENU}) ui::SetKeyState(vk, false);
        grid::GridUnitStartup();
        form.reset(uitest::NewForm(40, 40, kFormWidth, kFormHeight));
        bench = std::make_unique<TBench>(in, *form);
        bench->Grid().SetFocus();
        uitest::Flush();
    }
    void TearDown() override {
        bench.reset();
        if (ui::ActiveForm()) ui::ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    std::unique_ptr<ui::TForm> form;
    std::unique_ptr<TBench> bench;
    TQtDriver in;
};

// Each ending over each kind of input, in the date editor and in the date-and-time editor, on a cell
// holding 05/03/2021 (and 14:30:00).
TEST_F(DateEndings, EveryEndingStoresTheDateTypedOrKeepsTheCell) {
    struct TInput {
        const char* keys;  // '\r' an Enter before the ending
        const char* date;  // the date the cell then holds; nullptr: its own
    };
    const TInput inputs[] = {
        {"080185", "08/01/1985"},      // the year typed half: read by the two-digit year rule
        {"08011985", "08/01/1985"},    // typed whole
        {"0801", "08/01/2021"},        // the year not typed
        {"0801199", nullptr},          // three digits of a year
        {"0801199\r", nullptr},        // the same after an Enter that was refused
        {"0801199\r5", "08/01/1995"},  // typed right after the refused Enter
        {"31042021", nullptr},         // 31 April
        {"0", nullptr},                // a lone 0 day
    };
    const int row = 2;
    for (const bool dateTime : {false, true}) {
        bench->UseDateTime(dateTime);
        for (const TInput& input : inputs) {
            for (int ending = 0; ending < kEndings; ++ending) {
                SCOPED_TRACE(
                    testing::Message()
                    << (dateTime ? "date-and-time editor" : "date editor") << ", typed "
                    << QString::fromLatin1(input.keys).replace(u'\r', QStringLiteral("<Enter>")).toStdString()
                    << ", ended by " << EndingName(ending));
                const QString time = dateTime ? QStringLiteral(" 14:30:00") : QString();
                const QString cell = QStringLiteral("05/03/2021") + time;
                bench->Open(row, cell);
                ASSERT_TRUE(bench->EditorOpen());
                bench->Type(QString::fromLatin1(input.keys));
                const int beeps = ui::MessageBeepCount();
                bench->End(ending, row);
                const QString want = input.date ? QString::fromLatin1(input.date) + time : cell;
                EXPECT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), want.toStdString());
                if (!input.date) {
                    EXPECT_GT(ui::MessageBeepCount(), beeps) << "what was typed is dropped with a beep";
                    EXPECT_EQ(bench->EditorOpen(), Refusable(ending))
                        << "Enter and Tab are refused; the other endings end the edit";
                }
                bench->Cancel();
                EXPECT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), want.toStdString());
            }
        }
    }
}

// Digits go where the user sees them go, or are refused with a beep: a whole date typed after a click
// on a later field runs out of fields at the year, which keeps what was typed there once it is
// complete (a further digit once started it over, and "07/11/1999" typed from the month stored
// 31/07/1999, the 11 gone unseen). Backspace, or choosing the field again, lets it be typed anew.
TEST_F(DateEndings, DigitsPastTheLastFieldAreRefused) {
    struct TCase {
        const char* what;
        int field;         // the field clicked after the editor opened
        const char* keys;  // '<' Backspace, '[' a click on the year field
        const char* stored;
        int beeps;
    };
    const TCase cases[] = {
        {"a whole date from the month", 1, "07/11/1999", "31/07/2011", 4},
        {"a whole date from the day", 0, "07/11/1999", "07/11/1999", 0},
        {"the year typed whole, then more", 2, "19995", "31/01/1999", 1},
        {"a day-ending digit after the year", 2, "2024/7", "31/01/2024", 1},
        {"Backspace takes the year's last digit back", 2, "1999<8", "31/01/1998", 0},
        {"the year chosen again", 2, "1999[2001", "31/01/2001", 0},
        {"a year typed half, read at the separator, then more", 2, "85/1", "31/01/1985", 1},
    };
    const int row = 3;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        bench->Open(row, QStringLiteral("31/01/2021"));
        grid::TGridDatePicker* picker = bench->Grid().DateTimePicker();
        ASSERT_TRUE(bench->EditorOpen());
        const auto click = [&](int field) {
            const ui::TRect r = picker->FieldRect(field);
            in.Click(picker, r.Left + 2, r.Top + 2);
            in.Settle();
        };
        click(c.field);
        ASSERT_EQ(picker->SelectedField(), c.field);
        const int beeps = ui::MessageBeepCount();
        for (QChar k : QString::fromLatin1(c.keys)) {
            if (k == u'[')
                click(2);
            else
                bench->Type(QString(k));
        }
        EXPECT_EQ(ui::MessageBeepCount() - beeps, c.beeps);
        bench->End(eTab, row);
        EXPECT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), c.stored);
        bench->Cancel();
    }
}

// The date-and-time editor keeps the focus in its grid once its seconds are typed, as the date
// editor keeps it at its year: a further digit is refused with a beep. Moving on to the form's next
// control once put the digits past the seconds into the second grid's current cell, with no beep.
// A separator ends the last field as its last digit does (a digit after it joined the one typed:
// "16:45:3:12" stored 16:45:31). Backspace lets the seconds be typed anew.
TEST_F(DateEndings, DigitsPastTheSecondsAreRefusedInTheGrid) {
    struct TCase {
        const char* what;
        const char* keys;  // '<' Backspace; Enter follows
        const char* stored;
        int beeps;
        const char* timeFormat = "";  // the caller's, empty for the program's long time format
    };
    const TCase cases[] = {
        {"a whole date and time, then two digits", "0309201116453012", "03/09/2011 16:45:30", 2},
        {"with separators", "3/9/11 16:45:30 12", "03/09/2011 16:45:30", 2},
        {"the seconds ended by a separator", "3/9/2011 16:45:3:12", "03/09/2011 16:45:03", 2},
        {"the seconds ended by a blank", "3/9/2011 16:45:3 12", "03/09/2011 16:45:03", 2},
        {"the minutes of an hour-and-minute format ended by a separator", "3/9/2011 16:4:12",
         "03/09/2011 16:04:00", 2, "HH:mm"},
        {"a digit refused, then the seconds' last digit taken back", "030920111645305<2",
         "03/09/2011 16:45:32", 1},
        {"a separator, then the seconds' digit taken back and typed anew", "3/9/2011 16:45:3:<7",
         "03/09/2011 16:45:07", 0},
    };
    bench->UseDateTime(true);
    grid::ZOzeVuzuroVize& second = bench->SecondGrid();
    const QString secondText = QString::fromLatin1(kSecondGridText);
    const int row = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        grid::TGridDateTimePicker* picker = bench->Grid().DateAndTimePicker();
        picker->SetTimeFormat(QString::fromLatin1(c.timeFormat));
        bench->Open(row, QStringLiteral("05/03/2021 14:30:00"));
        ASSERT_TRUE(bench->EditorOpen());
        const int beeps = ui::MessageBeepCount();
        bench->Type(QString::fromLatin1(c.keys));
        EXPECT_EQ(ui::MessageBeepCount() - beeps, c.beeps);
        ASSERT_NE(picker->TimePicker(), nullptr);
        EXPECT_TRUE(picker->TimePicker()->Focused()) << "the time part keeps the focus";
        bench->Type(QStringLiteral("\r"));
        EXPECT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), c.stored);
        EXPECT_EQ(second.Cells(second.Col(), second.Row()).toStdString(), secondText.toStdString());
        EXPECT_FALSE(second.EditMode);
        EXPECT_EQ(bench->Edit().Text().toStdString(), "");
        bench->Cancel();
    }
    bench->Grid().DateAndTimePicker()->SetTimeFormat(QString());
}

// A date typed into the closed cell, with no F2 first: its first digit opens the editor and is the
// first field's, in the date editor and in the date-and-time editor alike (the date-and-time editor
// dropped it, and "1203201116453012" stored 20/03/2011 16:45:30, with no beep).
TEST_F(DateEndings, TypingIntoTheClosedCellKeepsTheFirstDigit) {
    struct TCase {
        bool dateTime;
        const char* keys;  // Enter follows
        const char* stored;
        int beeps;
    };
    const TCase cases[] = {
        {false, "12032011", "12/03/2011", 0},
        {false, "3/9/2011", "03/09/2011", 0},
        {true, "1203201116453012", "12/03/2011 16:45:30", 2},
        {true, "3/9/2011 16:45:30", "03/09/2011 16:45:30", 0},
        {true, "12032011", "12/03/2011 14:30:00", 0},
    };
    const int row = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.dateTime ? "date-and-time editor" : "date editor") << ", typed " << c.keys);
        bench->UseDateTime(c.dateTime);
        bench->Select(row, c.dateTime ? QStringLiteral("05/03/2021 14:30:00") : QStringLiteral("05/03/2021"));
        ASSERT_FALSE(bench->Grid().EditMode);
        const int beeps = ui::MessageBeepCount();
        bench->Type(QString::fromLatin1(c.keys));
        ASSERT_TRUE(bench->EditorOpen());
        EXPECT_EQ(ui::MessageBeepCount() - beeps, c.beeps);
        bench->Type(QStringLiteral("\r"));
        EXPECT_FALSE(bench->EditorOpen());
        EXPECT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), c.stored);
        bench->Cancel();
    }
}

// Generated: a date cell holding a random date is edited with keys that type a date, or a date
// whose year is typed half, or what is no date (three digits of a year, a day or month typed as a
// lone 0, a day its month lacks), or only some fields; separators after fields, a wrong digit taken
// back with Backspace, and for what is no date an Enter (refused) before the end, sometimes with
// the missing digit typed after it. Before the year's digits the user may open and close the
// calendar, or go to another window and come back. The edit then ends in one of the ways. The cell must hold
// exactly the date the keys type, or its old value when they type none; the editor stays open on a
// refused Enter or Tab, and dropping what was typed beeps. The first edits go through every ending
// with every kind of input (a whole date, a year typed half, three digits of a year, a lone 0, only
// some fields, a day its month lacks) in each editor; after them a quarter of the edits use the
// date-and-time editor (its fields typed as two digits: it has no separators).
// ZELTO_DATE_ENDINGS_SEED chooses the seed, ZELTO_DATE_ENDINGS_COUNT how many edits.
TEST_F(DateEndings, GeneratedEditsStoreTheDateTypedOrKeepTheCell) {
    const char* seedText = std::getenv("ZELTO_DATE_ENDINGS_SEED");
    const char* countText = std::getenv("ZELTO_DATE_ENDINGS_COUNT");
    const std::uint32_t seed =
        seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : 120120;
    const int count = countText ? std::atoi(countText) : 300;
    std::printf("date endings: %d edits from seed %u\n", count, seed);
    std::mt19937 random(seed);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    const auto chance = [&](int percent) { return pick(100) < percent; };
    const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    const auto four = [](int v) { return QString::number(v).rightJustified(4, u'0'); };
    const QString separators = QStringLiteral("/.- ");
    const int clockYear = rtl::DecodeDate(ui::Now()).year;
    int dates = 0, kept = 0;
    // The kinds of input every ending meets in each editor first.
    enum : int { kWhole, kYearHalf, kYearThree, kLoneZero, kSomeFields, kDayLacking };
    const int kKinds = kDayLacking + 1;
    const int cover = 2 * kKinds * kEndings;
    for (int i = 0; i < count; ++i) {
        const bool covering = i < cover;
        const bool dateTime = covering ? i >= kKinds * kEndings : pick(4) == 0;
        bench->UseDateTime(dateTime);
        // The date held.
        const int hy = 1 + pick(9999), hm = 1 + pick(12), hd = 1 + pick(rtl::MonthDays(hy, hm));
        const QString time = dateTime ? QStringLiteral(" 14:30:00") : QString();
        const QString held = two(hd) + u'/' + two(hm) + u'/' + four(hy) + time;
        // What is typed, field by field: the day, the month, the year; a field left out keeps the
        // held value, and typing stops at the first field left out.
        int d = 1 + pick(31), m = 1 + pick(12), y = 1 + pick(9999);
        int fields = 3;         // fields typed
        int yearDigits = 4;     // digits of the year typed
        bool loneZero = false;  // the last field typed is a lone 0 (day or month)
        // After the first edits: half of them a whole date, an eighth each of the next four kinds.
        static const int randomKinds[8] = {kYearHalf, kYearThree, kLoneZero, kSomeFields,
                                           kWhole,    kWhole,     kWhole,    kWhole};
        const int kind = covering ? i / kEndings % kKinds : randomKinds[pick(8)];
        switch (kind) {
            case kYearHalf: yearDigits = 1 + pick(2); break;
            case kYearThree: yearDigits = 3; break;
            case kLoneZero:
                fields = 1 + pick(2);
                loneZero = true;
                break;
            case kSomeFields: fields = 1 + pick(2); break;  // only the day, or the day and the month
            case kDayLacking: {
                static const int shortMonths[] = {2, 4, 6, 9, 11};
                m = shortMonths[pick(5)];
                const int days = rtl::MonthDays(y, m);
                d = days + 1 + pick(31 - days);
                break;
            }
            default: break;
        }
        const int yearTyped = yearDigits == 4   ? y
                              : yearDigits == 3 ? y % 1000
                                                : y % (yearDigits == 2 ? 100 : 10);
        QString keys;
        const auto field = [&](int value, bool last, bool day) {
            // A day or month below 10 as one digit and a separator, or as two digits (the date
            // editor moves on from a complete field by itself); a separator may follow a whole one.
            if (!dateTime && value < 10 && chance(30)) {
                keys += QString::number(value);
                if (!last) keys += separators[pick(static_cast<int>(separators.size()))];
                return;
            }
            // A wrong digit, taken back: one the field waits after (a day up to 3, a month up to 1).
            if (chance(15)) keys += QString::number(pick(day ? 4 : 2)) + u'<';
            keys += two(value);
            if (!dateTime && !last && chance(25))
                keys += separators[pick(static_cast<int>(separators.size()))];
        };
        field(d, fields == 1 && !loneZero, true);
        if (fields == 1 && loneZero) keys = QStringLiteral("0");
        if (fields >= 2) {
            if (fields == 2 && loneZero)
                keys += u'0';
            else
                field(m, fields == 2, false);
        }
        // Where a move may come: anywhere before the year's digits (a year read as the focus
        // leaves is complete, so digits after it are refused).
        const int movable = static_cast<int>(keys.size());
        if (fields == 3) keys += QString::number(yearTyped).rightJustified(yearDigits, u'0');
        // The date the keys type, if any.
        bool isDate = !loneZero;
        int ty = hy, tm = hm, td = d;
        if (fields >= 2 && !loneZero) tm = m;
        if (fields == 3) {
            if (yearDigits == 3) isDate = false;
            ty = yearDigits == 4 ? y : rtl::ExpandTwoDigitYear(yearTyped, clockYear, ui::AppFormatSettings());
        }
        if (isDate && td > rtl::MonthDays(ty, tm)) isDate = false;
        QString want = held;
        if (isDate) want = two(td) + u'/' + two(tm) + u'/' + four(ty) + time;
        // Before the end: an Enter that is refused; sometimes the year's last digit typed after it.
        if (!isDate && chance(30)) {
            keys += u'\r';
            if (fields == 3 && yearDigits == 3 && chance(50)) {
                const int last = pick(10);
                keys += QString::number(last);
                ty = yearTyped * 10 + last;
                isDate = ty > 0 && td <= rtl::MonthDays(ty, tm);
                want = isDate ? two(td) + u'/' + two(tm) + u'/' + four(ty) + time : held;
            }
        }
        const int ending = covering ? i % kEndings : pick(kEndings);
        const int row = 1 + pick(4);
        // A move while typing: 1 the calendar opened and closed, 2 another window and back.
        const int move = pick(4) % 3;
        const int split = pick((fields == 3 ? movable : static_cast<int>(keys.size())) + 1);
        bench->Open(row, held);
        ASSERT_TRUE(bench->EditorOpen()) << "seed " << seed << " edit " << i;
        bench->Type(keys.left(split));
        if (move == 1) bench->CalendarOpenedAndClosed();
        if (move == 2) bench->AwayAndBack();
        bench->Type(keys.mid(split));
        const int beeps = ui::MessageBeepCount();
        bench->End(ending, row);
        const QString what =
            QStringLiteral("seed %1 edit %2: %3 over %4 typed \"%5\"%6, ended by %7")
                .arg(seed)
                .arg(i)
                .arg(dateTime ? QLatin1String("date-and-time editor") : QLatin1String("date editor"), held,
                     QString(keys).replace(u'\r', QStringLiteral("<Enter>")),
                     move == 0 ? QString()
                               : QStringLiteral(" (%1 after %2 keys)")
                                     .arg(move == 1 ? QLatin1String("the calendar opened and closed")
                                                    : QLatin1String("another window and back"))
                                     .arg(split),
                     QLatin1String(EndingName(ending)));
        ASSERT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), want.toStdString()) << what.toStdString();
        if (!isDate) {
            ASSERT_GT(ui::MessageBeepCount(), beeps) << what.toStdString();
            ASSERT_EQ(bench->EditorOpen(), Refusable(ending)) << what.toStdString();
        }
        bench->Cancel();
        ASSERT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), want.toStdString()) << what.toStdString();
        ++(isDate ? dates : kept);
    }
    std::printf("date endings: %d dates stored, %d cells kept their own\n", dates, kept);
}

// The ways an edit ends in the sequences below: every ending of date_endings.h, and Esc.
constexpr int kEsc = kEndings;
const char* EndingOrEscName(int e) {
    return e == kEsc ? "Esc" : EndingName(e);
}

// The kinds of editor the date column is given.
enum TDateKind : int { kDate, kTime, kDateTime, kDateKinds };
const char* DateKindName(int k) {
    return k == kDate ? "date editor" : k == kTime ? "time editor" : "date-and-time editor";
}
void UseKind(TBench& bench, int kind) {
    bench.UseTime(kind == kTime);
    bench.UseDateTime(kind == kDateTime);
}

// Generated: texts pasted into the date column with the grid's own Ctrl+V, the column editing
// with the date, the time or the date-and-time editor: words, lone numbers, digits and separators,
// times and dates out of range ("hello", "25:99", "7", "32/13/2021"), values written otherwise
// than the editor writes them, blanks around them. A cell so pasted then gets F2 and an ending
// (Enter, Tab, a click on another cell, a click on the edit, the wheel, a scroll, another window
// and back, the focus by code, or Esc) with nothing typed, once or several times: the cell keeps
// the text pasted, with no beep, the editor closes, and no other cell of the column changes. An
// editor that opens on no value shows the clock's, and a close that wrote it stored today's date
// or the clock time. Now and then a whole value is typed instead, to the minute where it has a
// time (twelve digits, four for a time, eight for a date): the cell then holds it, its seconds
// ":00" rather than the clock's, or, after Esc, keeps the text. The clock moves on by some seconds
// before every step, so a value taken from it shows. The first steps give each of the three texts
// of the report every ending in each editor.
// ZELTO_PASTED_DATES_SEED chooses the seed, ZELTO_PASTED_DATES_COUNT how many steps.
TEST_F(DateEndings, GeneratedPastedTextsAreKeptByAnEditWithNothingTyped) {
    const char* seedText = std::getenv("ZELTO_PASTED_DATES_SEED");
    const char* countText = std::getenv("ZELTO_PASTED_DATES_COUNT");
    const std::uint32_t seed =
        seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : 129002;
    const int count = countText ? std::atoi(countText) : 400;
    std::printf("pasted dates: %d steps from seed %u\n", count, seed);
    std::mt19937 random(seed);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    const auto four = [](int v) { return QString::number(v).rightJustified(4, u'0'); };
    const auto from = [&](const QString& alphabet, int n) {
        QString t;
        for (int i = 0; i < n; ++i) t += alphabet[pick(static_cast<int>(alphabet.size()))];
        return t;
    };
    const QStringList reported = {QStringLiteral("hello"), QStringLiteral("25:99"), QStringLiteral("7")};
    const QStringList otherwise = {QStringLiteral("1/2/2021"),   QStringLiteral("05/03/2021 14:30:17"),
                                   QStringLiteral("14:30"),      QStringLiteral(" 14:30:17 "),
                                   QStringLiteral("3.9.2011"),   QStringLiteral("2021-03-05"),
                                   QStringLiteral("05/03/2021"), QStringLiteral("24:00:00"),
                                   QStringLiteral("12:30 pm"),   QStringLiteral("31/12/1899 6:00")};
    // A text that reads as no value; or, with `values`, now and then one written otherwise.
    const auto generated = [&](bool values) -> QString {
        switch (pick(values ? 6 : 5)) {
            case 0: return from(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 1 + pick(8));
            case 1: return QString::number(pick(100));
            case 2: return from(QStringLiteral("0123456789:/.- "), 1 + pick(10)).trimmed() + u'x';
            case 3:  // a time out of range
                return pick(2) ? two(24 + pick(76)) + u':' + two(pick(60))
                               : two(pick(24)) + u':' + two(60 + pick(40));
            case 4: {  // a date out of range: a day its month lacks, a month past 12
                const int y = 1 + pick(9999), m = 1 + pick(12);
                return pick(2) ? two(rtl::MonthDays(y, m) + 1 + pick(3)) + u'/' + two(m) + u'/' + four(y)
                               : two(1 + pick(28)) + u'/' + two(13 + pick(87)) + u'/' + four(y);
            }
            default: return otherwise[pick(static_cast<int>(otherwise.size()))];
        }
    };
    // What each cell of the date column holds.
    QStringList column;
    for (int r = 0; r <= kindseq::kRows; ++r) column << bench->Grid().Cells(kDateCol, r);
    const auto columnNow = [&] {
        QStringList now;
        for (int r = 0; r <= kindseq::kRows; ++r) now << bench->Grid().Cells(kDateCol, r);
        return now;
    };
    const int cover = kDateKinds * static_cast<int>(reported.size()) * (kEsc + 1);
    int kept = 0, typed = 0;
    for (int i = 0; i < count; ++i) {
        const bool covering = i < cover;
        const int kind = covering ? i / (static_cast<int>(reported.size()) * (kEsc + 1)) : pick(kDateKinds);
        UseKind(*bench, kind);
        // Once, or a few times over, with nothing typed; or a whole value typed over a text that
        // reads as none (not while covering).
        const bool typeValue = !covering && pick(5) == 0;
        const QString text = covering ? reported[i / (kEsc + 1) % reported.size()] : generated(!typeValue);
        const int row = 1 + pick(4);
        // The clock moves on by 1 to 59 seconds and some milliseconds.
        uitest::FakeClock().Advance(1000 * (1 + pick(59)) + pick(1000));
        bench->Select(row, column[row]);
        ui::Clipboard().SetAsText(text);
        in.Paste();
        in.Settle();
        ASSERT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), text.toStdString())
            << "seed " << seed << " step " << i << ": Ctrl+V did not paste \"" << text.toStdString() << '"';
        column[row] = text;
        const int times = typeValue ? 1 : 1 + (pick(3) == 0 ? 1 + pick(2) : 0);
        for (int t = 0; t < times; ++t) {
            const int ending = covering ? i % (kEsc + 1) : pick(kEsc + 1);
            QString keys, value = text;
            if (typeValue) {
                const int y = 1 + pick(9999), m = 1 + pick(12), d = 1 + pick(rtl::MonthDays(y, m));
                const int hour = pick(24), minute = pick(60);
                const QString date = two(d) + two(m) + four(y), time = two(hour) + two(minute);
                keys = kind == kDate ? date : kind == kTime ? time : date + time;
                const QString dateText = two(d) + u'/' + two(m) + u'/' + four(y);
                const QString timeText = two(hour) + u':' + two(minute) + QStringLiteral(":00");
                if (ending != kEsc)
                    value = kind == kDate ? dateText : kind == kTime ? timeText : dateText + u' ' + timeText;
            }
            const std::string what =
                QStringLiteral("seed %1 step %2: the %3 over \"%4\", %5, ended by %6")
                    .arg(seed)
                    .arg(i)
                    .arg(QLatin1String(DateKindName(kind)), text,
                         keys.isEmpty() ? QStringLiteral("nothing typed") : QStringLiteral("typed ") + keys,
                         QLatin1String(EndingOrEscName(ending)))
                    .toStdString();
            bench->Open(row, column[row]);
            ASSERT_TRUE(bench->EditorOpen()) << what;
            const int beeps = ui::MessageBeepCount();
            bench->Type(keys);
            if (ending == kEsc)
                bench->Key(Qt::Key_Escape);
            else
                bench->End(ending, row);
            ASSERT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), value.toStdString()) << what;
            ASSERT_EQ(ui::MessageBeepCount(), beeps) << what << ": a beep, with nothing dropped";
            ASSERT_FALSE(bench->EditorOpen()) << what << ": the edit did not end";
            bench->Cancel();
            column[row] = value;
            ASSERT_EQ(columnNow().join(u'|').toStdString(), column.join(u'|').toStdString()) << what;
            ++(typeValue ? typed : kept);
        }
    }
    UseKind(*bench, kDate);
    std::printf("pasted dates: %d edits with nothing typed, %d with a value typed\n", kept, typed);
}

// Twelve digits typed into the date-and-time editor over a cell that holds no value, and four into
// the time editor, store the time typed with ":00" seconds: the editor, opened on the clock's date
// and time, kept the clock's seconds (45 here), and "030920111645" over "hello" stored
// 03/09/2011 16:45:45. Over a value of its own the cell keeps its seconds.
TEST_F(DateEndings, TheMinutesTypedOverNoValueStoreNoSecondsFromTheClock) {
    // The clock at 45.678 seconds past a minute.
    const rtl::TimeParts clock = rtl::DecodeTime(ui::Now());
    uitest::FakeClock().Advance((45678 - (clock.second * 1000 + clock.millisecond) + 60000) % 60000);
    struct TCase {
        int kind;
        const char* cell;
        const char* keys;
        const char* stored;
    };
    const TCase cases[] = {
        {kDateTime, "hello", "030920111645", "03/09/2011 16:45:00"},
        {kDateTime, "25:99", "030920111645", "03/09/2011 16:45:00"},
        {kDateTime, "7", "030920111645", "03/09/2011 16:45:00"},
        {kDateTime, "", "030920111645", "03/09/2011 16:45:00"},
        {kDateTime, "hello", "03092011164530", "03/09/2011 16:45:30"},
        {kDateTime, "05/03/2021 14:30:17", "030920111645", "03/09/2011 16:45:17"},
        {kTime, "hello", "1645", "16:45:00"},
        {kTime, "", "1645", "16:45:00"},
        {kTime, "14:30:17", "1645", "16:45:17"},
    };
    const int row = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << DateKindName(c.kind) << " over \"" << c.cell << "\", typed " << c.keys);
        UseKind(*bench, c.kind);
        bench->Open(row, QString::fromLatin1(c.cell));
        ASSERT_TRUE(bench->EditorOpen());
        bench->Type(QString::fromLatin1(c.keys));
        bench->End(eEnter, row);
        EXPECT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), c.stored);
        bench->Cancel();
    }
    UseKind(*bench, kDate);
}

// What is typed survives the moves a user makes between typing and ending the edit, and a date is
// stored as typed in either editor: the calendar opened and closed over a year typed half, the
// focus leaving for another window and coming back before a further digit, and whole dates typed
// into the date-and-time editor (a day of two digits, the date the cell already holds, fields ended
// by separators). Each ends
// with Enter; what the cell then holds is the date typed, or the cell's own with the editor still
// open and a beep.
TEST_F(DateEndings, WhatIsTypedSurvivesTheCalendarTheFocusAndTheDateAndTimeEditor) {
    struct TCase {
        const char* what;
        bool dateTime;
        const char* cell;
        const char* before;  // typed before the move
        int move;            // 0 none, 1 the calendar opened and closed (F4, Esc), 2 another window and back
        const char* after;   // typed after the move, then Enter
        const char* stored;
        bool beep;
    };
    const TCase cases[] = {
        {"a year typed half, the calendar opened and closed", false, "05/03/2021", "080185", 1, "",
         "08/01/1985", false},
        {"three digits of a year, the calendar opened and closed", false, "05/03/2021", "0801199", 1, "",
         "05/03/2021", true},
        {"a year read as the focus left, then a further digit", false, "05/03/2021", "080185", 2, "9",
         "08/01/1985", true},
        {"a year typed whole, the focus away and back, then a further digit", false, "05/03/2021", "08011985",
         2, "2", "08/01/1985", true},
        {"a whole date with a day of two digits", true, "05/03/2021 14:30:00", "15062021", 0, "",
         "15/06/2021 14:30:00", false},
        {"the date the cell holds, typed again", true, "05/03/2021 14:30:00", "05032021", 0, "",
         "05/03/2021 14:30:00", false},
        {"the day held, then a month and a year typed half", true, "05/03/2021 14:30:00", "050399", 0, "",
         "05/03/1999 14:30:00", false},
        {"day and month typed, the focus away and back, the year typed half", true, "05/03/2021 14:30:00",
         "0801", 2, "85", "08/01/1985 14:30:00", false},
        {"a date typed with separators", true, "05/03/2021 14:30:00", "3/9/2011", 0, "",
         "03/09/2011 14:30:00", false},
        {"a date with commas, and a time", true, "05/03/2021 14:30:00", "3,9,11, 16:45", 0, "",
         "03/09/2011 16:45:00", false},
        {"a date and a time typed with separators", true, "05/03/2021 14:30:00", "3.9.11 16:45", 0, "",
         "03/09/2011 16:45:00", false},
        {"day and month typed, the calendar opened and closed, the year typed half", true,
         "05/03/2021 14:30:00", "0801", 1, "85", "08/01/1985 14:30:00", false},
        {"a year read as the focus left, then a further digit, in the date-and-time editor", true,
         "05/03/2021 14:30:00", "080185", 2, "9", "08/01/1985 14:30:00", true},
    };
    const int row = 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        bench->UseDateTime(c.dateTime);
        bench->Open(row, QString::fromLatin1(c.cell));
        ASSERT_TRUE(bench->EditorOpen());
        bench->Type(QString::fromLatin1(c.before));
        if (c.move == 1) {
            bench->Key(Qt::Key_F4);
            bench->Key(Qt::Key_Escape);
        } else if (c.move == 2) {
            bench->OtherWindow().Show();
            ui::ActivateForm(&bench->OtherWindow());
            in.Settle();
            ui::ActivateForm(form.get());
            in.Settle();
        }
        const int beeps = ui::MessageBeepCount();
        bench->Type(QString::fromLatin1(c.after) + u'\r');
        EXPECT_EQ(bench->Grid().Cells(kDateCol, row).toStdString(), c.stored);
        EXPECT_EQ(ui::MessageBeepCount() > beeps, c.beep);
        bench->Cancel();
    }
}

// The date-and-time editor in the date column (narrower than its date beside its time) shows every
// date field clear of the time part, so each digit typed is seen where it goes.
TEST_F(DateEndings, TheDateAndTimeEditorShowsItsDateBesideItsTime) {
    bench->UseDateTime(true);
    bench->Open(2, QStringLiteral("05/03/2021 14:30:00"));
    ASSERT_TRUE(bench->EditorOpen());
    grid::TGridDateTimePicker* picker = bench->Grid().DateAndTimePicker();
    ASSERT_NE(picker->TimePicker(), nullptr);
    ASSERT_TRUE(picker->TimePicker()->Visible());
    bench->Type(QStringLiteral("1506"));
    for (int field = 0; field < picker->FieldCount(); ++field) {
        SCOPED_TRACE(field);
        EXPECT_LE(picker->FieldRect(field).Right, picker->TimePicker()->Left());
    }
    // Both parts inside the grid, where they show.
    EXPECT_GE(picker->Left(), 0);
    EXPECT_LE(picker->Left() + picker->Width(), bench->Grid().ClientWidth());
    EXPECT_EQ(picker->DisplayText().toStdString(), "15/06/2021");
    bench->Cancel();
}

// A date-and-time cell before 30 December 1899 (a negative day number, its time counted away from
// zero) opens on its own date and time, and what is typed into it is stored with that time: the
// time added the other way once opened it a day later at another time.
TEST_F(DateEndings, ADateAndTimeBefore1900OpensOnItsOwnValue) {
    bench->UseDateTime(true);
    for (const char* cell : {"31/08/0878 14:30:00", "05/03/1821 06:15:00", "29/12/1899 23:59:59"}) {
        SCOPED_TRACE(cell);
        const QString text = QString::fromLatin1(cell);
        bench->Open(2, text);
        grid::TGridDateTimePicker* picker = bench->Grid().DateAndTimePicker();
        ASSERT_TRUE(bench->EditorOpen());
        EXPECT_EQ(picker->CellText().toStdString(), text.toStdString());
        // A day typed as 0 and a digit the day held does not have, then Enter.
        const int day = text.left(2).toInt() == 7 ? 6 : 7;
        bench->Type(QStringLiteral("0") + QString::number(day));
        bench->End(eEnter, 2);
        EXPECT_EQ(bench->Grid().Cells(kDateCol, 2).toStdString(),
                  (QStringLiteral("0%1").arg(day) + text.mid(2)).toStdString());
    }
}

}  // namespace
