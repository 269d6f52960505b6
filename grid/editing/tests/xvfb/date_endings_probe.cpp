// The ways a date cell's edit ends, on a real X server (xvfb_date_endings.sh): the grid of the
// editing sequences with its date column (date_endings.h), driven through xdotool, whose keys and
// clicks reach the program as a user's do. Typed into the date cell, each ended by a real click on
// another cell, by Tab, by a wheel notch and by a click on the scroll bar's arrow: a year typed half
// ("080185" over 05/03/2021 stores 08/01/1985) and three digits of a year ("0801199": the cell keeps
// 05/03/2021, and a refused Tab leaves the editor open); then a whole date typed after a click on the
// month field ("07/11/1999" over 31/01/2021 and Tab store 31/07/2011: the digits past the year are
// refused). Then in each editor the calendar over a date typed half is closed by Esc and the edit goes
// on, and a real click on a day picks it. The screen after the click that ended the first edit is
// saved to SCREENSHOT, the one after the first Tab beside it ("-tab.png"), the open calendar
// ("-calendar.png"). Last, with a second grid next in the tab order, the date-and-time editor's
// seconds typed (whole after F2, ended by a separator, whole into the closed cell) and two digits
// more: each is refused with a beep, the cell stores the date and time typed, and the second grid's
// current cell keeps its text. Then "hello", "25:99" and "7" pasted with a real Ctrl+V into the
// column edited by the date, the time and the date-and-time editor are kept by F2 and Enter, and the
// minutes typed over "hello" store ":00" seconds, whatever the real clock's.
// Usage: date_endings_probe SCREENSHOT. Prints each edit and "date endings: ok", or the broken rule;
// exits 0 or 1.
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <cstdio>

#include "platform/rtl/dates.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/date_time_picker.h"
#include "platform/ui/testing/harness.h"

#include "../date_endings.h"
#include "x_driver.h"

namespace {

using namespace dateend;

void Save(const QString& path) {
    if (path.isEmpty()) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("date endings: screenshot %s\n", qPrintable(path));
}

// The calendar over a date typed half, in each editor: F4 opens it, Esc closes it and only it (the
// edit goes on, and "85" and Enter store 08/01/1985), and a click on a day of a calendar opened
// again picks that day. The open calendar of the date-and-time editor is saved beside SCREENSHOT
// ("-calendar.png").
QString Calendars(kindseq::TXDriver& in, TBench& bench, const QString& screenshot) {
    const int row = 2;
    for (const bool dateTime : {false, true}) {
        bench.UseDateTime(dateTime);
        const QString time = dateTime ? QStringLiteral(" 14:30:00") : QString();
        const auto picker = [&]() -> ui::TDateTimePicker* {
            if (dateTime) return bench.Grid().DateAndTimePicker();
            return bench.Grid().DateTimePicker();
        };
        const char* editor = dateTime ? "date-and-time editor" : "date editor";
        bench.Open(row, QStringLiteral("05/03/2021") + time);
        bench.Type(QStringLiteral("0801"));
        bench.Key(Qt::Key_F4);
        if (!picker()->DroppedDown()) return QStringLiteral("F4 opened no calendar in the %1").arg(editor);
        if (dateTime && !screenshot.isEmpty()) {
            QString path = screenshot;
            Save(path.replace(QStringLiteral(".png"), QStringLiteral("-calendar.png")));
        }
        bench.Key(Qt::Key_Escape);
        if (picker()->DroppedDown() || !bench.EditorOpen())
            return QStringLiteral("Esc on the %1's calendar left the calendar %2 and the editor %3")
                .arg(editor, picker()->DroppedDown() ? "open" : "closed",
                     bench.EditorOpen() ? "open" : "closed");
        bench.Type(QStringLiteral("85\r"));
        QString stored = bench.Grid().Cells(kDateCol, row);
        std::printf(
            "date endings: \"0801\", the %s's calendar opened and closed by Esc, \"85\" and Enter: the "
            "cell holds %s\n",
            editor, qPrintable(stored));
        if (stored != QStringLiteral("08/01/1985") + time)
            return QStringLiteral("after Esc on the %1's calendar the cell holds %2").arg(editor, stored);

        // A click on the 20th of the calendar's month, then Enter.
        bench.Open(row, QStringLiteral("05/03/2021") + time);
        bench.Key(Qt::Key_F4);
        ui::TMonthCalendar* calendar = picker()->Calendar();
        if (!calendar) return QStringLiteral("F4 opened no calendar in the %1").arg(editor);
        const ui::TRect day = calendar->DayRect(rtl::EncodeDate(2021, 3, 20));
        in.Click(calendar, (day.Left + day.Right) / 2, (day.Top + day.Bottom) / 2);
        in.Settle();
        if (picker()->DroppedDown())
            return QStringLiteral("a click on a day left the %1's calendar open").arg(editor);
        bench.Type(QStringLiteral("\r"));
        stored = bench.Grid().Cells(kDateCol, row);
        std::printf("date endings: the 20th clicked in the %s's calendar, then Enter: the cell holds %s\n",
                    editor, qPrintable(stored));
        if (stored != QStringLiteral("20/03/2021") + time)
            return QStringLiteral("after a click on the 20th in the %1's calendar the cell holds %2")
                .arg(editor, stored);
        bench.Cancel();
    }
    bench.UseDateTime(false);
    return {};
}

// The date-and-time editor's seconds typed, then two digits more, with a second grid next in the
// form's tab order: each further digit is refused with a beep and the time part keeps the focus,
// Enter stores the date and time typed, and the second grid's current cell keeps its text. The
// seconds are typed whole after F2, ended by a separator after one digit, and typed whole into the
// closed cell (its first digit opens the editor and is the day's).
QString PastTheSeconds(TBench& bench) {
    struct TCase {
        bool f2;  // F2 opens the editor; otherwise the first digit typed does
        const char* keys;
        const char* stored;
    };
    const TCase cases[] = {
        {true, "03092011164530", "03/09/2011 16:45:30"},
        {true, "3/9/2011 16:45:3:", "03/09/2011 16:45:03"},
        {false, "12032011164530", "12/03/2011 16:45:30"},
    };
    const int row = 2;
    const QString cell = QStringLiteral("05/03/2021 14:30:00");
    bench.UseDateTime(true);
    grid::ZOzeVuzuroVize& second = bench.SecondGrid();
    grid::TGridDateTimePicker* picker = bench.Grid().DateAndTimePicker();
    // Every rule broken is told, so a run shows where the digits went too.
    QStringList broken;
    for (const TCase& c : cases) {
        const QString typed = QString::fromLatin1(c.keys) + QStringLiteral("12");
        const QString how = c.f2 ? QStringLiteral("after F2") : QStringLiteral("into the closed cell");
        if (c.f2)
            bench.Open(row, cell);
        else
            bench.Select(row, cell);
        bench.Type(QString::fromLatin1(c.keys));
        if (!bench.EditorOpen()) {
            broken << QStringLiteral("\"%1\" typed %2 left no date-and-time editor open").arg(typed, how);
            continue;
        }
        for (const QChar digit : QStringLiteral("12")) {
            const int beeps = ui::MessageBeepCount();
            bench.Type(QString(digit));
            const int beeped = ui::MessageBeepCount() - beeps;
            const bool kept = picker->TimePicker() && picker->TimePicker()->Focused();
            std::printf("date endings: \"%s\" typed past \"%s\": %d beeps, the time part %s the focus\n",
                        qPrintable(QString(digit)), c.keys, beeped, kept ? "keeps" : "lost");
            if (beeped != 1)
                broken << QStringLiteral("\"%1\" past \"%2\" gave %3 beeps, not 1")
                              .arg(digit)
                              .arg(c.keys)
                              .arg(beeped);
            if (!kept)
                broken << QStringLiteral("the time part lost the focus at \"%1\" past \"%2\"")
                              .arg(digit)
                              .arg(c.keys);
        }
        bench.Type(QStringLiteral("\r"));
        const QString stored = bench.Grid().Cells(kDateCol, row);
        const QString other = second.Cells(second.Col(), second.Row());
        std::printf(
            "date endings: \"%s\" typed %s and Enter in the date-and-time editor: the cell holds %s, the "
            "second grid's cell %s\n",
            qPrintable(typed), qPrintable(how), qPrintable(stored), qPrintable(other));
        if (stored != QLatin1String(c.stored))
            broken << QStringLiteral("after \"%1\" the cell holds %2, not %3").arg(typed, stored, c.stored);
        if (other != QLatin1String(kSecondGridText) || second.EditMode)
            broken << QStringLiteral("the second grid's cell holds %1%2")
                          .arg(other, second.EditMode ? QStringLiteral(", its editor open") : QString());
        bench.Cancel();
    }
    bench.UseDateTime(false);
    return broken.join(QStringLiteral("; "));
}

// Texts pasted with a real Ctrl+V into the date column edited with the date, the time and the
// date-and-time editor ("hello", "25:99", "7"), then F2 and Enter with nothing typed: the cell keeps
// the text, with no beep. Then twelve digits typed over "hello" in the date-and-time editor, and
// four in the time editor, store ":00" seconds whatever the real clock's.
QString PastedTexts(kindseq::TXDriver& in, TBench& bench) {
    const int row = 2;
    QStringList broken;
    for (int kind = 0; kind < 3; ++kind) {
        const char* editor = kind == 0 ? "date editor" : kind == 1 ? "time editor" : "date-and-time editor";
        bench.UseTime(kind == 1);
        bench.UseDateTime(kind == 2);
        for (const char* text : {"hello", "25:99", "7"}) {
            bench.Select(row, QStringLiteral("01/01/2000"));
            ui::Clipboard().SetAsText(QString::fromLatin1(text));
            in.Paste();
            in.Settle();
            const QString pasted = bench.Grid().Cells(kDateCol, row);
            bench.Key(Qt::Key_F2);
            const bool opened = bench.EditorOpen();
            const int beeps = ui::MessageBeepCount();
            bench.End(eEnter, row);
            const QString stored = bench.Grid().Cells(kDateCol, row);
            const int beeped = ui::MessageBeepCount() - beeps;
            std::printf(
                "date endings: \"%s\" pasted into the %s's column, F2 and Enter: the cell holds %s, %d "
                "beeps\n",
                text, editor, qPrintable(stored), beeped);
            if (pasted != QLatin1String(text) || !opened || stored != QLatin1String(text) || beeped != 0)
                broken
                    << QStringLiteral(
                           "\"%1\" pasted into the %2's column (%3), F2 (%4) and Enter left %5 with %6 beeps")
                           .arg(QLatin1String(text), QLatin1String(editor), pasted,
                                opened ? QStringLiteral("opened") : QStringLiteral("opened nothing"), stored)
                           .arg(beeped);
            bench.Cancel();
        }
        if (kind == 0) continue;
        const QString keys = kind == 1 ? QStringLiteral("1645") : QStringLiteral("030920111645");
        const QString want = kind == 1 ? QStringLiteral("16:45:00") : QStringLiteral("03/09/2011 16:45:00");
        bench.Open(row, QStringLiteral("hello"));
        bench.Type(keys + u'\r');
        const QString stored = bench.Grid().Cells(kDateCol, row);
        std::printf("date endings: \"%s\" typed over \"hello\" in the %s and Enter: the cell holds %s\n",
                    qPrintable(keys), editor, qPrintable(stored));
        if (stored != want)
            broken << QStringLiteral("\"%1\" over \"hello\" in the %2 stored %3, not %4")
                          .arg(keys, QLatin1String(editor), stored, want);
        bench.Cancel();
    }
    bench.UseTime(false);
    bench.UseDateTime(false);
    return broken.join(QStringLiteral("; "));
}

// Each edit: the cell, what is typed, how it ends, what the cell then holds and whether the editor
// stays open.
QString Endings(kindseq::TXDriver& in, TBench& bench, const QString& screenshot) {
    struct TEdit {
        const char* Cell;
        const char* Keys;
        int Ending;
        const char* Stored;
        bool Open;
        const char* Screenshot = nullptr;  // the suffix of the screen saved after it
    };
    const TEdit edits[] = {
        {"05/03/2021", "080185", eClickCell, "08/01/1985", false, ""},
        {"05/03/2021", "0801199", eClickCell, "05/03/2021", false},
        {"05/03/2021", "080185", eTab, "08/01/1985", false, "-tab"},
        {"05/03/2021", "0801199", eTab, "05/03/2021", true},
        {"05/03/2021", "0801199\r", eClickCell, "05/03/2021", false},
        {"05/03/2021", "080185", eWheel, "08/01/1985", false},
        {"05/03/2021", "0801199", eWheel, "05/03/2021", false},
        {"05/03/2021", "080185", eScroll, "08/01/1985", false},
        {"05/03/2021", "0801199", eScroll, "05/03/2021", false},
    };
    const int row = 2;
    for (const TEdit& e : edits) {
        bench.Open(row, QString::fromLatin1(e.Cell));
        if (!bench.EditorOpen()) return QStringLiteral("F2 opened no date editor");
        bench.Type(QString::fromLatin1(e.Keys));
        const int beeps = ui::MessageBeepCount();
        bench.End(e.Ending, row);
        const QString stored = bench.Grid().Cells(kDateCol, row);
        const bool open = bench.EditorOpen();
        std::printf("date endings: \"%s\" typed over %s, ended by %s: the cell holds %s, the editor %s\n",
                    qPrintable(QString::fromLatin1(e.Keys).replace(u'\r', QStringLiteral("<Enter>"))), e.Cell,
                    EndingName(e.Ending), qPrintable(stored), open ? "open" : "closed");
        std::fflush(stdout);
        if (e.Screenshot && !screenshot.isEmpty()) {
            QString path = screenshot;
            Save(path.replace(QStringLiteral(".png"),
                              QString::fromLatin1(e.Screenshot) + QStringLiteral(".png")));
        }
        if (stored != QString::fromLatin1(e.Stored))
            return QStringLiteral("the cell holds %1, not %2").arg(stored, QString::fromLatin1(e.Stored));
        if (open != e.Open) return QStringLiteral("the editor is %1").arg(open ? "open" : "closed");
        if (QString::fromLatin1(e.Stored) == QLatin1String(e.Cell) && ui::MessageBeepCount() == beeps)
            return QStringLiteral("what was typed was dropped without a beep");
        bench.Cancel();
        if (bench.Grid().Cells(kDateCol, row) != QString::fromLatin1(e.Stored))
            return QStringLiteral("Esc changed the cell to %1").arg(bench.Grid().Cells(kDateCol, row));
    }
    // A whole date typed after a click on the month field: the year keeps what was typed there.
    bench.Open(row, QStringLiteral("31/01/2021"));
    grid::TGridDatePicker* picker = bench.Grid().DateTimePicker();
    const ui::TRect month = picker->FieldRect(1);
    in.Click(picker, month.Left + 2, month.Top + 2);
    in.Settle();
    const int beeps = ui::MessageBeepCount();
    bench.Type(QStringLiteral("07/11/1999"));
    const int refused = ui::MessageBeepCount() - beeps;
    bench.End(eTab, row);
    const QString stored = bench.Grid().Cells(kDateCol, row);
    std::printf(
        "date endings: \"07/11/1999\" typed from the month field over 31/01/2021 and Tab: the cell "
        "holds %s, %d digits refused\n",
        qPrintable(stored), refused);
    if (stored != QLatin1String("31/07/2011") || refused != 4)
        return QStringLiteral("the cell holds %1 with %2 digits refused, not 31/07/2011 with 4")
            .arg(stored)
            .arg(refused);
    bench.Cancel();
    return Calendars(in, bench, screenshot);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kindseq::StartProbe();
    const QString screenshot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    kindseq::TXDriver in;
    ui::TForm form(nullptr);
    form.SetCaption(QStringLiteral("Date endings probe"));
    form.SetBounds(20, 20, kFormWidth, kFormHeight);
    TBench bench(in, form);
    form.Show();
    ui::ActivateForm(&form);
    bench.Grid().SetFocus();
    if (!kindseq::WaitForInputFocus(form)) {
        std::printf("date endings: the window never had the input focus\n");
        return 1;
    }
    in.Settle();
    QString broken = Endings(in, bench, screenshot);
    if (broken.isEmpty()) broken = PastTheSeconds(bench);
    if (broken.isEmpty()) broken = PastedTexts(in, bench);
    if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    if (!broken.isEmpty()) {
        std::printf("date endings: %s\n", qPrintable(broken));
        return 1;
    }
    std::printf("date endings: ok\n");
    return 0;
}
