// Random sequences of real input on an X server (xvfb_kinds_sequence.sh): the grid with a column
// per editor kind of kinds_sequence.h, driven through xdotool (keys, typed text with no delay,
// clicks and wheel notches through the X server's test extension) and checked after every step.
// Usage: kinds_sequence_probe SEED SEQUENCES STEPS [BLOCK_SEQUENCES [SCREENSHOT [GESTURE_SEQUENCES]]].
// First a fixed
// script: a text edit whose cell the scroll bar's arrow takes out of view, then typed into and
// ended with Return, or ended with a click on another cell; then date edits one after the other,
// each storing its typed day; then steps that must change no cell the user did not change
// (PassingThrough); then, on the grid with a merged block on every kind's column, a press on each
// block whose base cell the scroll bars' arrows took away, and typing (BlockPresses; the screen
// after the date block's press is saved to SCREENSHOT); then presses on blocks below a row hidden
// inside them, and typing (HiddenRowPresses; the screen after the date block's typing is saved to
// SCREENSHOT with "-hidden-row" before its ".png"); then typing into a block whose base row is
// hidden, the row shown again (BaseRowHiddenTyping; the screen after the show is saved to SCREENSHOT
// with "-base-row-hidden" before its ".png"); then GESTURE_SEQUENCES sequences of gestures on
// blocks while rows and columns hide and show (kindseq::TBlockGestures). Then SEQUENCES random
// sequences, and BLOCK_SEQUENCES more on the grid with blocks, from SEED. Prints the seed, and "kinds
// sequence: ok" or the broken rule with the steps that led to it; exits 0 or 1.
#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/application.h"
#include "platform/ui/testing/harness.h"

#include "../kinds_sequence.h"
#include "x_driver.h"

namespace {

using kindseq::TXDriver;

// Shows a form with the kinds grid and waits until the window has the X input focus.
kindseq::TKindsGrid* ShowGrid(ui::TForm& form, TXDriver& in, bool blocks = false) {
    form.SetCaption(QStringLiteral("Kinds sequence probe"));
    form.SetBounds(20, 20, 660, 200);
    kindseq::TKindsGrid* g = kindseq::MakeKindsGrid(&form, 4, 4, nullptr, blocks);
    form.Show();
    ui::ActivateForm(&form);
    g->SetFocus();
    kindseq::WaitForInputFocus(form);
    in.Settle();
    return g;
}

// The edit of a text cell scrolled out of view by six clicks on the vertical bar's down arrow:
// what is typed then reaches it, and Return or a click on another cell ends it with everything
// typed stored. Answers the broken rule, empty when none.
QString ScrolledEdit(TXDriver& in) {
    ui::TForm form(nullptr);
    kindseq::TKindsGrid* g = ShowGrid(form, in);
    QString broken;
    auto click = [&](int col, int row) {
        const ui::TRect r = g->CellRect(col, row);
        in.Click(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        in.Settle();
    };
    for (const bool byReturn : {true, false}) {
        const int row = byReturn ? 1 : 2;
        g->SetTopRow(1);
        g->SetCells(1, row, QString());
        click(1, row);
        in.Key(Qt::Key_F2, false, QString());
        in.Settle();
        in.Type(QStringLiteral("ab"));
        in.Settle();
        const ui::TPoint arrow = kindseq::ScrollArrow(*g, true);
        for (int i = 0; i < 6; ++i) {
            in.Click(g, arrow.X, arrow.Y);
            in.Settle();
        }
        if (g->TopRow() <= row || !g->EditMode) {
            broken = QStringLiteral("the scroll left row %1 in view (top row %2) or ended its edit")
                         .arg(row)
                         .arg(g->TopRow());
            break;
        }
        QString expected = QStringLiteral("ab");
        if (byReturn) {
            in.Type(QStringLiteral("cd"));
            in.Key(Qt::Key_Return, false, QStringLiteral("\r"));
            expected = QStringLiteral("abcd");
        } else {
            click(2, g->TopRow() + 1);
        }
        in.Settle();
        const QString stored = g->Cells(1, row);
        if (stored != expected) {
            broken =
                QStringLiteral("the edit ended with %1 stored \"%2\", not \"%3\"")
                    .arg(byReturn ? QLatin1String("Return") : QLatin1String("a click"), stored, expected);
            break;
        }
        if (g->Done != g->Started - (g->EditMode ? 1 : 0)) {
            broken = QStringLiteral("%1 edits started, %2 told done").arg(g->Started).arg(g->Done);
            break;
        }
    }
    if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    return broken;
}

// Date edits one after the other, each typed and ended with Return, Tab or a click on another
// cell: each stores its typed day (the picker opens every edit on its first field); whole dates
// typed over a cell holding 03/03/2021 store the date typed (a day or month typed as the one shown
// once kept the caret, and the next digits overwrote it); a separator ends a field, a two-digit
// year reads by the century window, and a date that does not exist is refused (the cell keeps its
// date). Answers the broken rule, empty when none.
QString DateEdits(TXDriver& in) {
    ui::TForm form(nullptr);
    kindseq::TKindsGrid* g = ShowGrid(form, in);
    constexpr int kDate = 8;
    auto click = [&](int col, int row) {
        const ui::TRect r = g->CellRect(col, row);
        in.Click(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        in.Settle();
    };
    struct {
        bool ByF2;
        const char* Typed;
        int End;  // 0 Return, 1 Tab, 2 a click on another cell
        const char* Stored;
        const char* Cell = nullptr;  // what the cell holds first, when set
    } edits[] = {{false, "7", 0, "07/04/2021"},
                 {false, "5", 0, "05/04/2021"},
                 {true, "12", 0, "12/04/2021"},
                 {false, "9", 1, "09/04/2021"},
                 {false, "28", 2, "28/04/2021"},
                 {false, "1", 0, "01/04/2021"},
                 {false, "03092011", 0, "03/09/2011", "03/03/2021"},
                 {true, "15032022", 0, "15/03/2022", "03/03/2021"},
                 {false, "03102022", 1, "03/10/2022", "03/03/2021"},
                 {false, "30042022", 0, "30/04/2022", "03/02/2021"},
                 {false, "3/9/2011", 0, "03/09/2011", "15/06/2021"},
                 {false, "3.9.2011", 1, "03/09/2011", "15/06/2021"},
                 {false, "030920", 0, "03/09/2020", "15/06/2021"},
                 {false, "31042021", 0, "15/06/2021", "15/06/2021"}};
    QString broken;
    int row = 0;
    for (const auto& e : edits) {
        row = row % kindseq::kShownRows + 1;
        if (g->EditMode) {
            in.Key(Qt::Key_Escape, false, QString());
            in.Settle();
        }
        if (e.Cell) g->SetCells(kDate, row, QString::fromLatin1(e.Cell));
        click(kDate, row);
        if (e.ByF2) {
            in.Key(Qt::Key_F2, false, QString());
            in.Settle();
        }
        in.Type(QString::fromLatin1(e.Typed));
        in.Settle();
        if (e.End == 0) in.Key(Qt::Key_Return, false, QStringLiteral("\r"));
        if (e.End == 1) in.Key(Qt::Key_Tab, false, QStringLiteral("\t"));
        if (e.End == 2) click(1, row);
        in.Settle();
        const QString stored = g->Cells(kDate, row);
        if (stored != QString::fromLatin1(e.Stored)) {
            broken = QStringLiteral("date edit %1 typed \"%2\" and stored \"%3\", not \"%4\"")
                         .arg(row)
                         .arg(QString::fromLatin1(e.Typed), stored, QString::fromLatin1(e.Stored));
            break;
        }
    }
    if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    return broken;
}

// Steps that must change no cell the user did not change: a Space on a check box, then F2 and
// Return on a combo edit and a memo cell holding "ea04" (the Space must not reach their editors);
// Tab through a calculator cell holding "4001" and an emptied date cell (no "4001.00", no date
// written); a wheel notch over an open text editor (it moves three rows, as the next one does).
// Answers the broken rule, empty when none.
QString PassingThrough(TXDriver& in) {
    ui::TForm form(nullptr);
    kindseq::TKindsGrid* g = ShowGrid(form, in);
    constexpr int kText = 1, kComboEdit = 5, kCustom = 7, kDate = 8, kCalculator = 9, kMemo = 10, kCheck = 11;
    auto click = [&](int col, int row) {
        const ui::TRect r = g->CellRect(col, row);
        in.Click(g, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        in.Settle();
    };
    auto key = [&](int qtKey, const QString& text = QString()) {
        in.Key(qtKey, false, text);
        in.Settle();
    };
    for (const int col : {kComboEdit, kMemo}) {
        g->SetCells(col, 2, QStringLiteral("ea04"));
        click(kCheck, 3);
        in.Type(QStringLiteral(" "));
        in.Settle();
        click(col, 2);
        key(Qt::Key_F2);
        key(Qt::Key_Return, QStringLiteral("\r"));
        if (g->EditMode) key(Qt::Key_Escape);
        if (g->Cells(col, 2) != QLatin1String("ea04"))
            return QStringLiteral("after a Space on a check box, F2 and Return left cell %1,2 holding \"%2\"")
                .arg(col)
                .arg(g->Cells(col, 2));
    }
    g->SetCells(kCalculator, 4, QStringLiteral("4001"));
    g->SetCells(kDate, 4, QString());
    click(kCustom, 4);
    key(Qt::Key_F2);
    for (int i = 0; i < 3; ++i) key(Qt::Key_Tab, QStringLiteral("\t"));
    if (g->EditMode) key(Qt::Key_Escape);
    if (g->Cells(kCalculator, 4) != QLatin1String("4001") || !g->Cells(kDate, 4).isEmpty())
        return QStringLiteral("Tab through the cells wrote \"%1\" and \"%2\"")
            .arg(g->Cells(kDate, 4), g->Cells(kCalculator, 4));
    g->SetTopRow(1);
    click(kText, 2);
    key(Qt::Key_F2);
    if (!g->EditMode) return QStringLiteral("F2 opened no text editor");
    in.Wheel(g->InplaceEditor(), 5, 5, -120);
    in.Settle();
    if (g->Row() != 5)
        return QStringLiteral("the first notch over the editor moved to row %1, not 5").arg(g->Row());
    if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    return {};
}

// On the grid with blocks, each kind's block once the scroll bars' arrows have taken its base
// column (where the bar reaches) and its base row out of view: a press on the first of its cells
// that shows, what the kind takes typed, and Return (a Space on the check boxes). The press must
// make the base cell current and show it, and the typed text reach the base cell and no other
// (the scroll to one column right of a date block's base, a press on what shows and "7" Return
// once gave the day to the cell current before, out of sight). The screen after the date block's
// press is saved to `screenshot` (when given). Answers the broken rule, empty when none.
QString BlockPresses(TXDriver& in, const QString& screenshot) {
    ui::TForm form(nullptr);
    kindseq::TKindsGrid* g = ShowGrid(form, in, true);
    kindseq::TSequence sequence(*g, in, 1);
    const char* typed[] = {"ab", "42", "77", "g", "xy", "5", "zz", "7", "12", "ab", " "};
    QString broken;
    for (const kindseq::TBlock& b : kindseq::MergedBlocks()) {
        const QString text = QString::fromLatin1(typed[b.Col - 1]);
        const int left = b.Cols > 1 ? b.Col + 1 : b.Col, top = b.Rows > 1 ? b.Row + 1 : b.Row;
        const int away = sequence.BlockPressesAway();
        const QString what = sequence.PressBlockAt(b, left, top, 0, text, broken);
        std::printf("kinds sequence: %s\n", qPrintable(what));
        std::fflush(stdout);
        if (kindseq::Columns()[b.Col - 1].Kind == grid::edDateEdit && !screenshot.isEmpty()) {
            in.Settle();
            QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot);
            std::printf("kinds sequence: the date block's cell %d,%d holds \"%s\"; screenshot %s\n", b.Col,
                        b.Row, qPrintable(g->Cells(b.Col, b.Row)), qPrintable(screenshot));
        }
        if (!broken.isEmpty()) break;
        if (sequence.BlockPressesAway() == away) {
            broken =
                QStringLiteral("the bars left the base of the block at %1,%2 in view").arg(b.Col).arg(b.Row);
            break;
        }
    }
    if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    return broken;
}

// On the grid with blocks, with a row hidden inside two blocks: the text column's block (its base
// row scrolled away) and the date column's (its base column and row scrolled away), a press on a
// cell of the block below the hidden row, then "ab" (the date's "7") and Return. The press must
// make the block's base cell current and show it, and the typing reach the base and no other cell
// (a covered cell below a hidden row once named a cell above the block as its base, and the typing
// went there). The screen after the date block's typing is saved to `screenshot` (when given).
// Answers the broken rule, empty when none.
QString HiddenRowPresses(TXDriver& in, const QString& screenshot) {
    ui::TForm form(nullptr);
    kindseq::TKindsGrid* g = ShowGrid(form, in, true);
    kindseq::TBlockGestures gestures(*g, in, 1);
    QString broken;
    struct {
        int Col, HiddenRow;  // the block's base column (real) and the row hidden inside it
        const char* Typed;
    } cases[] = {{1, 3, "ab"}, {8, 8, "7"}};
    for (const auto& c : cases) {
        g->HideRow(c.HiddenRow);
        in.Settle();
        const auto& all = kindseq::MergedBlocks();
        const auto b =
            *std::find_if(all.begin(), all.end(), [&](const kindseq::TBlock& k) { return k.Col == c.Col; });
        // The block as it shows: its base, and its last shown row below the hidden one.
        const ui::TRect shown = g->DisplayedBlock(b.Col, g->RealToDisplRow(b.Row));
        const int left = b.Cols > 1 ? shown.Left + 1 : shown.Left;
        const int away = gestures.GesturesAway();
        const QString what = gestures.GestureAt(kindseq::TBlockGestures::gPress, shown, left, shown.Bottom, 0,
                                                QString::fromLatin1(c.Typed), broken);
        std::printf("kinds sequence: a row hidden inside the block: %s\n", qPrintable(what));
        std::fflush(stdout);
        if (!broken.isEmpty()) break;
        if (gestures.GesturesAway() == away) {
            broken =
                QStringLiteral("the bars left the base of the block at %1,%2 in view").arg(b.Col).arg(b.Row);
            break;
        }
        std::printf("kinds sequence: the block's base %d,%d holds \"%s\"\n", b.Col, b.Row,
                    qPrintable(g->Cells(b.Col, g->RealToDisplRow(b.Row))));
        if (c.Col == 8 && !screenshot.isEmpty()) {
            in.Settle();
            QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot);
            std::printf("kinds sequence: screenshot %s\n", qPrintable(screenshot));
        }
    }
    if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    return broken;
}

// On the grid with blocks, the text column's block (rows 2 to 4, each cell with a text of its own)
// with its base row hidden: a real click on the block, "ab" and Return, then the row shown again.
// The typed text must show where it was typed, in the block's rows below the base row, and the base
// row its own text (the typing once landed under the block, out of sight, once the row showed); then
// Ctrl+Z gives back the text that was there and Ctrl+Y the typed one, shown as before. The screen
// after the show is saved to `screenshot` (when given). Answers the broken rule, empty when none.
QString BaseRowHiddenTyping(TXDriver& in, const QString& screenshot) {
    ui::TForm form(nullptr);
    kindseq::TKindsGrid* g = ShowGrid(form, in, true);
    auto* store = new grid::TZvGridUndoRedo(&form);
    kindseq::LinkStore(*g, *store);
    const QStringList start = {QStringLiteral("top"), QStringLiteral("mid"), QStringLiteral("low")};
    for (int r = 2; r <= 4; ++r) g->SetCells(1, r, start[r - 2]);
    g->SetTopRow(1);
    g->HideRow(2);
    in.Settle();
    const ui::TRect block = g->CellRect(1, g->RealToDisplRow(3));
    in.Click(g, (block.Left + block.Right) / 2, (block.Top + block.Bottom) / 2);
    in.Settle();
    in.Type(QStringLiteral("ab"));
    in.Settle();
    in.Key(Qt::Key_Return, false, QStringLiteral("\r"));
    in.Settle();
    g->UnHideRow(2);
    in.Settle();
    // What the block's column shows on rows 2 to 4.
    const auto shown = [g] {
        QStringList texts;
        for (int r = 2; r <= 4; ++r) texts << g->GetCellEx(1, r);
        return texts.join(u'|');
    };
    std::printf("kinds sequence: the base row hidden, \"ab\" typed into the block and the row shown: %s\n",
                qPrintable(shown()));
    std::fflush(stdout);
    if (!screenshot.isEmpty()) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot);
        std::printf("kinds sequence: screenshot %s\n", qPrintable(screenshot));
    }
    QString broken;
    if (shown() != QLatin1String("top|ab|ab"))
        broken = QStringLiteral("the block shows %1 once its base row shows, not top|ab|ab").arg(shown());
    // The cells' own texts by real row, a hidden row's too.
    const auto own = [g] {
        QStringList texts;
        for (int r = 2; r <= 4; ++r) {
            const auto* hidden = g->GetHiddenRowStrings(r);
            texts << (hidden ? hidden->Texts.value(1) : g->Cells(1, g->RealToDisplRow(r)));
        }
        return texts.join(u'|');
    };
    // Ctrl+Z takes the typing back (and the show with it, where the show made the other blocks'
    // rows read another base); Ctrl+Y gives both again.
    in.CtrlKey('z');
    in.Settle();
    if (broken.isEmpty() && own() != QLatin1String("top|mid|low"))
        broken = QStringLiteral("Ctrl+Z left the cells holding %1, not top|mid|low").arg(own());
    in.CtrlKey('y');
    in.Settle();
    if (broken.isEmpty() && (shown() != QLatin1String("top|ab|ab") || g->NumHiddenRows() != 0))
        broken = QStringLiteral("Ctrl+Y left %1 shown (%2 rows hidden), not top|ab|ab")
                     .arg(shown())
                     .arg(g->NumHiddenRows());
    if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    return broken;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kindseq::StartProbe();
    const std::uint32_t first = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1;
    const int sequences = argc > 2 ? std::atoi(argv[2]) : 5;
    const int steps = argc > 3 ? std::atoi(argv[3]) : 30;
    const int blockSequences = argc > 4 ? std::atoi(argv[4]) : 0;
    const QString screenshot = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    const int gestureSequences = argc > 6 ? std::atoi(argv[6]) : 0;
    std::printf("kinds sequence: %d sequences of %d steps from seed %u, %d over merged blocks\n", sequences,
                steps, first, blockSequences);
    std::fflush(stdout);

    TXDriver in;
    if (const QString broken = ScrolledEdit(in); !broken.isEmpty()) {
        std::printf("kinds sequence: the scrolled edit broke a rule: %s\n", qPrintable(broken));
        return 1;
    }
    std::printf("kinds sequence: the scrolled edit ok\n");
    if (const QString broken = DateEdits(in); !broken.isEmpty()) {
        std::printf("kinds sequence: the date edits broke a rule: %s\n", qPrintable(broken));
        return 1;
    }
    std::printf("kinds sequence: the date edits ok\n");
    if (const QString broken = PassingThrough(in); !broken.isEmpty()) {
        std::printf("kinds sequence: passing through cells broke a rule: %s\n", qPrintable(broken));
        return 1;
    }
    std::printf("kinds sequence: passing through cells ok\n");
    std::fflush(stdout);
    if (const QString broken = BlockPresses(in, screenshot); !broken.isEmpty()) {
        std::printf("kinds sequence: the presses on blocks broke a rule: %s\n", qPrintable(broken));
        return 1;
    }
    std::printf("kinds sequence: the presses on blocks ok\n");
    QString hiddenShot = screenshot;
    if (!hiddenShot.isEmpty()) hiddenShot.replace(QStringLiteral(".png"), QStringLiteral("-hidden-row.png"));
    if (const QString broken = HiddenRowPresses(in, hiddenShot); !broken.isEmpty()) {
        std::printf("kinds sequence: the presses on blocks with a hidden row broke a rule: %s\n",
                    qPrintable(broken));
        return 1;
    }
    std::printf("kinds sequence: the presses on blocks with a hidden row ok\n");
    QString baseRowShot = screenshot;
    if (!baseRowShot.isEmpty())
        baseRowShot.replace(QStringLiteral(".png"), QStringLiteral("-base-row-hidden.png"));
    if (const QString broken = BaseRowHiddenTyping(in, baseRowShot); !broken.isEmpty()) {
        std::printf("kinds sequence: typing into a block whose base row is hidden broke a rule: %s\n",
                    qPrintable(broken));
        return 1;
    }
    std::printf("kinds sequence: typing into a block whose base row is hidden ok\n");
    std::fflush(stdout);
    // Gestures on blocks while rows and columns hide and show (kindseq::TBlockGestures), 20 steps
    // each, from the seed.
    for (int i = 0; i < gestureSequences; ++i) {
        const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
        ui::TForm form(nullptr);
        kindseq::TKindsGrid* g = ShowGrid(form, in, true);
        kindseq::TBlockGestures gestures(*g, in, seed);
        const QString broken = gestures.Run(20);
        if (!broken.isEmpty()) {
            std::printf("kinds sequence: gestures on blocks, seed %u, broke a rule: %s\n", seed,
                        qPrintable(broken));
            return 1;
        }
        std::printf(
            "kinds sequence: gestures on blocks, seed %u ok (%d gestures, %d with the base out of view, %d "
            "on a block with a hidden row or column inside)\n",
            seed, gestures.Gestures(), gestures.GesturesAway(), gestures.GesturesHiddenInside());
        std::fflush(stdout);
        if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    }
    // The gestures' Ctrl+C leaves a whole block on the clipboard, which a random sequence's paste
    // would spread over cells it does not follow: the sequences begin with nothing to paste.
    if (gestureSequences > 0) ui::Clipboard().SetAsText(QString());
    std::fflush(stdout);
    int runs = 0, outOfView = 0, presses = 0, away = 0;
    for (int i = 0; i < sequences + blockSequences; ++i) {
        const bool blocks = i >= sequences;
        const std::uint32_t seed = first + static_cast<std::uint32_t>(blocks ? i - sequences : i);
        ui::TForm form(nullptr);
        kindseq::TKindsGrid* g = ShowGrid(form, in, blocks);
        kindseq::TSequence sequence(*g, in, seed);
        const QString broken = sequence.Run(steps);
        const char* over = blocks ? " over merged blocks" : "";
        if (!broken.isEmpty()) {
            std::printf("kinds sequence: seed %u%s broke a rule: %s\n", seed, over, qPrintable(broken));
            return 1;
        }
        std::printf(
            "kinds sequence: seed %u%s ok (%d edits, %d typed runs compared, %d typed while out of view, "
            "%d presses on blocks, %d with the base out of view)\n",
            seed, over, g->Started, sequence.TypedRunsChecked(), sequence.RunsTypedOutOfView(),
            sequence.BlockPresses(), sequence.BlockPressesAway());
        runs += sequence.TypedRunsChecked();
        outOfView += sequence.RunsTypedOutOfView();
        presses += sequence.BlockPresses();
        away += sequence.BlockPressesAway();
        std::fflush(stdout);
        if (ui::ActiveForm() == &form) ui::ActivateForm(nullptr);
    }
    std::printf(
        "kinds sequence: %d typed runs compared (%d typed while out of view), %d presses on blocks (%d with "
        "the base out of view)\n",
        runs, outOfView, presses, away);
    // The sequences must reach typed runs, or they checked little: at least one run every twenty steps;
    // and those over blocks a press on a block whose base was out of view.
    if (runs * 20 < (sequences + blockSequences) * steps) {
        std::printf("kinds sequence: too few typed runs compared\n");
        return 1;
    }
    if (blockSequences > 0 && away == 0) {
        std::printf("kinds sequence: too few presses on blocks whose base was out of view (%d of %d)\n", away,
                    presses);
        return 1;
    }
    std::printf("kinds sequence: ok\n");
    return 0;
}
