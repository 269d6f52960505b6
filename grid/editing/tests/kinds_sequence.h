#pragma once
// One grid with a column per editor kind and more rows than fit (a vertical scroll bar), driven by
// random sequences of real input (typed text, Enter, Tab, Shift+Tab, Esc, F2, arrows, clicks on
// other cells in view and on editor buttons, clicks on the scroll bar's arrows, wheel notches) and
// checked after every step:
// - every cell holds a value its column's editor accepts (a number in the spin's range, an item of
//   the list, digits for the numeric kinds);
// - what is typed into an editor opened by typing (with Delete, Backspace and Left in a text
//   editor) reaches the cell whole and in order when the edit ends with Enter, Tab, Shift+Tab, a
//   click on another cell or a scroll that closes it, also when a scroll took the cell out of view
//   in between, and Esc gives the cell its old text; a date run is compared when it typed the day
//   only, a list run when it typed one letter (the item that letter starts);
// - what is typed into an open edit stays in that edit: it neither ends nor opens another;
// - OnEditCellDone follows every edit that started: as many as started once no editor is open, one
//   fewer while one is;
// - a step that types nothing and changes no value (Enter, Tab, Esc, F2, arrows, clicks on cells,
//   scrolls, Ctrl+C) changes no cell's text, except that it may store the open edit's changed
//   value; an edit that was only opened and left writes nothing (but a list editor opened on a
//   cell holding no item chooses the first item for it, which its end writes);
// - with the grid's clipboard keys, Ctrl+X on a closed cell empties it and Ctrl+V pastes what was
//   cut or copied into the current cell (an empty cell's text pastes nothing);
// - with an undo store (Ctrl+Z and Ctrl+Y bound), undoing everything at the end gives every cell
//   its starting text and redoing everything gives back the end.
// Typed runs are followed however their edit was opened (typing, F2, Enter, a click); the check
// box column takes Spaces and clicks, which work its boxes and open no editor.
// The same model runs offscreen with Qt events (the tests) and on an X server with xdotool (the
// Xvfb probe); a driver supplies the input.
#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/editing/combo_editors.h"
#include "grid/editing/edit_link.h"
#include "grid/editing/editor_controls.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/edit.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "undo_keys.h"

#include "../../core/tests/merged_blocks_check.h"

namespace kindseq {

// The input a user sends, as the driver delivers it.
class TInputDriver {
public:
    virtual ~TInputDriver() = default;
    // One key pressed and released (qtKey a Qt::Key value; text the character it types, if any).
    virtual void Key(int qtKey, bool shift, const QString& text) = 0;
    // Characters typed one after the other as fast as the window system takes them.
    virtual void Type(const QString& text) = 0;
    // Ctrl+V.
    virtual void Paste() = 0;
    // Ctrl with a lower-case letter ('x', 'c', 'v', 'z', 'y').
    virtual void CtrlKey(char letter) = 0;
    virtual void Click(ui::TControl* over, int x, int y) = 0;
    // Two clicks at one point, quick enough to make a double click.
    virtual void DoubleClick(ui::TControl* over, int x, int y) = 0;
    // One wheel notch (delta +120 away from the user, -120 towards).
    virtual void Wheel(ui::TControl* over, int x, int y, int delta) = 0;
    // Lets what the input started run to its end (posted messages, timers of the input).
    virtual void Settle() = 0;
};

// The grid: counts the edits the gate starts.
class TKindsGrid : public grid::ZOzeVuzuroVize {
public:
    using grid::ZOzeVuzuroVize::ZOzeVuzuroVize;
    bool CanEditShow() override {
        const bool before = EditMode;
        const bool result = grid::ZOzeVuzuroVize::CanEditShow();
        if (!before && EditMode) ++Started;
        return result;
    }
    int Started = 0;
    int Done = 0;
};

// The application's own editor for the custom column (and the editing probe's): a plain edit
// whose text is the cell's.
class TTextLink : public grid::TEditLink {
public:
    using grid::TEditLink::TEditLink;
    ui::TWinControl* GetEditControl() override { return FEdit; }
    void CreateEditor(ui::TWinControl* parent) override {
        if (!FEdit) {
            FEdit = new ui::TEdit(this);
            FEdit->OnKeyDown = [this](ui::TControl* sender, std::uint16_t& key, ui::TShiftState shift) {
                EditKeyDown(sender, key, shift);
            };
            FEdit->OnExit = [this](ui::TControl* sender) { EditExit(sender); };
        }
        FEdit->SetParent(parent);
    }
    QString GetEditorValue() override { return FEdit ? FEdit->Text() : QString(); }
    void SetEditorValue(const QString& s) override {
        if (FEdit) FEdit->SetText(s);
    }
    ui::TEdit* Edit() const { return FEdit; }

private:
    ui::TEdit* FEdit = nullptr;
};

// The columns, one a kind; column 0 is fixed.
struct TColumn {
    grid::TEditorType Kind;
    QString Start;          // the cell texts the rows begin with
    QString Alphabet;       // characters the kind takes as typed
    bool CheckBox = false;  // every cell holds a check box (a control cell: no editor opens)
};

inline const std::vector<TColumn>& Columns() {
    static const std::vector<TColumn> columns = {
        {grid::edNormal, QStringLiteral("text"), QStringLiteral("abcxyz019")},
        {grid::edNumeric, QStringLiteral("12"), QStringLiteral("0123456789")},
        {grid::edSpinEdit, QStringLiteral("42"), QStringLiteral("0123456789")},
        // A typed letter chooses the item it starts ("z" none).
        {grid::edComboList, QStringLiteral("beta"), QStringLiteral("abgz")},
        {grid::edComboEdit, QStringLiteral("free"), QStringLiteral("abcxyz019")},
        {grid::edNumericEditBtn, QStringLiteral("7"), QStringLiteral("0123456789")},
        {grid::edCustom, QStringLiteral("link"), QStringLiteral("abcxyz019")},
        {grid::edDateEdit, QStringLiteral("03/04/2021"), QStringLiteral("0123456789")},
        {grid::edCalculatorDropDown, QStringLiteral("3"), QStringLiteral("0123456789")},
        {grid::edMemoDropDown, QStringLiteral("memo"), QStringLiteral("abcxyz019")},
        // Typing a Space works the box, as a click does.
        {grid::edNormal, QString(), QStringLiteral(" "), true},
    };
    return columns;
}

inline const QStringList& ComboItems() {
    static const QStringList items = {QStringLiteral("alpha"), QStringLiteral("beta"),
                                      QStringLiteral("gamma")};
    return items;
}

constexpr int kRows = 12;
// Rows wholly in view: the rest is reached through the vertical scroll bar.
constexpr int kShownRows = 5;
constexpr int kSpinMax = 1000;

// The merged blocks of a grid made with blocks: every kind's column is the base column of one,
// so a press on a block reaches each kind's editor. Odd columns begin blocks of 2 x 3 cells in rows
// 2 to 4, even ones in rows 7 to 9 (the memo's block covers check boxes), and the check box column
// a block of 1 x 2 in rows 5 and 6; the fixed column and row are beside them.
struct TBlock {
    int Col, Row, Cols, Rows;
};
inline const std::vector<TBlock>& MergedBlocks() {
    static const std::vector<TBlock> blocks = [] {
        std::vector<TBlock> all;
        const int kinds = static_cast<int>(Columns().size());
        for (int c = 1; c < kinds; ++c) all.push_back({c, c % 2 ? 2 : 7, 2, 3});
        all.push_back({kinds, 5, 1, 2});
        return all;
    }();
    return blocks;
}
// Kind columns wholly in view in a grid with blocks: the rest is reached through the horizontal
// scroll bar.
constexpr int kShownColsMerged = 3;

// Links an undo store to the grid, with Ctrl+Z and Ctrl+Y bound to its undo and redo.
using editingtest::LinkStore;

// Makes the grid on the form: a column per kind, goEditing, goTabs and the clipboard keys on; with
// a store, the store linked and Ctrl+Z and Ctrl+Y bound to its undo and redo. With blocks, the
// merged blocks above and room for a few kind columns only.
inline TKindsGrid* MakeKindsGrid(ui::TForm* form, int left, int top, grid::TZvGridUndoRedo* store = nullptr,
                                 bool blocks = false) {
    auto* g = new TKindsGrid(form);
    g->SetParent(form);
    const int cols = static_cast<int>(Columns().size()) + 1;
    g->SetDefaultColWidth(50);
    g->SetDefaultRowHeight(22);
    g->SetColCount(cols);
    g->SetRowCount(kRows + 1);
    // Room for every column beside the vertical scroll bar, and for kShownRows rows and part of
    // the next one.
    g->SetBounds(left, top, (blocks ? kShownColsMerged + 1 : cols) * 51 + 24, (kShownRows + 1) * 23 + 14);
    g->SetOptions(g->Options() | ui::goEditing | ui::goTabs);
    for (int c = 1; c < cols; ++c)
        for (int r = 1; r <= kRows; ++r) {
            g->SetCells(c, r, Columns()[c - 1].Start);
            if (Columns()[c - 1].CheckBox) g->AddCheckBox(c, r, r % 2 == 0, false);
        }
    g->Navigation().AllowClipboardShortCuts = true;
    if (store) LinkStore(*g, *store);
    g->SpinEdit()->MinValue = 0;
    g->SpinEdit()->MaxValue = kSpinMax;
    g->SetEditLink(new TTextLink(form));
    g->OnGetEditorType = [](ui::TComponent*, int col, int, grid::TEditorType& kind) {
        if (col >= 1 && col <= static_cast<int>(Columns().size())) kind = Columns()[col - 1].Kind;
    };
    g->OnGetEditorProp = [g](ui::TComponent*, int col, int, ui::TComponent*) {
        if (col < 1 || col > static_cast<int>(Columns().size())) return;
        const grid::TEditorType kind = Columns()[col - 1].Kind;
        if (kind != grid::edComboList && kind != grid::edComboEdit) return;
        g->ClearComboString();
        for (const QString& item : ComboItems()) g->AddComboString(item);
    };
    g->OnEditCellDone = [g](ui::TComponent*, int, int) { ++g->Done; };
    if (blocks)
        for (const TBlock& b : MergedBlocks()) g->MergeCells(b.Col, b.Row, b.Cols, b.Rows);
    return g;
}

// A client point on an arrow of the grid's vertical scroll bar.
inline ui::TPoint ScrollArrow(TKindsGrid& g, bool down) {
    const ui::TRect bar = g.WindowScrollBars().BarRect(ui::SB_VERT);
    return {(bar.Left + bar.Right) / 2, down ? bar.Bottom - 4 : bar.Top + 4};
}

// A client point on an arrow of the grid's horizontal scroll bar.
inline ui::TPoint HorzScrollArrow(TKindsGrid& g, bool right) {
    const ui::TRect bar = g.WindowScrollBars().BarRect(ui::SB_HORZ);
    return {right ? bar.Right - 4 : bar.Left + 4, (bar.Top + bar.Bottom) / 2};
}

// Scrolls with the scroll bars' arrows (one click a column or a row) until `left` is the first
// kind column shown and `top` the first row, as far as the bars go.
inline void ScrollByArrows(TKindsGrid& g, TInputDriver& in, int left, int top) {
    const auto scroll = [&](int target, const auto& position, const auto& arrow) {
        for (int i = 0; i < 12 && position() != target; ++i) {
            const int before = position();
            const ui::TPoint at = arrow(target > before);
            in.Click(&g, at.X, at.Y);
            in.Settle();
            if (position() == before) break;
        }
    };
    scroll(
        left, [&] { return g.LeftCol(); }, [&](bool right) { return HorzScrollArrow(g, right); });
    scroll(
        top, [&] { return g.TopRow(); }, [&](bool down) { return ScrollArrow(g, down); });
}

// The part of a cell that shows in the grid's scrolled area (its own rectangle, not its merged
// block's); nothing of it shows when the rectangle is empty.
inline ui::TRect ShownPart(TKindsGrid& g, int col, int row) {
    ui::TRect r = g.CalcCellRect(col, row);
    r.Left = std::max(r.Left, g.FixedColsWidth());
    r.Top = std::max(r.Top, g.FixedRowsHeight());
    r.Right = std::min(r.Right, g.ClientWidth());
    r.Bottom = std::min(r.Bottom, g.ClientHeight());
    return r;
}

// Whether the grid's current cell lies among the cells it shows.
inline bool CurrentInView(const TKindsGrid& g) {
    return g.Col() >= g.LeftCol() && g.Col() < g.LeftCol() + g.VisibleColCount() && g.Row() >= g.TopRow() &&
           g.Row() < g.TopRow() + g.VisibleRowCount();
}

// Whether a column's editor accepts a cell value.
inline bool Accepts(grid::TEditorType kind, const QString& v) {
    static const QRegularExpression numeric(QStringLiteral("^-?[0-9]*$"));
    switch (kind) {
        case grid::edNumeric:
        case grid::edNumericEditBtn: return numeric.match(v).hasMatch();
        case grid::edSpinEdit: {
            bool ok = false;
            const int n = v.toInt(&ok);
            return ok && n >= 0 && n <= kSpinMax;
        }
        case grid::edComboList: return ComboItems().contains(v);
        case grid::edDateEdit: {
            // A date the picker wrote, or nothing (unchecked).
            rtl::TDateTime d = 0;
            return v.isEmpty() || rtl::TryStrToDate(v.toStdString(), d, ui::AppFormatSettings());
        }
        case grid::edCalculatorDropDown: {
            bool ok = false;
            v.toDouble(&ok);
            return v.isEmpty() || ok;
        }
        default: return true;
    }
}

// The cell text a run typed into an editor opened by its first character gives when the edit ends
// storing it; known is false where the harness cannot tell (a date run that leaves the day field).
// A text edit opened by F2 keeps its text with the caret after it: what is typed is appended.
inline QString Committed(grid::TEditorType kind, const QString& before, const QString& typed, bool& known,
                         bool appended = false) {
    known = true;
    if (appended) return before + typed;
    switch (kind) {
        case grid::edSpinEdit: {
            // Only digits are typed: at most the limit, leading zeros gone.
            bool ok = false;
            const qulonglong n = typed.toULongLong(&ok);
            return QString::number(ok ? std::min<qulonglong>(n, kSpinMax) : kSpinMax);
        }
        // The memo keeps its text and puts the caret before it as it opens: what is typed goes in
        // front.
        case grid::edMemoDropDown: return typed + before;
        case grid::edComboList: {
            // Each letter chooses the item it starts, one letter repeated the same item; letters
            // that differ may be read as one prefix or as new ones (a pause between them).
            known = typed.count(typed[0]) == typed.size();
            for (const QString& item : ComboItems())
                if (item.startsWith(typed[0])) return item;
            // A cell holding no item (the grid's paste or cut wrote it) opens on the first item,
            // chosen for it (AutoComboSelect), which the edit's end writes.
            return ComboItems().contains(before) ? before : ComboItems().first();
        }
        case grid::edDateEdit: {
            // The picker opens on the day ("dd/mm/yyyy"): one digit, or two that make a day of
            // the month, are the day; more move on to the month.
            static const QRegularExpression date(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4})$"));
            const QRegularExpressionMatch m = date.match(before);
            const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), 1);
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
            const int day = typed.toInt();
            known = m.hasMatch() && d.isValid() && digits.match(typed).hasMatch() && day >= 1 &&
                    day <= d.daysInMonth();
            return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')) + before.mid(2);
        }
        default: return typed;
    }
}

class TSequence {
public:
    TSequence(TKindsGrid& grid, TInputDriver& input, std::uint32_t seed,
              grid::TZvGridUndoRedo* store = nullptr)
        : g(grid), in(input), rng(seed), FStore(store), FStart(Texts()) {}

    // The typed runs whose cell was compared when their edit ended, and those of them that were
    // typed into while their cell was scrolled out of view.
    int TypedRunsChecked() const { return FRunsChecked; }
    int RunsTypedOutOfView() const { return FRunsOutOfView; }
    // The presses on merged blocks (a grid with blocks), and those of them whose block's base
    // cell was out of view.
    int BlockPresses() const { return FBlockPresses; }
    int BlockPressesAway() const { return FBlockPressesAway; }

    // A press on block b once the scroll bars' arrows have scrolled the grid towards `left` as its
    // first kind column shown and `top` as its first row, on a cell of the block that shows (the
    // pick among them), then `typed` and Enter (a Space on the check boxes: no Enter). The press
    // makes the base cell current and shows it whole; the typed text reaches the base cell and no
    // other cell changes (the press and the Space work the base's box and no other). Answers what
    // was done; a broken rule goes to `broken`.
    QString PressBlockAt(const TBlock& b, int left, int top, int pick, const QString& typed,
                         QString& broken) {
        ScrollByArrows(g, in, left, top);
        QString what = QStringLiteral("press the block at %1,%2 scrolled to %3,%4")
                           .arg(b.Col)
                           .arg(b.Row)
                           .arg(g.LeftCol())
                           .arg(g.TopRow());
        std::vector<ui::TPoint> shown;
        for (int c = b.Col; c < b.Col + b.Cols; ++c)
            for (int r = b.Row; r < b.Row + b.Rows; ++r)
                if (!ShownPart(g, c, r).IsEmpty()) shown.push_back({c, r});
        if (shown.empty()) return what + QStringLiteral(": none of it shows");
        const ui::TPoint cell = shown[static_cast<std::size_t>(pick) % shown.size()];
        const ui::TRect part = ShownPart(g, cell.X, cell.Y);
        const bool away = b.Col < g.LeftCol() || b.Row < g.TopRow();
        const QStringList before = Texts();
        const std::vector<bool> boxesBefore = Boxes();
        in.Click(&g, (part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2);
        in.Settle();
        what += QStringLiteral(" on %1,%2").arg(cell.X).arg(cell.Y);
        ++FBlockPresses;
        if (away) ++FBlockPressesAway;
        const bool inView = CurrentInView(g);
        if (g.Col() != b.Col || g.Row() != b.Row || !inView) {
            broken = QStringLiteral("the press on cell %1,%2 of the block at %3,%4 left cell %5,%6 current%7")
                         .arg(cell.X)
                         .arg(cell.Y)
                         .arg(b.Col)
                         .arg(b.Row)
                         .arg(g.Col())
                         .arg(g.Row())
                         .arg(inView ? QString() : QStringLiteral(", out of view"));
            return what;
        }
        const std::vector<bool> boxesPressed = Boxes();
        const bool box = Columns()[b.Col - 1].CheckBox;
        in.Type(typed);
        if (!box) in.Key(Qt::Key_Return, false, QStringLiteral("\r"));
        in.Settle();
        // Enter may open the editor on the cell again: it is left as it opened.
        if (g.EditMode) {
            in.Key(Qt::Key_Escape, false, QString(QChar(27)));
            in.Settle();
        }
        what += QStringLiteral(", type \"%1\"%2").arg(typed, box ? QString() : QStringLiteral(", Enter"));
        const QStringList after = Texts();
        const int at = (b.Col - 1) * kRows + b.Row - 1;
        for (int i = 0; i < after.size(); ++i)
            if (i != at && after[i] != before[i]) {
                broken = QStringLiteral(
                             "typing after the press on the block at %1,%2 changed cell %3 from "
                             "\"%4\" to \"%5\"")
                             .arg(b.Col)
                             .arg(b.Row)
                             .arg(CellName(i), before[i], after[i]);
                return what;
            }
        const std::vector<bool> boxes = Boxes();
        for (int r = 1; r <= kRows; ++r) {
            const std::size_t i = static_cast<std::size_t>(r - 1);
            const bool expected = box && r == b.Row ? !boxesPressed[i] : boxesBefore[i];
            if (boxes[i] != expected) {
                broken = QStringLiteral("after the press on the block at %1,%2 the check box of row %3 is %4")
                             .arg(b.Col)
                             .arg(b.Row)
                             .arg(r)
                             .arg(boxes[i] ? QStringLiteral("checked") : QStringLiteral("unchecked"));
                return what;
            }
        }
        if (box) return what;
        bool known = true;
        const grid::TEditorType kind = KindOf(b.Col);
        const QString expected = Committed(kind, before[at], typed, known);
        const bool same = kind == grid::edCalculatorDropDown ? after[at].toDouble() == expected.toDouble()
                                                             : after[at] == expected;
        if (known && !same)
            broken = QStringLiteral(
                         "typing \"%1\" after the press on the block at %2,%3 stored \"%4\", not "
                         "\"%5\"")
                         .arg(typed)
                         .arg(b.Col)
                         .arg(b.Row)
                         .arg(after[at], expected);
        return what;
    }

    // Runs steps; answers the first broken rule with the steps that led to it, empty when none.
    QString Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            const QString step = Step();
            log << step;
            const QString broken = Check(step);
            if (!broken.isEmpty())
                return QStringLiteral("step %1 (%2): %3\nsteps: %4")
                    .arg(i)
                    .arg(step, broken, log.join(QStringLiteral(", ")));
        }
        if (const QString broken = UndoAndRedoEverything(); !broken.isEmpty())
            return QStringLiteral("after the steps: %1\nsteps: %2")
                .arg(broken, log.join(QStringLiteral(", ")));
        return {};
    }

private:
    static int ColumnCount() { return static_cast<int>(Columns().size()); }
    // Every data cell's text, column by column.
    QStringList Texts() const {
        QStringList t;
        for (int c = 1; c <= ColumnCount(); ++c)
            for (int r = 1; r <= kRows; ++r) t << g.Cells(c, r);
        return t;
    }
    static QString CellName(int index) {
        return QStringLiteral("%1,%2").arg(index / kRows + 1).arg(index % kRows + 1);
    }
    // The first cell whose text differs, as "cell c,r holds "x", not "y"", empty when none.
    static QString FirstDifference(const QStringList& now, const QStringList& expected) {
        for (int i = 0; i < now.size(); ++i)
            if (now[i] != expected[i])
                return QStringLiteral("cell %1 holds \"%2\", not \"%3\"")
                    .arg(CellName(i), now[i], expected[i]);
        return {};
    }
    // With a store: the open edit ended by Esc, everything undone gives every cell its starting
    // text, and as many redos the texts before the undo.
    QString UndoAndRedoEverything() {
        if (!FStore) return {};
        if (g.EditMode) {
            in.Key(Qt::Key_Escape, false, QString(QChar(27)));
            in.Settle();
        }
        const QStringList end = Texts();
        int undone = 0;
        for (; FStore->CanUndo(); ++undone) FStore->Undo();
        if (const QString d = FirstDifference(Texts(), FStart); !d.isEmpty())
            return QStringLiteral("undoing everything: ") + d;
        // Steps the sequence left undone stay undone.
        for (int i = 0; i < undone; ++i) FStore->Redo();
        if (const QString d = FirstDifference(Texts(), end); !d.isEmpty())
            return QStringLiteral("redoing everything: ") + d;
        return {};
    }

    // What a step does to an open edit: nothing known, ends it storing what was typed, ends it
    // giving the cell its old text, or scrolls (a text edit goes on, hidden when its cell left the
    // view; any other edit ends storing what was typed).
    enum TEnd { eNone, eStore, eCancel, eScroll };
    // A key that edits a text editor's text (Left moves the caret).
    enum TKeyEdit { kNoKeyEdit, kDelete, kBackspace, kLeft, kPaste };

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    int CurrentColumn() const { return g.Col(); }
    grid::TEditorType KindOf(int col) const {
        return col >= 1 && col <= static_cast<int>(Columns().size()) ? Columns()[col - 1].Kind : grid::edNone;
    }
    // The list editor opened on a cell holding no item (the grid's paste or cut wrote it): it
    // chooses the first item for the cell (AutoComboSelect), a change the edit's end writes.
    bool ChoosesAnItem() const {
        return g.EditMode && KindOf(g.Col()) == grid::edComboList && g.Navigation().AutoComboSelect &&
               !ComboItems().contains(g.Cells(g.Col(), g.Row()));
    }
    ui::TWinControl* OpenControl() const {
        if (!g.EditMode) return nullptr;
        if (g.EditCtrl && g.EditCtrl->Visible()) return g.EditCtrl;
        if (g.InplaceEditor() && g.InplaceEditor()->Visible()) return g.InplaceEditor();
        return nullptr;
    }

    // Mostly the column's own characters, so that most runs can be followed to the cell; the
    // date mostly a day and the list mostly one letter, whose outcome the harness knows.
    QString RandomText(int col) {
        const QString& own = Columns()[col - 1].Alphabet;
        const bool foreign = Pick(8) == 0 || own.isEmpty();
        const QString alphabet = foreign ? QStringLiteral("abq-5") : own;
        FForeign = foreign;
        const grid::TEditorType kind = KindOf(col);
        int n = 1 + Pick(6);
        if (!foreign && kind == grid::edDateEdit && Pick(4) != 0) {
            // One digit, or two from 1 to 29.
            return Pick(2) ? QString::number(1 + Pick(9)) : QString::number(10 + Pick(20));
        }
        if (!foreign && kind == grid::edComboList && Pick(4) != 0) return QString(own[Pick(own.size())]);
        QString s;
        for (int i = 0; i < n; ++i) s += alphabet[Pick(static_cast<int>(alphabet.size()))];
        return s;
    }

    // What Ctrl+V pastes: digits, which every text column takes.
    static QString PastedText() { return QStringLiteral("42"); }

    // The text editor is open while a scroll took its cell out of view.
    bool EditOutOfView() const {
        return g.EditMode && !g.FSpecialEditor && g.InplaceEditor() && !g.InplaceEditor()->Visible();
    }

    // One random input; answers what it was.
    QString Step() {
        const bool open = g.EditMode;
        const int col = CurrentColumn();
        FEnd = eNone;
        FTyped.clear();
        FForeign = false;
        FStartedBefore = g.Started;
        FDoneBefore = g.Done;
        FColBefore = col;
        FRowBefore = g.Row();
        FBaseBefore = g.BaseCell(col, g.Row());
        FCellBefore = g.Cells(col, g.Row());
        FOutOfViewBefore = EditOutOfView();
        FTextsBefore = Texts();
        FOpenBefore = g.EditMode;
        FQuiet = false;
        FByF2 = false;
        FClipStep = cNone;
        QString what;
        // A followed edit is typed into and scrolled more often than chance would: the runs it
        // checks are what the sequences are for.
        int choice = Pick(22);
        const bool textEdit = FSession.Tracked && g.EditMode && !g.FSpecialEditor;
        if (FSession.Tracked && g.EditMode && Pick(2) == 0) {
            const int c = Pick(4);
            choice = c == 0 ? 15 : c == 1 && textEdit ? -1 : 0;
        }
        // The caret moved back in a text edit: scroll its cell away, then edit there.
        if (textEdit && FSession.Caret < FSession.Typed.size() && Pick(2))
            choice = FOutOfViewBefore ? -1 : 15;
        if (!g.EditMode && Pick(3) == 0) choice = 0;
        if (FBlocks && !g.EditMode && Pick(5) == 0) choice = kPressBlock;
        // The grid's cut, copy and paste on a block take the whole block (and a paste fills it),
        // which the rules here do not follow cell by cell: Esc instead.
        if (FBlocks && choice >= 18 && choice <= 20 && !g.EditMode && g.IsMergedCell(col, g.Row()))
            choice = 8;
        FKeyEdit = kNoKeyEdit;
        switch (choice) {
            case -1: {
                // A key that edits the text editor's text: Left (only in view: out of view the
                // grid takes the cursor keys), Delete, Backspace or Ctrl+V.
                const bool inView = g.InplaceEditor() && g.InplaceEditor()->Visible();
                int k = Pick(4) == 0 ? 3 : Pick(2);
                if (inView && FSession.Caret > 0 && Pick(2)) k = 2;
                if (!inView && FSession.Caret < FSession.Typed.size() && Pick(2)) k = 0;
                static const int keys[] = {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Left};
                static const char* names[] = {"Delete", "Backspace", "Left", "Ctrl+V"};
                FKeyEdit = static_cast<TKeyEdit>(kDelete + k);
                if (FKeyEdit == kPaste) {
                    ui::Clipboard().SetAsText(PastedText());
                    in.Paste();
                } else {
                    in.Key(keys[k], false, k == 1 ? QString(QChar(8)) : QString());
                }
                what = QString::fromLatin1(names[k]);
                break;
            }
            case 0:
            case 1:
            case 2:
            case 3:
            case 4: {
                FTyped = RandomText(std::max(1, col));
                in.Type(FTyped);
                what = QStringLiteral("type \"%1\"").arg(FTyped);
                break;
            }
            case 5:
                in.Key(Qt::Key_Return, false, QStringLiteral("\r"));
                FEnd = eStore;
                FQuiet = true;
                what = QStringLiteral("Enter");
                break;
            case 6:
                in.Key(Qt::Key_Tab, false, QStringLiteral("\t"));
                FEnd = eStore;
                FQuiet = true;
                what = QStringLiteral("Tab");
                break;
            case 7:
                in.Key(Qt::Key_Backtab, true, QString());
                FEnd = eStore;
                FQuiet = true;
                what = QStringLiteral("Shift+Tab");
                break;
            case 8:
                in.Key(Qt::Key_Escape, false, QString(QChar(27)));
                FEnd = eCancel;
                FQuiet = true;
                what = QStringLiteral("Esc");
                break;
            case 9:
                in.Key(Qt::Key_F2, false, QString());
                FQuiet = true;
                FByF2 = true;
                what = QStringLiteral("F2");
                break;
            case 10: {
                // An arrow in an open control steps its value (the spin, the list, the date).
                FQuiet = !(g.EditMode && g.FSpecialEditor);
                static const int arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
                static const char* names[] = {"Left", "Right", "Up", "Down"};
                const int a = Pick(4);
                in.Key(arrows[a], false, QString());
                what = QString::fromLatin1(names[a]);
                break;
            }
            case 11:
            case 12: {
                // Another data cell in view.
                const int cols = static_cast<int>(Columns().size());
                // The text column (whose edit outlives a scroll) more often than the others.
                int c = Pick(4) == 0 ? 1 : 1 + Pick(cols), r = g.TopRow() + Pick(g.VisibleRowCount());
                if (c == g.Col() && r == g.Row()) c = c % cols + 1;
                // A grid with blocks shows a few of the kind columns: the pick among those.
                if (c < g.LeftCol() || c >= g.LeftCol() + g.VisibleColCount())
                    c = g.LeftCol() + (c - 1) % g.VisibleColCount();
                const ui::TRect rect = ShownPart(g, c, r);
                in.Click(&g, (rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
                FEnd = eStore;
                FQuiet = true;
                what = QStringLiteral("click %1,%2").arg(c).arg(r);
                break;
            }
            case 13:
            case 14: {
                // The open editor's button (its right edge: the drop button, the spin buttons, the
                // ellipsis), or the current cell's right edge when none is open.
                ui::TWinControl* control = OpenControl();
                if (control) {
                    const int y = Pick(2) ? control->Height() / 4 : control->Height() * 3 / 4;
                    in.Click(control, control->Width() - 4, y);
                    what = QStringLiteral("click the editor's button");
                } else {
                    // A merged block may reach past the edges.
                    const ui::TRect rect = g.CellRect(g.Col(), g.Row());
                    in.Click(&g, std::min(rect.Right, g.ClientWidth()) - 5,
                             (rect.Top + std::min(rect.Bottom, g.ClientHeight())) / 2);
                    FQuiet = true;
                    what = QStringLiteral("click the current cell's edge");
                }
                break;
            }
            case 15:
            case 16: {
                // Clicks on an arrow of the vertical scroll bar: the edited cell may leave the view.
                bool down = Pick(3) != 0;
                int clicks = 1 + Pick(6);
                if (FSession.Tracked && g.EditMode && !g.FSpecialEditor && Pick(2)) {
                    // Far enough that the followed text edit's cell leaves the view.
                    down = FSession.Row <= kRows - kShownRows;
                    clicks = kShownRows + 1;
                }
                const ui::TPoint arrow = ScrollArrow(g, down);
                for (int i = 0; i < clicks; ++i) {
                    in.Click(&g, arrow.X, arrow.Y);
                    in.Settle();
                }
                FEnd = eScroll;
                FQuiet = true;
                what = QStringLiteral("%1 clicks on the %2 arrow")
                           .arg(clicks)
                           .arg(down ? QLatin1String("down") : QLatin1String("up"));
                break;
            }
            case 18:
            case 19: {
                // Cut or copy: the grid's own on a closed cell, the editor's in an open edit.
                const bool cut = Pick(2) == 0;
                FClipStep = g.EditMode ? cEditor : cut ? cCut : cCopy;
                FQuiet = !cut;
                if (FClipStep == cCut || FClipStep == cCopy) FClip = g.Cells(FBaseBefore.X, FBaseBefore.Y);
                in.CtrlKey(cut ? 'x' : 'c');
                what = cut ? QStringLiteral("Ctrl+X") : QStringLiteral("Ctrl+C");
                break;
            }
            case 20:
                FClipStep = g.EditMode ? cEditor : cPaste;
                in.CtrlKey('v');
                what = QStringLiteral("Ctrl+V");
                break;
            case kPressBlock: what = PressBlock(); break;
            case 21:
                if (FStore && !g.EditMode) {
                    const bool undo = Pick(3) != 0;
                    in.CtrlKey(undo ? 'z' : 'y');
                    what = undo ? QStringLiteral("Ctrl+Z") : QStringLiteral("Ctrl+Y");
                    break;
                }
                [[fallthrough]];
            default: {
                const int delta = Pick(2) ? 120 : -120;
                ui::TWinControl* control = OpenControl();
                ui::TControl* over = control ? static_cast<ui::TControl*>(control) : &g;
                // Over the grid or a text editor the notch scrolls; over a control it may change
                // the control's value.
                if (!control || control == g.InplaceEditor()) {
                    FEnd = eScroll;
                    FQuiet = true;
                }
                in.Wheel(over, over->Width() / 2, std::min(over->Height() / 2, 10), delta);
                what =
                    QStringLiteral("wheel %1").arg(delta > 0 ? QStringLiteral("up") : QStringLiteral("down"));
                break;
            }
        }
        in.Settle();
        (void)open;
        return what;
    }

    static constexpr int kPressBlock = 30;

    // The check boxes' states, row by row.
    std::vector<bool> Boxes() {
        std::vector<bool> states;
        const int col = static_cast<int>(Columns().size());
        for (int r = 1; r <= kRows; ++r) {
            bool state = false;
            g.GetCheckBoxState(col, r, state);
            states.push_back(state);
        }
        return states;
    }

    // A text the kind of a block's base column takes whole, whose stored value Committed knows.
    QString BlockText(int col) {
        const QString& own = Columns()[col - 1].Alphabet;
        switch (KindOf(col)) {
            case grid::edDateEdit: return QString::number(1 + Pick(28));
            case grid::edComboList: return QString(own[Pick(static_cast<int>(own.size()))]);
            default: {
                QString s;
                for (int i = 1 + Pick(4); i > 0; --i) s += own[Pick(static_cast<int>(own.size()))];
                return s;
            }
        }
    }

    // A press on a random merged block whose base cell the scroll bars' arrows take out of view
    // (its column, its row or both, as far as the bars go), then a text its base's kind takes
    // (PressBlockAt). A broken rule goes to FBlockBroken.
    QString PressBlock() {
        const std::vector<TBlock>& blocks = MergedBlocks();
        const TBlock& b = blocks[static_cast<std::size_t>(Pick(static_cast<int>(blocks.size())))];
        const bool awayCol = b.Cols > 1 && Pick(3) != 0;
        const bool awayRow = b.Rows > 1 && (!awayCol || Pick(2) == 0);
        const int left = awayCol ? b.Col + 1 + Pick(b.Cols - 1) : std::max(1, b.Col - Pick(3));
        const int top = awayRow ? b.Row + 1 + Pick(b.Rows - 1) : std::max(1, b.Row - Pick(3));
        const int pick = Pick(b.Cols * b.Rows);
        const QString typed = Columns()[b.Col - 1].CheckBox ? QStringLiteral(" ") : BlockText(b.Col);
        return PressBlockAt(b, left, top, pick, typed, FBlockBroken);
    }

    QString Check(const QString&) {
        if (!FBlockBroken.isEmpty()) return FBlockBroken;
        // The grid's cut and paste write any text into the current cell (a block's base cell when
        // the current cell is one the block covers).
        if (FClipStep == cCut || FClipStep == cPaste)
            FPastedInto.insert(FBaseBefore.X * 1000 + FBaseBefore.Y);
        // Every cell holds what its column's editor accepts.
        for (int c = 1; c <= static_cast<int>(Columns().size()); ++c)
            for (int r = 1; r <= kRows; ++r) {
                // The open editor's cell follows its text as it is typed (the text and spin
                // editors): stored is what it holds once the edit ends.
                if (g.EditMode && c == g.Col() && r == g.Row()) continue;
                // The grid's own cut and paste write any text (the clipboard's, or none).
                if (FPastedInto.contains(c * 1000 + r)) continue;
                const QString v = g.Cells(c, r);
                if (!Accepts(Columns()[c - 1].Kind, v))
                    return QStringLiteral("cell %1,%2 of kind %3 holds \"%4\"")
                        .arg(c)
                        .arg(r)
                        .arg(Columns()[c - 1].Kind)
                        .arg(v);
            }
        // A step that typed nothing and changed no value changes no text but the open edit's, and
        // that one only when the edit changed its value.
        const QStringList texts = Texts();
        if (FQuiet)
            for (int i = 0; i < texts.size(); ++i) {
                if (texts[i] == FTextsBefore[i]) continue;
                const bool openEdit =
                    FOpenBefore && FDirty && i / kRows + 1 == FColBefore && i % kRows + 1 == FRowBefore;
                if (!openEdit)
                    return QStringLiteral("a step that typed nothing changed cell %1 from \"%2\" to \"%3\"")
                        .arg(CellName(i), FTextsBefore[i], texts[i]);
            }
        // The grid's cut empties the cell, its copy keeps it (both take its text); its paste
        // writes what was cut or copied into the current cell.
        const int here = (FBaseBefore.X - 1) * kRows + FBaseBefore.Y - 1;
        if (FClipStep == cCut && !texts[here].isEmpty())
            return QStringLiteral("Ctrl+X left cell %1 holding \"%2\"").arg(CellName(here), texts[here]);
        // Pasted onto a check box, the text sets the box; an empty text pastes nothing.
        const QString pasted = FClip.isEmpty() ? FTextsBefore[here] : FClip;
        if (FClipStep == cPaste && FClipKnown && !Columns()[FBaseBefore.X - 1].CheckBox &&
            texts[here] != pasted)
            return QStringLiteral("Ctrl+V wrote \"%1\" into cell %2, not \"%3\"")
                .arg(texts[here], CellName(here), pasted);
        // A check box cell's copy holds its box's state, not its text.
        if (FClipStep == cCut || FClipStep == cCopy) FClipKnown = !Columns()[FBaseBefore.X - 1].CheckBox;
        // What the editor cuts or copies is its selection, which the harness does not follow; a
        // paste step of the typed runs puts its own text on the clipboard.
        if (FClipStep == cEditor || FKeyEdit == kPaste) FClipKnown = false;

        // Every edit started is told done once it ended.
        const int expectedDone = g.Started - (g.EditMode ? 1 : 0);
        if (g.Done != expectedDone)
            return QStringLiteral("%1 edits started, %2 told done, an editor %3 open")
                .arg(g.Started)
                .arg(g.Done)
                .arg(g.EditMode ? QString() : QStringLiteral("not "));

        // The typed run followed.
        const bool startedNow = g.Started > FStartedBefore;
        if (FSession.Tracked && FSession.Open) {
            const bool sameEdit =
                !startedNow && g.EditMode && g.Col() == FSession.Col && g.Row() == FSession.Row;
            // What is typed into an open edit stays in it, also while its cell is out of view.
            if (FEnd == eNone && !FTyped.isEmpty() && !sameEdit)
                return QStringLiteral("typed into the edit of cell %1,%2, which %3")
                    .arg(FSession.Col)
                    .arg(FSession.Row)
                    .arg(startedNow ? QStringLiteral("another edit replaced")
                                    : QStringLiteral("ended or moved"));
            if (FEnd == eNone && FKeyEdit != kNoKeyEdit && !sameEdit)
                return QStringLiteral("a key that edits the text ended the edit of cell %1,%2")
                    .arg(FSession.Col)
                    .arg(FSession.Row);
            const bool stillSame =
                sameEdit &&
                ((FEnd == eNone && ((!FTyped.isEmpty() && !FForeign) || FKeyEdit != kNoKeyEdit)) ||
                 FEnd == eScroll);
            // The caret keys move inside the typed run only: after a text the edit kept they are not
            // followed.
            // A paste over the whole text an edit opened with (selected) keeps the pasted part
            // selected, so what is typed next replaces it: not followed either.
            if (stillSame &&
                ((FSession.Appended && FKeyEdit != kNoKeyEdit) || (FKeyEdit == kPaste && !FSession.Edited))) {
                FSession = {};
            } else if (stillSame) {
                QString& t = FSession.Typed;
                if (!FTyped.isEmpty() || FKeyEdit != kNoKeyEdit) FSession.Edited = true;
                int& caret = FSession.Caret;
                if (!FTyped.isEmpty()) {
                    t.insert(caret, FTyped);
                    caret += static_cast<int>(FTyped.size());
                } else if (FKeyEdit == kDelete && caret < t.size()) {
                    t.remove(caret, 1);
                } else if (FKeyEdit == kBackspace && caret > 0) {
                    t.remove(--caret, 1);
                } else if (FKeyEdit == kLeft) {
                    --caret;
                } else if (FKeyEdit == kPaste) {
                    t.insert(caret, PastedText());
                    caret += static_cast<int>(PastedText().size());
                }
                if (FEnd == eNone && FOutOfViewBefore) FSession.OutOfView = true;
            } else if (FEnd != eNone && (!startedNow || g.Started == FStartedBefore + 1) &&
                       (FColBefore == FSession.Col && FRowBefore == FSession.Row)) {
                // The step ended the tracked edit (a click or Tab may open the next cell's).
                const bool ended = !g.EditMode || startedNow;
                if (ended) {
                    const QString now = g.Cells(FSession.Col, FSession.Row);
                    bool known = true;
                    const QString expected = FEnd == eCancel                       ? FSession.Before
                                             : !FSession.Edited && FSession.Chosen ? ComboItems().first()
                                             : !FSession.Edited
                                                 ? FSession.Before
                                                 : Committed(KindOf(FSession.Col), FSession.Before,
                                                             FSession.Typed, known, FSession.Appended);
                    // The calculator writes its number in its own format ("12.00").
                    const bool same = KindOf(FSession.Col) == grid::edCalculatorDropDown
                                          ? now.toDouble() == expected.toDouble()
                                          : now == expected;
                    const bool outOfView = FSession.OutOfView;
                    FSession = {};
                    if (known) {
                        ++FRunsChecked;
                        if (outOfView) ++FRunsOutOfView;
                        if (!same)
                            return QStringLiteral("cell %1,%2 holds \"%3\", not \"%4\"")
                                .arg(FColBefore)
                                .arg(FRowBefore)
                                .arg(now, expected);
                    }
                } else {
                    FSession = {};
                }
            } else {
                FSession = {};
            }
        }
        if (startedNow) {
            FSession = {};
            FSession.Open = true;
            // Opened by the characters typed on a closed cell of a kind that takes them, or opened
            // by F2, Enter or a click with nothing typed yet.
            const bool openedByTyping = !FTyped.isEmpty() && !FForeign;
            const bool openedEmpty = FTyped.isEmpty() && FKeyEdit == kNoKeyEdit && FClipStep == cNone;
            FSession.Tracked = (openedByTyping || openedEmpty) && g.Started == FStartedBefore + 1 &&
                               g.Col() == FColBefore && g.Row() == FRowBefore && g.EditMode;
            FSession.Appended = openedEmpty && FByF2 && !g.FSpecialEditor;
            FSession.Col = g.Col();
            FSession.Row = g.Row();
            // Opened with nothing typed (Enter may end one edit and open the next on its cell): the
            // cell as it is now.
            FSession.Before = openedEmpty ? g.Cells(g.Col(), g.Row()) : FCellBefore;
            FSession.Typed = FTyped;
            FSession.Edited = !FTyped.isEmpty();
            FSession.Chosen = ChoosesAnItem();
            FSession.Caret = static_cast<int>(FTyped.size());
        }
        if (!g.EditMode) FSession = {};
        // Whether the open edit changed its value: typed into, or any step that may change it.
        if (!g.EditMode)
            FDirty = false;
        else if (startedNow)
            FDirty = !FTyped.isEmpty() || ChoosesAnItem();
        else if (!FQuiet)
            FDirty = true;
        return {};
    }

    struct TSession {
        bool Open = false;
        bool Tracked = false;
        bool OutOfView = false;  // typed into while its cell was out of view
        int Caret = 0;           // where the next typed character goes in Typed
        bool Appended = false;   // a text edit opened by F2: the typed run goes after its text
        bool Edited = false;     // typed into, or a key edited the typed run
        bool Chosen = false;     // a list editor that chose the first item for its cell
        int Col = 0, Row = 0;
        QString Before, Typed;
    };

    TKindsGrid& g;
    // The grid has merged blocks (MergedBlocks); the rule a press on one broke.
    const bool FBlocks = g.MergeCount() > 0;
    QString FBlockBroken;
    int FBlockPresses = 0, FBlockPressesAway = 0;
    TInputDriver& in;
    std::mt19937 rng;
    QStringList log;
    TSession FSession;
    TEnd FEnd = eNone;
    QString FTyped;
    bool FForeign = false;
    bool FOutOfViewBefore = false;
    TKeyEdit FKeyEdit = kNoKeyEdit;
    int FStartedBefore = 0, FDoneBefore = 0, FColBefore = 0, FRowBefore = 0;
    // The base cell of the current cell before the step (the cell itself outside blocks).
    ui::TPoint FBaseBefore;
    int FRunsChecked = 0, FRunsOutOfView = 0;
    QString FCellBefore;
    grid::TZvGridUndoRedo* FStore;
    QStringList FStart, FTextsBefore;
    // The step types nothing and changes no value; it was F2.
    bool FQuiet = false, FByF2 = false;
    // An edit was open before the step; the open edit changed its value.
    bool FOpenBefore = false, FDirty = false;
    // Cut, copy or paste: the grid's own, or the editor's.
    enum TClipStep { cNone, cCut, cCopy, cPaste, cEditor };
    TClipStep FClipStep = cNone;
    // What the grid's last cut or copy took, while the clipboard still holds it.
    QString FClip;
    bool FClipKnown = false;
    // Cells the grid's cut or paste wrote (row + 1000 x column).
    QSet<int> FPastedInto;
};

// Gestures on the merged blocks of the grid with blocks (MergedBlocks) while rows and columns
// inside and beside them hide and show again: a press once the scroll bars took the block's base
// away, a click on the block while it is the selection (editing off and drags of the selection
// on, as a drag would start), a double click, and Ctrl+C, Ctrl+X or Ctrl+V on the block; each
// followed by a text of the base's kind typed with Enter. After every gesture the block's base
// cell (the first cell of the block that shows, where the block's own first rows are hidden) is
// current and in view, and the typed text reaches that cell (in the kind's own way, `Committed`)
// and no other cell, hidden rows and columns included; the gesture itself changes no cell but
// the base (Ctrl+X empties it, Ctrl+V writes the pasted text). After every step every block is
// whole (gridcheck::BrokenBlock) and, with a store, undoing everything gives back what undoing
// everything gave before the step (a step that hides or shows rows starts that anew: a change in
// a row that hides leaves the history with it) and redoing everything gives back the step's end,
// every block whole in between. A block whose base column is hidden shows from its first shown
// column, which is its base cell as the user sees it: current after the gesture, and the typing
// reaches the block's own base cell (the hidden one) and no other.
class TBlockGestures {
public:
    TBlockGestures(TKindsGrid& grid, TInputDriver& input, std::uint32_t seed,
                   grid::TZvGridUndoRedo* store = nullptr)
        : g(grid), in(input), rng(seed), FStore(store), FUndone(AllTexts()) {}

    enum TGesture { gPress, gClickSelected, gDoubleClick, gCopy, gCut, gPaste, gGestureCount };

    // Runs steps; answers the first broken rule with the steps that led to it, empty when none.
    QString Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            QString broken;
            const QString step = Step(broken);
            log << step;
            if (broken.isEmpty()) broken = Check(step);
            if (!broken.isEmpty())
                return QStringLiteral("step %1 (%2): %3\nsteps: %4")
                    .arg(i)
                    .arg(step, broken, log.join(QStringLiteral(", ")));
        }
        return {};
    }
    int Gestures() const { return FGestures; }
    // Gestures on a block whose base cell was out of view before it, and on a block with a hidden
    // row or column inside it.
    int GesturesAway() const { return FAway; }
    int GesturesHiddenInside() const { return FHiddenInside; }

    // One gesture on the displayed block b (first and last displayed column and row) with the
    // grid scrolled to `left` and `top` first (as far as the bars go), on the pick-th cell of the
    // block that shows, then `typed`. Answers what was done; a broken rule goes to `broken`.
    QString GestureAt(TGesture gesture, const ui::TRect& b, int left, int top, int pick, const QString& typed,
                      QString& broken) {
        static const char* names[] = {
            "press", "click on the selected block", "double click", "Ctrl+C", "Ctrl+X", "Ctrl+V"};
        const int baseCol = g.BaseCell(g.RealColIndex(b.Left), b.Top).X, baseRow = g.DisplToRealRow(b.Top);
        QString what = QStringLiteral("%1 on the block at %2,%3 (real %4,%5)")
                           .arg(QString::fromLatin1(names[gesture]))
                           .arg(b.Left)
                           .arg(b.Top)
                           .arg(baseCol)
                           .arg(baseRow);
        if (HiddenInside(b)) ++FHiddenInside;
        // The clipboard keys and the click on the selection act on the block made current by a
        // press first.
        if (gesture != gPress && gesture != gDoubleClick) {
            ScrollByArrows(g, in, b.Left, b.Top);
            if (!PressCell(b, pick, broken)) return what + QStringLiteral(": none of it shows");
            if (!broken.isEmpty()) return what;
            // A press on the current cell may open its editor, which would take the keys.
            if (g.EditMode) {
                in.Key(Qt::Key_Escape, false, QString(QChar(27)));
                in.Settle();
            }
        } else {
            ScrollByArrows(g, in, left, top);
        }
        const bool away = b.Left < g.LeftCol() || b.Top < g.TopRow();
        const QStringList before = AllTexts();
        ui::TPoint at{-1, -1};
        if (gesture == gPress || gesture == gDoubleClick || gesture == gClickSelected) {
            // A cell of the block that shows, other than the current one for the click on the
            // selection (a cell it covers).
            at = ShownPoint(b, pick + (gesture == gClickSelected ? 1 : 0));
            if (at.X < 0) return what + QStringLiteral(": none of it shows");
        }
        switch (gesture) {
            case gPress: in.Click(&g, at.X, at.Y); break;
            case gDoubleClick: in.DoubleClick(&g, at.X, at.Y); break;
            case gClickSelected:
                g.SetOptions(g.Options() & ~ui::goEditing);
                g.DragDropSettings().OleDropSource = true;
                in.Click(&g, at.X, at.Y);
                in.Settle();
                g.SetOptions(g.Options() | ui::goEditing);
                g.DragDropSettings().OleDropSource = false;
                break;
            case gCopy: in.CtrlKey('c'); break;
            case gCut: in.CtrlKey('x'); break;
            case gPaste:
                ui::Clipboard().SetAsText(PastedText());
                in.Paste();
                break;
            default: break;
        }
        in.Settle();
        // A double click may open the base's editor: it is left as it opened.
        if (g.EditMode) {
            in.Key(Qt::Key_Escape, false, QString(QChar(27)));
            in.Settle();
        }
        ++FGestures;
        if (away) ++FAway;
        const bool inView = CurrentInView(g);
        if (g.Col() != b.Left || g.Row() != b.Top || !inView) {
            broken = QStringLiteral("the %1 left cell %2,%3 current%4, not the base at %5,%6")
                         .arg(QString::fromLatin1(names[gesture]))
                         .arg(g.Col())
                         .arg(g.Row())
                         .arg(inView ? QString() : QStringLiteral(", out of view"))
                         .arg(b.Left)
                         .arg(b.Top);
            return what;
        }
        // What the gesture wrote: nothing, but the base emptied by a cut and the pasted text.
        const int at0 = Index(baseCol, baseRow);
        QStringList expected = before;
        if (gesture == gCut) expected[at0].clear();
        if (gesture == gPaste) expected[at0] = PastedText();
        if (const QString d = FirstDifference(AllTexts(), expected); !d.isEmpty()) {
            broken = QStringLiteral("the %1 changed %2").arg(QString::fromLatin1(names[gesture]), d);
            return what;
        }
        in.Type(typed);
        in.Key(Qt::Key_Return, false, QStringLiteral("\r"));
        in.Settle();
        if (g.EditMode) {
            in.Key(Qt::Key_Escape, false, QString(QChar(27)));
            in.Settle();
        }
        what += QStringLiteral(", type \"%1\", Enter").arg(typed);
        const QStringList after = AllTexts();
        bool known = true;
        const grid::TEditorType kind = Columns()[static_cast<std::size_t>(baseCol - 1)].Kind;
        const QString stored = Committed(kind, expected[at0], typed, known);
        const bool same = kind == grid::edCalculatorDropDown ? after[at0].toDouble() == stored.toDouble()
                                                             : after[at0] == stored;
        if (known && !same) {
            broken = QStringLiteral("typing \"%1\" stored \"%2\" in the base, not \"%3\"")
                         .arg(typed, after[at0], stored);
            return what;
        }
        QStringList others = after;
        others[at0] = expected[at0];
        if (const QString d = FirstDifference(others, expected); !d.isEmpty())
            broken =
                QStringLiteral("typing after the %1 changed %2").arg(QString::fromLatin1(names[gesture]), d);
        return what;
    }

    // The merged blocks as the grid shows them (displayed columns and rows), whose base column is
    // no check box column, in displayed order.
    std::vector<ui::TRect> ShownBlocks() const {
        std::vector<ui::TRect> blocks;
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            for (int c = g.FixedCols(); c < g.ColCount(); ++c) {
                const int real = g.RealColIndex(c);
                if (!g.IsMergedCell(real, r)) continue;
                const ui::TRect b = g.DisplayedBlock(c, r);
                if (b.Left != c || b.Top != r) continue;
                const int baseCol = g.BaseCell(real, r).X;
                if (baseCol > ColumnCount() || Columns()[static_cast<std::size_t>(baseCol - 1)].CheckBox)
                    continue;
                blocks.push_back(b);
            }
        return blocks;
    }

private:
    static int ColumnCount() { return static_cast<int>(Columns().size()); }
    static QString PastedText() { return QStringLiteral("42"); }
    // Every data cell's text by real row (hidden ones too) and real column.
    QStringList AllTexts() const {
        QStringList t;
        for (int r = 1; r < g.AllRowCount(); ++r) {
            const auto* hidden = g.GetHiddenRowStrings(r);
            for (int c = 1; c <= ColumnCount(); ++c)
                t << (hidden ? (c < hidden->Texts.size() ? hidden->Texts[c] : QString())
                             : g.Cells(c, g.RealToDisplRow(r)));
        }
        return t;
    }
    static int Index(int realCol, int realRow) { return (realRow - 1) * ColumnCount() + realCol - 1; }
    static QString FirstDifference(const QStringList& now, const QStringList& expected) {
        for (int i = 0; i < now.size() && i < expected.size(); ++i)
            if (now[i] != expected[i])
                return QStringLiteral("cell %1,%2 (real) from \"%3\" to \"%4\"")
                    .arg(i % ColumnCount() + 1)
                    .arg(i / ColumnCount() + 1)
                    .arg(expected[i], now[i]);
        if (now.size() != expected.size()) return QStringLiteral("the number of cells");
        return {};
    }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, std::max(n, 1) - 1)(rng); }
    // Whether a hidden row or column lies inside the block (between its first and last real row
    // or column).
    bool HiddenInside(const ui::TRect& b) const {
        // From the block's own first row (above the rows that show when it is hidden).
        const grid::TCellProperties* base = g.GetGridObject(g.RealColIndex(b.Left), b.Top);
        const int r0 = g.DisplToRealRow(b.Top) - (base ? base->HiddenAbove() : 0),
                  r1 = g.DisplToRealRow(b.Bottom);
        for (int r = r0; r <= r1; ++r)
            if (g.IsHiddenRow(r)) return true;
        for (int c = g.RealColIndex(b.Left); c <= g.RealColIndex(b.Right); ++c)
            if (g.IsHiddenColumn(c)) return true;
        return false;
    }
    // A client point of the pick-th cell of the block that shows (its own part of the view).
    ui::TPoint ShownPoint(const ui::TRect& b, int pick) const {
        std::vector<ui::TRect> shown;
        for (int c = b.Left; c <= b.Right; ++c)
            for (int r = b.Top; r <= b.Bottom; ++r)
                if (const ui::TRect part = ShownPart(g, c, r); !part.IsEmpty()) shown.push_back(part);
        if (shown.empty()) return {-1, -1};
        const ui::TRect& part = shown[static_cast<std::size_t>(pick) % shown.size()];
        return {(part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2};
    }
    // A press on the block making its base current (a broken rule to `broken`); false when none of
    // the block shows.
    bool PressCell(const ui::TRect& b, int pick, QString& broken) {
        // A press on the current cell opens its editor and keeps the selection (a range the last
        // gesture widened may name other cells once rows hid): the arrows leave the cell first.
        if (g.Col() == b.Left && g.Row() == b.Top) {
            in.Key(Qt::Key_Right, false, QString());
            in.Settle();
            in.Key(Qt::Key_Left, false, QString());
            in.Settle();
            if (g.EditMode) {
                in.Key(Qt::Key_Escape, false, QString(QChar(27)));
                in.Settle();
            }
        }
        const ui::TPoint at = ShownPoint(b, pick);
        if (at.X < 0) return false;
        in.Click(&g, at.X, at.Y);
        in.Settle();
        if (g.Col() != b.Left || g.Row() != b.Top)
            broken =
                QStringLiteral("the press on the block left cell %1,%2 current").arg(g.Col()).arg(g.Row());
        return true;
    }
    // A text the kind of a block's base column takes whole, whose stored value Committed knows.
    QString BlockText(int col) {
        const QString& own = Columns()[static_cast<std::size_t>(col - 1)].Alphabet;
        switch (Columns()[static_cast<std::size_t>(col - 1)].Kind) {
            case grid::edDateEdit: return QString::number(1 + Pick(28));
            case grid::edComboList: return QString(own[Pick(static_cast<int>(own.size()))]);
            default: {
                QString text;
                for (int i = 1 + Pick(4); i > 0; --i) text += own[Pick(static_cast<int>(own.size()))];
                return text;
            }
        }
    }
    // A displayed data row or column beside or inside block b (one before to one after it).
    int RowNear(const ui::TRect& b) {
        const int r = b.Top - 1 + Pick(b.Bottom - b.Top + 3);
        return std::clamp(r, g.FixedRows(), g.RowCount() - 1);
    }
    int ColNear(const ui::TRect& b) {
        const int c = b.Left - 1 + Pick(b.Right - b.Left + 3);
        return std::clamp(c, g.FixedCols(), g.ColCount() - 1);
    }

    QString Step(QString& broken) {
        FKeepsHistory = true;
        const std::vector<ui::TRect> blocks = ShownBlocks();
        const int what = Pick(20);
        std::vector<int> hiddenRows;
        for (const auto& item : g.GridItems()) hiddenRows.push_back(item->Idx);
        std::vector<int> hiddenCols;
        for (int c = 1; c < g.AllColCount(); ++c)
            if (g.IsHiddenColumn(c)) hiddenCols.push_back(c);
        if (what < 5 && !blocks.empty() && hiddenRows.size() < 4) {
            const ui::TRect& b = blocks[static_cast<std::size_t>(Pick(static_cast<int>(blocks.size())))];
            const int real = g.DisplToRealRow(RowNear(b));
            FKeepsHistory = false;
            g.HideRow(real);
            return QStringLiteral("hide row %1").arg(real);
        }
        if (what < 7 && !blocks.empty() && hiddenCols.size() < 2) {
            const ui::TRect& b = blocks[static_cast<std::size_t>(Pick(static_cast<int>(blocks.size())))];
            const int real = g.RealColIndex(ColNear(b));
            g.HideColumn(real);
            return QStringLiteral("hide column %1").arg(real);
        }
        if (what < 10 && !hiddenRows.empty()) {
            const int real = hiddenRows[static_cast<std::size_t>(Pick(static_cast<int>(hiddenRows.size())))];
            FKeepsHistory = false;
            g.UnHideRow(real);
            return QStringLiteral("show row %1").arg(real);
        }
        if (what < 11 && !hiddenCols.empty()) {
            const int real = hiddenCols[static_cast<std::size_t>(Pick(static_cast<int>(hiddenCols.size())))];
            g.UnHideColumn(real);
            return QStringLiteral("show column %1").arg(real);
        }
        if (blocks.empty()) return QStringLiteral("nothing");
        // Half the gestures on a block that hidden rows or columns cut, where there is one.
        std::vector<ui::TRect> cut;
        for (const ui::TRect& b : blocks)
            if (HiddenInside(b)) cut.push_back(b);
        const std::vector<ui::TRect>& among = !cut.empty() && Pick(2) == 0 ? cut : blocks;
        const ui::TRect& b = among[static_cast<std::size_t>(Pick(static_cast<int>(among.size())))];
        auto gesture = static_cast<TGesture>(Pick(gGestureCount));
        // The base's column, row or both scrolled away as far as the bars go.
        const bool wide = b.Right > b.Left, tall = b.Bottom > b.Top;
        const bool awayCol = wide && Pick(3) != 0, awayRow = tall && (!awayCol || Pick(2) == 0);
        const int left = awayCol ? b.Left + 1 + Pick(b.Right - b.Left) : std::max(1, b.Left - Pick(3));
        const int top = awayRow ? b.Top + 1 + Pick(b.Bottom - b.Top) : std::max(1, b.Top - Pick(3));
        const int baseCol = g.BaseCell(g.RealColIndex(b.Left), b.Top).X;
        return GestureAt(gesture, b, left, top, Pick(16), BlockText(baseCol), broken);
    }

    QString Check(const QString&) {
        if (const QString b = gridcheck::BrokenBlock(g); !b.isEmpty()) return b;
        if (!FStore) return {};
        const QStringList end = AllTexts();
        const int level = FStore->Level();
        while (FStore->CanUndo()) {
            FStore->Undo();
            if (const QString b = gridcheck::BrokenBlock(g); !b.isEmpty())
                return QStringLiteral("undoing: ") + b;
        }
        const QStringList undone = AllTexts();
        if (FKeepsHistory)
            if (const QString d = FirstDifference(undone, FUndone); !d.isEmpty())
                return QStringLiteral("undoing everything does not give back what it gave before: ") + d;
        FUndone = undone;
        while (FStore->Level() < level && FStore->CanRedo()) {
            FStore->Redo();
            if (const QString b = gridcheck::BrokenBlock(g); !b.isEmpty())
                return QStringLiteral("redoing: ") + b;
        }
        if (const QString d = FirstDifference(AllTexts(), end); !d.isEmpty())
            return QStringLiteral("redoing everything does not give the end back: ") + d;
        return {};
    }

    TKindsGrid& g;
    TInputDriver& in;
    std::mt19937 rng;
    grid::TZvGridUndoRedo* FStore;
    QStringList FUndone;  // what undoing everything gave after the last step
    bool FKeepsHistory = true;
    QStringList log;
    int FGestures = 0, FAway = 0, FHiddenInside = 0;
};

}  // namespace kindseq
