#pragma once
// Random sequences of drags between two grids and inside one, with undos and redos and, mixed in,
// changes made outside a drag (rows removed, inserted, hidden or shown, cells edited), checked after
// every step: no text goes that a step did not delete, a move copies none, an undo or a redo copies
// none, and undoing every step gives both grids back exactly as they began or as the last change
// of rows made outside the history left them (redoing them all, exactly as they were). A sequence
// is a list of steps made from a seed before it runs, so a failing one can be shrunk to the fewest
// steps that still fail. The drags are made by the caller (a scripted drag loop offscreen, the
// real pointer on an X server).
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "platform/ui/application.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace dragsequence {

using grid::ZOzeVuzuroVize;

// The texts of every row of a grid, shown and hidden, in the rows' real order: one line per row,
// its cells joined (empty cells at a row's end left out: columns a drop added stay), a hidden row's
// line beginning with '#'. With `shown`, a cell a merged block covers counts as empty: its own text
// is out of sight, and no more than undo can bring it back.
inline QStringList RealRows(ZOzeVuzuroVize& g, bool shown = false) {
    QStringList all;
    // A hidden row may keep a real index past the grid's rows (the row count lowered under it).
    int last = g.AllRowCount() - 1;
    for (const auto& item : g.GridItems()) last = std::max(last, item->Idx);
    for (int r = 0; r <= last; ++r) {
        QStringList row;
        if (ZOzeVuzuroVize::TGridItem* hidden = g.GetHiddenRowStrings(r))
            row = hidden->Texts;
        else if (g.RealToDisplRow(r) < g.RowCount())
            for (int c = 0; c < g.AllColCount(); ++c) {
                const int d = g.RealToDisplRow(r);
                const bool under = g.IsMergedCell(c, d) && g.BaseCell(c, d) != ui::TPoint{c, d};
                row << (shown && under ? QString() : g.Cells(c, d));
            }
        else
            continue;
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
        all << (g.IsHiddenRow(r) ? "#" : "") + row.join('|');
    }
    return all;
}

// Every text of a grid row by row, hidden rows in their place, then every shown cell's place in a
// merged block: "base" with its spans, or "in" with its distance from the base cell.
inline QString Texts(ZOzeVuzuroVize& g) {
    QStringList all = RealRows(g), merged;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c) {
            const grid::TCellSpan span = grid::TSpanRecord::SpanOf(g, c, r);
            if (span.X >= 0 || span.Y >= 0)
                merged << QStringLiteral("%1,%2 %3 %4,%5")
                              .arg(c)
                              .arg(r)
                              .arg(span.Base ? "base" : "in")
                              .arg(span.X)
                              .arg(span.Y);
        }
    if (!merged.isEmpty()) all << "merged: " + merged.join("; ");
    return all.join('\n');
}

// A grid's rows and columns as a trace shows them: "(rows 4 of 5, fixed 1; columns 6)", the rows
// shown of all rows, hidden ones counted.
inline std::string Size(ZOzeVuzuroVize& g) {
    std::ostringstream o;
    o << "(rows " << g.RowCount() << " of " << g.AllRowCount() << ", fixed " << g.FixedRows() << "; columns "
      << g.AllColCount() << ")";
    return o.str();
}

inline std::vector<QStringList> Rows(ZOzeVuzuroVize& g) {
    std::vector<QStringList> rows;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.AllColCount(); ++c) row << g.Cells(c, r);
        rows.push_back(row);
    }
    return rows;
}

// How many times each text shows in the grids' cells, hidden rows' cells too. A cell a merged
// block covers shows its base cell's text: its own, kept unseen under the block, is no text a drag
// carries (undo still gives it back: Texts holds it). With `covered` it is counted too, so every
// text the grids hold counts once wherever it stands (shown, in a hidden row, under a block, in the
// cell that stands for a block's hidden base row): a drop that splits a block, or a row shown
// again that makes another cell a block's base, shows a text the grid held all along, which is no
// copy. (A move is held to that count, before and after.)
inline std::map<QString, int> Count(std::initializer_list<ZOzeVuzuroVize*> grids, bool covered = false) {
    std::map<QString, int> n;
    for (ZOzeVuzuroVize* g : grids) {
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->AllColCount(); ++c) {
                const bool under = g->IsMergedCell(c, r) && g->BaseCell(c, r) != ui::TPoint{c, r};
                if ((covered || !under) && !g->Cells(c, r).isEmpty()) ++n[g->Cells(c, r)];
            }
        for (const auto& hidden : g->GridItems())
            for (const QString& text : hidden->Texts)
                if (!text.isEmpty()) ++n[text];
    }
    return n;
}

// The cells merged blocks cover in a grid's shown rows, each with its own text and its base cell.
using TCoveredCells = std::map<std::pair<int, int>, std::tuple<QString, int, int>>;
inline TCoveredCells CoveredCells(ZOzeVuzuroVize& g) {
    TCoveredCells covered;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c) {
            const ui::TPoint base = g.BaseCell(c, r);
            if (g.IsMergedCell(c, r) && base != ui::TPoint{c, r})
                covered[{c, r}] = {g.Cells(c, r), base.X, base.Y};
        }
    return covered;
}

// A cell a merged block covers that keeps its base's text unseen (a block merged over cells that
// showed the base's text where they were written): splitting the block would show the text twice.
// "" when there is none. With `before` (the covered cells before a step), a cell the same block
// covered with the same text already is left out: a copy that writes that text into the block's
// base writes no text under the block (the cell's own is the grid's all along, and a copy may
// show a text twice; a move that did so is a copy the count of texts finds).
inline std::string BaseTextUnderItsBlock(ZOzeVuzuroVize& g, const TCoveredCells* before = nullptr) {
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.AllColCount(); ++c) {
            const ui::TPoint base = g.BaseCell(c, r);
            if (!g.IsMergedCell(c, r) || base == ui::TPoint{c, r} || g.Cells(c, r).isEmpty()) continue;
            if (before) {
                const auto it = before->find({c, r});
                if (it != before->end() && it->second == std::tuple{g.Cells(c, r), base.X, base.Y}) continue;
            }
            if (g.Cells(c, r) == g.Cells(base.X, base.Y))
                return "cell " + std::to_string(c) + "," + std::to_string(r) + " keeps its block's text \"" +
                       g.Cells(c, r).toStdString() + "\" unseen under the block";
        }
    return {};
}

// The texts a drop wrote over: the target's cells before the drop against the same cells after it,
// and every cell that held a text inside the rectangle the drop reports (a text written over by
// the same text is written over too), the row header of its rows included when it starts at the
// first normal column (whole rows bring their row header along). Rows a drop inserts (as many as the grid
// grew) hold only what it brought, so the rows below are compared where they went: at the insertion point
// that leaves the fewest cells changed (a drop that inserts rows writes nothing else, so that is where it
// inserted, or a place alike).
inline std::map<QString, int> WrittenOver(const std::vector<QStringList>& before, ZOzeVuzuroVize& t,
                                          const ui::TGridRect& dropped) {
    const int n = static_cast<int>(before.size());
    const int grown = std::max(0, t.RowCount() - n);
    const auto changedAt = [&](int at, const std::function<void(const QString&)>& over) {
        int changed = 0;
        for (int r = 0; r < n; ++r) {
            const int now = r < at ? r : r + grown;
            for (qsizetype c = 0; c < before[r].size(); ++c) {
                const QString& text = before[r][c];
                if (text.isEmpty()) continue;
                const int shown = t.DisplColIndex(static_cast<int>(c));
                const int left = dropped.Left == t.FixedCols() ? 0 : dropped.Left;
                const bool inside = now >= dropped.Top && now <= dropped.Bottom && shown >= left &&
                                    shown <= dropped.Right && shown < t.ColCount();
                const bool changedCell = now >= t.RowCount() || t.Cells(static_cast<int>(c), now) != text;
                changed += changedCell ? 1 : 0;
                if (changedCell || inside) over(text);
            }
        }
        return changed;
    };
    int at = n, fewest = -1;
    for (int p = grown > 0 ? 0 : n; p <= n; ++p) {
        const int changed = changedAt(p, [](const QString&) {});
        if (fewest < 0 || changed < fewest) {
            fewest = changed;
            at = p;
        }
    }
    std::map<QString, int> over;
    changedAt(at, [&](const QString& text) { ++over[text]; });
    return over;
}

// One drag as the harness places it: from a cell of the source's selection to a cell of the target.
struct TDrag {
    ZOzeVuzuroVize* Source;
    ZOzeVuzuroVize* Target;
    int FromCol, FromRow, ToCol, ToRow;
    bool Copy;  // Ctrl held
};

// The press inside the selection, the scripted moves onto the target cell and the release: the
// drag runs as the source's drag start hands it to `script`.
inline void ScriptedDrag(ui::TScriptedDragRunner& script, const TDrag& d) {
    const auto centre = [](ZOzeVuzuroVize* grid, int c, int r) {
        const ui::TRect rc = grid->CellRect(c, r);
        return ui::TPoint{(rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2};
    };
    const int keys = ui::MK_LBUTTON | (d.Copy ? int{ui::MK_CONTROL} : 0);
    const ui::TPoint to = d.Target->ClientToScreen(centre(d.Target, d.ToCol, d.ToRow));
    script.Steps.clear();
    script.Move(to, keys).Move(to, keys).Release(d.Copy ? int{ui::MK_CONTROL} : 0);
    const ui::TPoint p = centre(d.Source, d.FromCol, d.FromRow);
    d.Source->FSelectionClick = true;
    d.Source->Clickposx = p.X;
    d.Source->Clickposy = p.Y;
    ui::SetKeyState(ui::VK_LBUTTON, true);
    d.Source->Perform(ui::WM_MOUSEMOVE, int{ui::MK_LBUTTON}, ui::MakeLParam(p.X + 8, p.Y));
    ui::SetKeyState(ui::VK_LBUTTON, false);
}

// The drag settings one grid has for a drag.
struct TSettings {
    bool RemoveRows, EntireRows, InsertRows, AppendRows, CopyAlways, FmtClipboard, RowSelect, Disjunct;
    // The grid edits (goEditing) instead of taking drops through AllowClipboardAlways.
    bool Editing = false;
};

// One step of a sequence. The cells are picks taken modulo the rows and columns in view when the
// step runs, so every step still runs when others before it are left out.
struct TStep {
    // Besides drags, undos and redos: changes made outside a drag (rows removed or inserted by code,
    // or the row count set; a row hidden or shown again; a cell edited through the undo store).
    // And rows moved by Ctrl+Down or Ctrl+Up (Copy: up); a press on a merged block scrolled partly
    // out of view, then typing (PressBlock).
    enum class TKind {
        Undo,
        Redo,
        Drag,
        Remove,
        Insert,
        Hide,
        Show,
        Edit,
        KeyMove,
        PressBlock
    } Kind = TKind::Undo;
    int Grid = 0;  // the grid undone or redone, or the drag's source (0: a, 1: b)
    bool SameGrid = false;
    TSettings Settings[2] = {};
    int Top = 0, Rows = 0, Left = 0, Cols = 0;  // the selection: first row and column, extents
    unsigned Flags = 0;                         // under disjunct selection, rows flagged below
    int ToCol = 0, ToRow = 0;
    bool Copy = false;
    // A drag of every normal cell of its source (Ctrl+A); an edit of the cell the grid's last drag
    // started at (MixHistorySteps).
    bool AllRows = false, AtDragSource = false;
};

// The steps of the sequence of a seed; without blocks no drag carries the cell block (text only);
// with outside, a third of the steps change rows or cells outside a drag; with keys, a fifth of the
// steps move rows by Ctrl+arrows and half the grids of a drag edit (drawn apart, so that the other
// steps of a seed stay as they were); with presses, a fifth of the steps press on a merged block
// scrolled partly out of view and type (drawn apart as well).
inline std::vector<TStep> Generate(unsigned seed, int steps, bool blocks = true, bool outside = false,
                                   bool keys = false, bool presses = false) {
    std::mt19937 rnd(seed), more(seed ^ 0x9e3779b9u), press(seed ^ 0x5bd1e995u);
    const auto pressPick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(press); };
    const auto maybe = [&](int percent) {
        return keys && std::uniform_int_distribution<int>(1, 100)(more) <= percent;
    };
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    const auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    std::vector<TStep> out;
    for (int i = 0; i < steps; ++i) {
        TStep s;
        const int op = pick(1, outside ? 15 : 10);
        s.Kind = op <= 2 ? TStep::TKind::Undo : op == 3 ? TStep::TKind::Redo : TStep::TKind::Drag;
        if (op > 10) {
            constexpr TStep::TKind kOutside[] = {TStep::TKind::Remove, TStep::TKind::Insert,
                                                 TStep::TKind::Hide, TStep::TKind::Show, TStep::TKind::Edit};
            s.Kind = kOutside[op - 11];
        }
        s.Grid = pick(0, 1);
        if (op > 10) {
            s.Top = pick(0, 99);
            s.Rows = pick(0, 1);
            s.Left = pick(0, 99);
            s.Flags = static_cast<unsigned>(pick(0, 3));  // Remove, Insert: 0 the row count set
        }
        if (s.Kind == TStep::TKind::Drag) {
            s.SameGrid = chance(40);
            for (TSettings& dd : s.Settings) {
                dd.RemoveRows = chance(50);
                dd.EntireRows = chance(40);
                dd.InsertRows = chance(50);
                dd.AppendRows = chance(30);
                dd.CopyAlways = chance(15);
                dd.FmtClipboard = chance(50) && blocks;
                dd.RowSelect = chance(50);
                dd.Disjunct = dd.RowSelect && chance(50);
            }
            s.Top = pick(0, 99);
            s.Rows = pick(0, 2);
            s.Left = pick(0, 99);
            s.Cols = pick(0, 2);
            for (int k = 0; k < 5; ++k)
                if (chance(50)) s.Flags |= 1u << k;
            s.ToCol = pick(0, 99);
            s.ToRow = pick(0, 99);
            s.Copy = chance(20);
            for (TSettings& dd : s.Settings) dd.Editing = maybe(50);
        }
        if (maybe(20)) {
            s.Kind = TStep::TKind::KeyMove;
            s.Copy = maybe(50);
        }
        if (presses && pressPick(1, 100) <= 20) {
            s = TStep{};
            s.Kind = TStep::TKind::PressBlock;
            s.Grid = pressPick(0, 1);
            s.Top = pressPick(0, 99);
            s.Left = pressPick(0, 99);
            s.Flags = static_cast<unsigned>(pressPick(1, 3));
        }
        out.push_back(s);
    }
    return out;
}

// Mixes into a sequence what a shared history must take back exactly, drawn from a stream of its
// own so that the generated steps stay as they were: after some moves between the grids an edit of
// a cell the move emptied in its source and an undo in its target (the undo takes back the edit,
// the last thing done); and some drags that take every normal row of their source (Ctrl+A), with
// its fixed rows when the rows go.
inline void MixHistorySteps(std::vector<TStep>& steps, unsigned seed) {
    std::mt19937 rnd(seed ^ 0x5bd1e995u);
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(1, 100)(rnd) <= percent;
    };
    std::vector<TStep> out;
    for (TStep s : steps) {
        const bool between = s.Kind == TStep::TKind::Drag && !s.SameGrid;
        if (between && chance(15)) s.AllRows = true;
        out.push_back(s);
        if (between && !s.Copy && chance(40)) {
            TStep edit, undo;
            edit.Kind = TStep::TKind::Edit;
            edit.Grid = s.Grid;
            edit.AtDragSource = true;
            undo.Kind = TStep::TKind::Undo;
            undo.Grid = 1 - s.Grid;
            out.push_back(edit);
            out.push_back(undo);
        }
    }
    steps = std::move(out);
}

// A move from a to b whose drop is undone in b and thrown away there by a second move from a,
// then a row inserted by code in b: once, the first move's texts were left only in a's undo step,
// and the row change ended a's history with them.
inline std::vector<TStep> DropThrownAwaySequence() {
    TStep first, undo, second, insert;
    first.Kind = second.Kind = TStep::TKind::Drag;
    // Settings: remove rows, entire rows, insert rows, append rows, copy always, block, row select,
    // disjunct.
    first.Settings[1] = {true, true, false, false, false, true, false, false};
    first.Top = 70, first.Rows = 2, first.Flags = 3, first.Left = 69, first.Cols = 1;
    first.ToCol = 53, first.ToRow = 75;
    undo.Kind = TStep::TKind::Undo;
    undo.Grid = 1;
    second.Settings[0] = {true, true, false, false, false, false, true, false};
    second.Settings[1] = {true, false, true, false, false, true, false, false};
    second.Top = 10, second.Rows = 2, second.Flags = 14, second.Left = 88, second.Cols = 2;
    second.ToCol = 28, second.ToRow = 37;
    insert.Kind = TStep::TKind::Insert;
    insert.Grid = 1;
    insert.Top = 11, insert.Rows = 1, insert.Flags = 1;
    return {first, undo, second, insert};
}

inline std::string Describe(const TStep& s) {
    const char* name[2] = {"a", "b"};
    std::ostringstream o;
    if (s.Kind == TStep::TKind::Undo) return std::string("undo ") + name[s.Grid];
    if (s.Kind == TStep::TKind::Redo) return std::string("redo ") + name[s.Grid];
    const bool count = s.Flags == 0;
    switch (s.Kind) {
        case TStep::TKind::Remove:
            o << (count ? "row count down " : "remove ") << name[s.Grid] << " " << s.Top << "+" << s.Rows;
            return o.str();
        case TStep::TKind::Insert:
            o << (count ? "row count up " : "insert ") << name[s.Grid] << " " << s.Top << "+" << s.Rows;
            return o.str();
        case TStep::TKind::Hide: o << "hide " << name[s.Grid] << " " << s.Top; return o.str();
        case TStep::TKind::Show: o << "show " << name[s.Grid] << " " << s.Top; return o.str();
        case TStep::TKind::Edit:
            if (s.AtDragSource) return std::string("edit ") + name[s.Grid] + " at its last drag's start";
            o << "edit " << name[s.Grid] << " " << s.Left << "," << s.Top;
            return o.str();
        case TStep::TKind::KeyMove:
            o << "ctrl+" << (s.Copy ? "up " : "down ") << name[s.Grid] << " " << s.Top << "+" << s.Rows;
            return o.str();
        case TStep::TKind::PressBlock:
            o << "press block " << name[s.Grid] << " " << s.Top << " away " << s.Flags << " on " << s.Left
              << " and type";
            return o.str();
        default: break;
    }
    const int t = s.SameGrid ? s.Grid : 1 - s.Grid;
    // Each grid's settings as letters: Remove rows, Entire rows, Insert rows, Append rows, copy
    // Always, Format block, row Select, Disjunct, Writes (edits).
    const auto letters = [](const TSettings& d) {
        std::string l;
        for (const auto& [on, c] : {std::pair{d.RemoveRows, 'R'},
                                    {d.EntireRows, 'E'},
                                    {d.InsertRows, 'I'},
                                    {d.AppendRows, 'A'},
                                    {d.CopyAlways, 'C'},
                                    {d.FmtClipboard, 'F'},
                                    {d.RowSelect, 'S'},
                                    {d.Disjunct, 'D'},
                                    {d.Editing, 'W'}})
            if (on) l += c;
        return l.empty() ? std::string("-") : l;
    };
    o << "drag " << name[s.Grid] << "[" << letters(s.Settings[s.Grid]) << "] rows " << s.Top << "+" << s.Rows
      << " flags " << s.Flags << " cols " << s.Left << "+" << s.Cols << " to " << name[t] << "["
      << letters(s.Settings[t]) << "] " << s.ToCol << "," << s.ToRow << (s.Copy ? " copy" : "")
      << (s.AllRows ? " (every row)" : "");
    return o.str();
}

inline std::string Describe(const std::vector<TStep>& steps) {
    std::string all;
    for (const TStep& s : steps) all += Describe(s) + "; ";
    return all;
}

inline void Apply(ZOzeVuzuroVize& g, const TSettings& s) {
    grid::TDragDropSettings& dd = g.DragDropSettings();
    dd.OleDropSource = true;
    dd.OleRemoveRows = s.RemoveRows;
    dd.OleEntireRows = s.EntireRows;
    dd.OleInsertRows = s.InsertRows;
    dd.OleAppendRows = s.AppendRows;
    dd.OleCopyAlways = s.CopyAlways;
    g.Navigation().AllowFmtClipboard = s.FmtClipboard;
    g.Navigation().AllowClipboardAlways = !s.Editing;
    g.SetOptions(s.Editing ? g.Options() | ui::goEditing : g.Options() & ~ui::goEditing);
    g.SetOptions(s.RowSelect ? g.Options() | ui::goRowSelect : g.Options() & ~ui::goRowSelect);
    g.MouseActions().SetDisjunctRowSelect(s.RowSelect && s.Disjunct);
    g.ClearRowSelect();
    g.SetTopRow(g.FixedRows());
    g.SetLeftCol(g.FixedCols());
}

// An edit of a shown cell as an accepted edit makes it: the change registered with the store, then
// written, both through the cell's shown text (a cell a merged block covers reads and writes its
// base); answers the text it wrote over. Nothing outside the normal cells.
inline std::map<QString, int> EditAt(ZOzeVuzuroVize& g, ui::TPoint cell, int index) {
    std::map<QString, int> deleted;
    if (cell.X < g.FixedCols() || cell.X >= g.ColCount() || cell.Y < g.FixedRows() || cell.Y >= g.RowCount())
        return deleted;
    const int col = g.RealColIndex(cell.X), row = cell.Y;
    const QString old = g.GetCellEx(col, row), text = QStringLiteral("e%1").arg(index);
    if (!old.isEmpty()) ++deleted[old];
    if (g.UndoRedo()) g.UndoRedo()->RegisterChange(col, row, old, text);
    g.SetCellEx(col, row, text);
    return deleted;
}

// A change made outside a drag on one grid; answers the texts it deletes (those of the rows it
// removes, the text an edit writes over). Rows are picked among the normal rows, and a grid keeps
// a few of them and stays small enough to show.
inline std::map<QString, int> Outside(ZOzeVuzuroVize& g, const TStep& step, int index) {
    std::map<QString, int> deleted;
    const int normal = g.RowCount() - g.FixedRows();
    const int row = g.FixedRows() + (normal > 0 ? step.Top % normal : 0);
    const auto take = [&](int r) {
        for (int c = 0; c < g.AllColCount(); ++c)
            if (!g.Cells(c, r).isEmpty()) ++deleted[g.Cells(c, r)];
    };
    switch (step.Kind) {
        case TStep::TKind::Remove: {
            if (normal <= 3) break;
            if (step.Flags == 0) {
                take(g.RowCount() - 1);
                g.SetRowCount(g.RowCount() - 1);
                break;
            }
            const int n = std::min(1 + step.Rows, g.RowCount() - row);
            for (int k = 0; k < n; ++k) take(row + k);
            g.RemoveRows(row, n);
            break;
        }
        case TStep::TKind::Insert:
            if (g.RowCount() >= 14) break;
            if (step.Flags == 0)
                g.SetRowCount(g.RowCount() + 1);
            else
                g.InsertRows(row, 1 + step.Rows);
            break;
        case TStep::TKind::Hide:
            if (normal > 3) g.HideRow(g.DisplToRealRow(row));
            break;
        case TStep::TKind::Show: {
            std::vector<int> hidden;
            for (int r = 0; r < g.AllRowCount(); ++r)
                if (g.IsHiddenRow(r)) hidden.push_back(r);
            if (!hidden.empty()) g.UnHideRow(hidden[static_cast<std::size_t>(step.Top) % hidden.size()]);
            break;
        }
        case TStep::TKind::KeyMove: {
            // Rows selected (as a range of whole rows) and moved one up or down by the keys.
            g.Navigation().CursorMoveRows = true;
            g.SetOptions(g.Options() | ui::goRangeSelect);
            const int last = std::min(row + step.Rows, g.RowCount() - 1);
            g.SetSelection({g.FixedCols(), row, g.ColCount() - 1, last});
            ui::SetKeyState(ui::VK_CONTROL, true);
            g.Perform(ui::WM_KEYDOWN, step.Copy ? ui::VK_UP : ui::VK_DOWN, 0);
            ui::SetKeyState(ui::VK_CONTROL, false);
            break;
        }
        case TStep::TKind::Edit:
            return EditAt(g, {g.FixedCols() + step.Left % std::max(1, g.ColCount() - g.FixedCols()), row},
                          index);
        default: break;
    }
    return deleted;
}

// The input a press step sends, as the driver delivers it: a press (and its release) at a client
// point of a grid, and a text typed into the grid with the focus, followed by Return.
struct TPressInput {
    std::function<void(ZOzeVuzuroVize&, ui::TPoint)> Press;
    std::function<void(ZOzeVuzuroVize&, const QString&)> Type;
};

// The merged blocks of a grid whose base cell is a shown data cell: base column and row (displayed)
// and the block's last column and row.
inline std::vector<ui::TRect> Blocks(ZOzeVuzuroVize& g) {
    std::vector<ui::TRect> blocks;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        for (int c = g.FixedCols(); c < g.ColCount(); ++c) {
            const int real = g.RealColIndex(c);
            if (!g.IsMergedCell(real, r) || !g.IsBaseCell(real, r)) continue;
            const ui::TPoint span = g.CellSpan(real, r);
            blocks.push_back({c, r, std::min(g.DisplColIndex(real + span.X), g.ColCount() - 1),
                              std::min(r + span.Y, g.RowCount() - 1)});
        }
    return blocks;
}

// A press step: in the grid of the step (the other when it has no merged block), a block picked by
// the step; the user narrows the grid until little more than one of the block's columns (or rows)
// shows beside the fixed ones, the grid scrolls the base's column (row, or both, by the step's
// flags) out of view, and the user presses on a cell of the block that shows and types a text of
// its own with Return; then the grid gets its size back. The press must make the base cell
// current and show it, and the typed text must reach the base cell and no other cell of either
// grid. Answers the broken rule ("" none); `deleted` gets the text the typing wrote over.
inline std::string PressBlock(ZOzeVuzuroVize& first, ZOzeVuzuroVize& second, const TStep& step, int index,
                              const TPressInput& input, std::map<QString, int>& deleted) {
    ZOzeVuzuroVize& g = Blocks(first).empty() ? second : first;
    ZOzeVuzuroVize& other = &g == &first ? second : first;
    const std::vector<ui::TRect> blocks = Blocks(g);
    if (blocks.empty() || !input.Press) return {};
    const ui::TRect b = blocks[static_cast<std::size_t>(step.Top) % blocks.size()];
    const bool wide = b.Right > b.Left, tall = b.Bottom > b.Top;
    const bool awayCol = wide && ((step.Flags & 1u) || !tall), awayRow = tall && ((step.Flags & 2u) || !wide);
    // A plain grid that edits: no row selection, no flagged rows.
    g.SetOptions((g.Options() | ui::goEditing) & ~ui::goRowSelect);
    g.MouseActions().SetDisjunctRowSelect(false);
    g.ClearRowSelect();
    const int left = g.Left(), top = g.Top(), width = g.Width(), height = g.Height();
    if (awayCol && b.Left + 1 < g.ColCount())
        g.SetBounds(left, top, width - g.ClientWidth() + g.FixedColsWidth() + g.ColWidths(b.Left + 1) * 3 / 2,
                    height);
    if (awayRow && b.Top + 1 < g.RowCount())
        g.SetBounds(left, top, g.Width(),
                    height - g.ClientHeight() + g.FixedRowsHeight() + g.RowHeights(b.Top + 1) * 3 / 2);
    g.SetLeftCol(awayCol ? b.Left + 1 : std::max(g.FixedCols(), std::min(g.LeftCol(), b.Left)));
    g.SetTopRow(awayRow ? b.Top + 1 : std::max(g.FixedRows(), std::min(g.TopRow(), b.Top)));
    const auto restore = [&] { g.SetBounds(left, top, width, height); };
    // The cells of the block that show, and where.
    std::vector<std::pair<ui::TPoint, ui::TRect>> shown;
    for (int r = b.Top; r <= b.Bottom; ++r)
        for (int c = b.Left; c <= b.Right; ++c) {
            ui::TRect part = g.CalcCellRect(c, r);
            part.Left = std::max(part.Left, g.FixedColsWidth());
            part.Top = std::max(part.Top, g.FixedRowsHeight());
            part.Right = std::min(part.Right, g.ClientWidth());
            part.Bottom = std::min(part.Bottom, g.ClientHeight());
            if (!part.IsEmpty()) shown.push_back({{c, r}, part});
        }
    if (shown.empty()) {
        restore();
        return {};
    }
    const auto& [cell, part] = shown[static_cast<std::size_t>(step.Left) % shown.size()];
    const int baseReal = g.RealColIndex(b.Left);
    const std::vector<QStringList> rowsBefore = Rows(g);
    const QString hiddenBefore = RealRows(g).filter(QRegularExpression("^#")).join('\n');
    const QString otherBefore = Texts(other);
    const QString old = g.Cells(baseReal, b.Top);
    const std::string where = "the block at " + std::to_string(b.Left) + "," + std::to_string(b.Top) +
                              " pressed on " + std::to_string(cell.X) + "," + std::to_string(cell.Y) +
                              " (first column and row shown " + std::to_string(g.LeftCol()) + "," +
                              std::to_string(g.TopRow()) + ")";
    input.Press(g, {(part.Left + part.Right) / 2, (part.Top + part.Bottom) / 2});
    const bool inView = g.Col() >= g.LeftCol() && g.Col() < g.LeftCol() + std::max(1, g.VisibleColCount()) &&
                        g.Row() >= g.TopRow() && g.Row() < g.TopRow() + std::max(1, g.VisibleRowCount());
    if (g.Col() != b.Left || g.Row() != b.Top || !inView) {
        restore();
        return where + " left cell " + std::to_string(g.Col()) + "," + std::to_string(g.Row()) + " current" +
               (inView ? "" : ", out of view");
    }
    const QString typed = QStringLiteral("p%1").arg(index);
    input.Type(g, typed);
    if (g.EditMode) g.HideInplaceEdit();
    restore();
    std::vector<QStringList> expected = rowsBefore;
    expected[static_cast<std::size_t>(b.Top)][baseReal] = typed;
    const std::vector<QStringList> now = Rows(g);
    for (std::size_t r = 0; r < now.size() && r < expected.size(); ++r)
        for (qsizetype c = 0; c < now[r].size() && c < expected[r].size(); ++c)
            if (now[r][c] != expected[r][c])
                return where + ", typing \"" + typed.toStdString() + "\" left cell " + std::to_string(c) +
                       "," + std::to_string(r) + " holding \"" + now[r][c].toStdString() + "\", not \"" +
                       expected[r][c].toStdString() + "\"";
    if (now.size() != expected.size() ||
        RealRows(g).filter(QRegularExpression("^#")).join('\n') != hiddenBefore ||
        Texts(other) != otherBefore)
        return where + ", typing \"" + typed.toStdString() + "\" changed rows beyond the base cell";
    if (!old.isEmpty()) ++deleted[old];
    return {};
}

// A drag step made ready on the grids: both grids take their settings, the source its selection
// (the picks taken modulo the rows and columns in view), and the drag goes from the selection's
// first cell to the target cell picked.
inline TDrag PrepareDrag(ZOzeVuzuroVize* const (&grids)[2], const TStep& step) {
    ZOzeVuzuroVize* s = grids[step.Grid];
    ZOzeVuzuroVize* t = step.SameGrid ? s : grids[1 - step.Grid];
    for (int i = 0; i < 2; ++i) Apply(*grids[i], step.Settings[i]);
    const int visRows = std::max(1, std::min(s->VisibleRowCount(), s->RowCount() - s->FixedRows()));
    const int visCols = std::max(1, std::min(s->VisibleColCount(), s->ColCount() - s->FixedCols()));
    const int lastRow = s->FixedRows() + visRows - 1;
    const int top = s->FixedRows() + step.Top % visRows;
    const int bottom = std::min(top + step.Rows, lastRow);
    const int left = s->FixedCols() + step.Left % visCols;
    const int right = std::min(left + step.Cols, s->FixedCols() + visCols - 1);
    if (step.AllRows) {
        // Ctrl+A: every normal cell, the drag pressed on the first one.
        s->SetSelection({s->FixedCols(), s->FixedRows(), s->ColCount() - 1, s->RowCount() - 1});
    } else {
        if (s->MouseActions().DisjunctRowSelect()) {
            s->SetRowSelect(top, true);
            for (int r = top + 1; r <= bottom + 2 && r <= lastRow; ++r)
                if (step.Flags & (1u << (r - top - 1))) s->SetRowSelect(r, true);
        }
        s->SetSelection({left, top, right, bottom});
    }
    const int tRows = std::max(1, std::min(t->VisibleRowCount(), t->RowCount() - t->FixedRows()));
    const int tCols = std::max(1, std::min(t->VisibleColCount(), t->ColCount() - t->FixedCols()));
    return {s,
            t,
            step.AllRows ? s->FixedCols() : left,
            step.AllRows ? s->FixedRows() : top,
            t->FixedCols() + step.ToCol % tCols,
            t->FixedRows() + step.ToRow % tRows,
            step.Copy};
}

// A grid as the history must give it back: its texts and merged blocks (`Texts`: hidden rows in
// their place) and its fixed rows. A grid that shows no row below its fixed ones, others hidden,
// keeps fewer fixed rows (the framework's rule) and holds the rest back until rows show: those
// count.
inline QString State(ZOzeVuzuroVize& g) {
    const int fixed = std::max(g.FixedRows(), g.FixedRowsHeldBack());
    return Texts(g) + QStringLiteral("\nfixed rows %1").arg(fixed);
}

// Two states alike: exactly, where the same rows are hidden. Where other rows are hidden (rows
// hidden or shown by code since), every row is compared shown, in its real place, and the fixed
// rows; the merged blocks are not (a block that hidden rows cut reads another base meanwhile), but
// no text may be lost, copied or in another row.
inline bool SameState(const QString& x, const QString& y) {
    if (x == y) return true;
    const auto split = [](const QString& state, QStringList& rows, QStringList& shown, QString& fixed) {
        for (const QString& line : state.split('\n'))
            if (line.startsWith(QLatin1String("fixed rows ")))
                fixed = line;
            else if (!line.startsWith(QLatin1String("merged: "))) {
                rows << line;
                shown << (line.startsWith('#') ? line.mid(1) : line);
            }
    };
    QStringList xRows, xShown, yRows, yShown;
    QString xFixed, yFixed;
    split(x, xRows, xShown, xFixed);
    split(y, yRows, yShown, yFixed);
    const auto hidden = [](const QStringList& rows) {
        std::vector<bool> marks;
        for (const QString& row : rows) marks.push_back(row.startsWith('#'));
        return marks;
    };
    return hidden(xRows) != hidden(yRows) && xShown == yShown && xFixed == yFixed;
}

// Every step of the grids' stores undone (or redone): through one store an undo or a redo may take
// a step of the other grid, once they share a history. `each` runs after every step undone.
inline void UndoAll(ZOzeVuzuroVize* const (&grids)[2], bool redo = false,
                    const std::function<void()>& each = {}) {
    for (bool more = true; more;) {
        more = false;
        for (ZOzeVuzuroVize* h : grids)
            while (grid::TZvGridUndoRedo* store = h->UndoRedo()) {
                const int level = store->Level();
                redo ? store->Redo() : store->Undo();
                if (store->Level() == level) break;
                more = true;
                if (each) each();
            }
    }
}

// Runs the steps on the two grids (each linked to its own undo store, or none), calling `drag`
// for each drag and `press` for the presses and typing of a press step (which checks its own
// rules, PressBlock; without `press` the step does nothing); answers the first broken invariant
// ("" when none) with the steps that led to it. After every step, over all rows, shown and hidden:
// - no text is gone from the grids that the step did not delete (a drop writes over texts, a
//   removal or an edit deletes them; an undo or a redo is checked by the next ones);
// - a drag that moved (the source answered a move) made no text show more often: a move copies
//   nothing;
// - an undo or a redo made no text show more often than it ever showed after another step: no
//   undo or redo copies a text;
// - no text the grids began with is out of reach (in a grid, or given back by undoing every step)
//   unless a step deleted it (a store ends its history at a row change it cannot follow, and with
//   it the way back to what earlier steps deleted);
// - undoing every step gives both grids back exactly (texts, merged blocks, hidden rows, fixed
//   rows) as they began, or as the last removal or insertion of rows by code left them (or a
//   hidden or shown row where the history ended): rows hidden or shown since are compared shown,
//   each in its real place (SameState); redoing every step gives them back exactly as they are;
//   with a MaxLevel that trimmed the oldest steps,
//   undoing every step gives a state the grids passed through before (the two together once they
//   share a history), the one before the oldest step kept.
inline std::string Play(ZOzeVuzuroVize& a, ZOzeVuzuroVize& b, const std::vector<TStep>& steps,
                        const std::function<void(const TDrag&)>& drag, std::ostream* trace = nullptr,
                        const TPressInput& press = {}) {
    std::string log;
    ZOzeVuzuroVize* const grids[2] = {&a, &b};
    QString base[2] = {State(a), State(b)};
    std::set<QString> reach;
    for (const auto& [text, n] : Count({&a, &b})) reach.insert(text);
    const std::set<QString> originals = reach;
    // How often each text showed at most after a step other than an undo or a redo, in both grids
    // and in each: an undo or a redo gives back a state the grids were in, never more copies. A
    // text a copy made more of may show more often than ever in both grids together: a row change
    // the history cannot follow takes the copy's step out of the history (the copy stays), while
    // the other grid's steps before it stay and give back what that grid held; in each grid it
    // shows no more often than ever there.
    std::map<QString, int> most = Count({&a, &b}, true);
    std::map<QString, int> mostIn[2] = {Count({&a}, true), Count({&b}, true)};
    std::set<QString> copies;
    const auto atMost = [&](const std::map<QString, int>& bound) {
        const auto at = [](const std::map<QString, int>& m, const QString& text) {
            const auto it = m.find(text);
            return it == m.end() ? 0 : it->second;
        };
        for (const auto& [text, n] : Count({&a, &b}, true)) {
            const int limit =
                copies.count(text) ? at(mostIn[0], text) + at(mostIn[1], text) : at(bound, text);
            if (n > limit)
                return "\"" + text.toStdString() + "\" shows " + std::to_string(n) + " times, " +
                       std::to_string(limit) + " at most before";
        }
        return std::string();
    };
    // Texts deleted by an earlier step: a store that ends its history may take the way back to them
    // with it.
    std::set<QString> deletedBefore;
    const auto lost = [&](const std::map<QString, int>& before, const std::map<QString, int>& deleted) {
        const std::map<QString, int> after = Count({&a, &b}, true);
        for (const auto& [text, n] : before) {
            const auto it = after.find(text);
            const int have = it == after.end() ? 0 : it->second;
            const auto del = deleted.find(text);
            if (have < n - (del == deleted.end() ? 0 : del->second))
                return "\"" + text.toStdString() + "\" lost (" + std::to_string(n) + " before, " +
                       std::to_string(have) + " after, " +
                       std::to_string(del == deleted.end() ? 0 : del->second) + " deleted by the step)";
        }
        return std::string();
    };
    // Where the last drag out of each grid started: an edit there types into a cell a move emptied.
    ui::TPoint dragStart[2] = {{-1, -1}, {-1, -1}};
    // With a MaxLevel, the states both grids passed through while everything was undone and redone
    // (and those they were left in by a step), since the last change of rows outside the history:
    // once the oldest steps are trimmed, undoing everything leads to one of them, the state before
    // the oldest step kept (histories that join order their steps as they were last redone), and
    // to no other (never one a text is lost from or copied into).
    std::vector<std::pair<QString, QString>> passed;
    const auto wasPassed = [&](const QString(&states)[2]) {
        const bool joint = a.UndoRedo() && b.UndoRedo() && a.UndoRedo()->SharesHistoryWith(*b.UndoRedo());
        for (int i = 0; i < 2; ++i) {
            const bool found = std::any_of(passed.begin(), passed.end(), [&](const auto& p) {
                // Shared, the two grids' states must have been passed together.
                const bool other = !joint || SameState(i == 0 ? p.second : p.first, states[1 - i]);
                return SameState(i == 0 ? p.first : p.second, states[i]) && other;
            });
            if (!found) return false;
        }
        return true;
    };
    const auto both = [&] {
        return "\na " + Size(a) + ":\n" + Texts(a).toStdString() + "\nb " + Size(b) + ":\n" +
               Texts(b).toStdString();
    };
    try {
        for (std::size_t index = 0; index < steps.size(); ++index) {
            const TStep& step = steps[index];
            log += Describe(step) + "; ";
            ZOzeVuzuroVize* g = grids[step.Grid];
            std::map<QString, int> deleted;
            // The done steps' items each store's history holds: a hide or show the history follows,
            // or keeps as a view item, leaves them; one that ends the history takes them.
            const auto history = [&] {
                std::vector<std::pair<const grid::TZvGridUndoRedo*, int>> items;
                for (ZOzeVuzuroVize* h : grids) {
                    const grid::TZvGridUndoRedo* store = h->UndoRedo();
                    int done = 0;
                    for (int i = 0; store && i < store->Level(); ++i)
                        done += store->Items()[static_cast<std::size_t>(i)].Kind != grid::TUndoKind::View;
                    items.emplace_back(store, done);
                }
                return items;
            };
            const auto historyBefore = history();
            // Rows of the grid's merged blocks, and its hidden rows (real indexes): a row of a block
            // hidden or shown makes the block read another base, which the history does not hold.
            const auto rowsOf = [&](bool hidden) {
                std::set<int> rows;
                for (int r = 0; r < g->AllRowCount(); ++r) {
                    if (hidden ? !g->IsHiddenRow(r)
                               : g->IsHiddenRow(r) || g->RealToDisplRow(r) >= g->RowCount())
                        continue;
                    for (int c = 0; !hidden && c < g->AllColCount(); ++c)
                        if (g->IsMergedCell(c, g->RealToDisplRow(r))) rows.insert(r);
                    if (hidden) rows.insert(r);
                }
                return rows;
            };
            const std::set<int> blockRowsBefore = rowsOf(false), hiddenBefore = rowsOf(true);
            if (step.Kind == TStep::TKind::Undo || step.Kind == TStep::TKind::Redo) {
                if (grid::TZvGridUndoRedo* store = g->UndoRedo())
                    step.Kind == TStep::TKind::Undo ? store->Undo() : store->Redo();
                if (const std::string copied = atMost(most); !copied.empty())
                    return copied + " after: " + log + both();
            } else if (step.Kind == TStep::TKind::Drag) {
                const TDrag d = PrepareDrag(grids, step);
                ZOzeVuzuroVize* s = d.Source;
                ZOzeVuzuroVize* t = d.Target;
                dragStart[step.Grid] = {d.FromCol, d.FromRow};
                const std::map<QString, int> before = Count({&a, &b}), coveredBefore = Count({&a, &b}, true);
                const TCoveredCells underBlocks[2] = {CoveredCells(a), CoveredCells(b)};
                const QString sourceBefore = Texts(*s), targetTexts = Texts(*t);
                // What the drop itself writes over in its grid may go; nothing else may.
                const std::vector<QStringList> targetBefore = Rows(*t);
                std::map<QString, int> overwritten;
                t->OnOleDropped = [&](ui::TComponent*, const ui::TGridRect& dropped) {
                    overwritten = WrittenOver(targetBefore, *t, dropped);
                };
                int effect = ui::DROPEFFECT_NONE;
                s->OnOleDragStop = [&](ui::TComponent*, int e) { effect = e; };
                drag(d);
                t->OnOleDropped = nullptr;
                s->OnOleDragStop = nullptr;
                const auto states = [&] {
                    return "\nsource before:\n" + sourceBefore.toStdString() + "\ntarget before:\n" +
                           targetTexts.toStdString() + "\nsource after:\n" + Texts(*s).toStdString() +
                           "\ntarget after:\n" + Texts(*t).toStdString();
                };
                if (const std::string broken = lost(before, overwritten); !broken.empty())
                    return broken + " after: " + log + states();
                // A move takes what it carried out of its source: no text is held more often,
                // under a block or not (a copy kept unseen under a block shows once the block
                // splits).
                if (effect == ui::DROPEFFECT_MOVE && !s->DragDropSettings().OleCopyAlways)
                    for (const auto& [text, n] : Count({&a, &b}, true)) {
                        const auto it = coveredBefore.find(text);
                        const int had = it == coveredBefore.end() ? 0 : it->second;
                        if (had > 0 && n > had)
                            return "the move copied \"" + text.toStdString() + "\" (" + std::to_string(had) +
                                   " before, " + std::to_string(n) + " after) after: " + log + states();
                    }
                else
                    for (const auto& [text, n] : Count({&a, &b}, true)) {
                        const auto it = coveredBefore.find(text);
                        if (n > (it == coveredBefore.end() ? 0 : it->second)) copies.insert(text);
                    }
                deleted = overwritten;
                for (int i = 0; i < 2; ++i)
                    if (const std::string hides = BaseTextUnderItsBlock(*grids[i], &underBlocks[i]);
                        !hides.empty())
                        return hides + " after: " + log + states();
            } else if (step.Kind == TStep::TKind::PressBlock) {
                const std::map<QString, int> before = Count({&a, &b}, true);
                const std::string broken =
                    PressBlock(*g, *grids[1 - step.Grid], step, static_cast<int>(index), press, deleted);
                if (!broken.empty()) return broken + " after: " + log;
                if (const std::string gone = lost(before, deleted); !gone.empty())
                    return gone + " after: " + log;
            } else {
                const std::map<QString, int> before = Count({&a, &b}, true);
                if (step.Kind == TStep::TKind::Edit && step.AtDragSource)
                    deleted = EditAt(*g, dragStart[step.Grid], static_cast<int>(index));
                else
                    deleted = Outside(*g, step, static_cast<int>(index));
                if (const std::string broken = lost(before, deleted); !broken.empty())
                    return broken + " after: " + log;
            }
            if (step.Kind != TStep::TKind::Undo && step.Kind != TStep::TKind::Redo) {
                for (const auto& [text, n] : Count({&a, &b}, true)) most[text] = std::max(most[text], n);
                for (int i = 0; i < 2; ++i)
                    for (const auto& [text, n] : Count({grids[i]}, true))
                        mostIn[i][text] = std::max(mostIn[i][text], n);
            }
            if (trace) *trace << Describe(step) << both() << "\n";
            // Steps recorded in the history (or in none) leave the way back as it was, and so do
            // rows hidden or shown, which the history follows: undoing everything still gives the
            // start (SameState: every row in its real place). Rows removed or inserted by code, and
            // rows hidden or shown where the history ends (it dropped steps) or inside a merged
            // block (which then reads another base), set where undoing everything leads from now on.
            bool blockRebased = false;
            if (step.Kind == TStep::TKind::Hide || step.Kind == TStep::TKind::Show) {
                const std::set<int> hiddenAfter = rowsOf(true), blockRowsAfter = rowsOf(false);
                for (const std::set<int>* changed : {&hiddenBefore, &hiddenAfter})
                    for (const int r : *changed)
                        if ((hiddenBefore.count(r) != hiddenAfter.count(r)) &&
                            (blockRowsBefore.count(r) || blockRowsAfter.count(r)))
                            blockRebased = true;
            }
            const bool outside = step.Kind == TStep::TKind::Remove || step.Kind == TStep::TKind::Insert ||
                                 ((step.Kind == TStep::TKind::Hide || step.Kind == TStep::TKind::Show) &&
                                  (history() != historyBefore || blockRebased));
            // A store with a MaxLevel drops the oldest steps as new ones come: undoing everything
            // then leads as far back as the steps kept.
            const bool limits = (a.UndoRedo() && a.UndoRedo()->MaxLevel() > 0) ||
                                (b.UndoRedo() && b.UndoRedo()->MaxLevel() > 0);
            const bool limited = limits && step.Kind != TStep::TKind::Undo && step.Kind != TStep::TKind::Redo;
            const QString now[2] = {State(a), State(b)};
            const int levels[2] = {a.UndoRedo() ? a.UndoRedo()->Level() : 0,
                                   b.UndoRedo() ? b.UndoRedo()->Level() : 0};
            std::vector<std::pair<QString, QString>> walk{{now[0], now[1]}};
            UndoAll(grids, false, [&] {
                if (limits) walk.emplace_back(State(a), State(b));
            });
            const QString undone[2] = {State(a), State(b)};
            // Only what shows counts: a text under a merged block is out of reach once a history
            // that ends takes the undo that would uncover it.
            std::set<QString> reachable;
            const auto shownTexts = [&] {
                for (ZOzeVuzuroVize* h : grids)
                    for (const QString& row : RealRows(*h, true))
                        for (const QString& text : QString(row).remove(QRegularExpression("^#")).split('|'))
                            if (originals.count(text)) reachable.insert(text);
            };
            shownTexts();
            for (int i = 0; i < 2; ++i)
                while (grid::TZvGridUndoRedo* store = grids[i]->UndoRedo()) {
                    const int level = store->Level();
                    if (level >= levels[i]) break;
                    store->Redo();
                    if (store->Level() == level) break;
                    if (limits) walk.emplace_back(State(a), State(b));
                }
            shownTexts();
            // Trimmed, undoing everything leads to a state passed before this step.
            const bool trimmed = limited && wasPassed(undone);
            if (outside) passed.clear();
            if (limits) passed.insert(passed.end(), walk.begin(), walk.end());
            for (int i = 0; i < 2; ++i) {
                const char* name = i == 0 ? "a" : "b";
                ZOzeVuzuroVize& h = *grids[i];
                if (!SameState(now[i], State(h)))
                    return std::string("redoing everything does not give ") + name + " back after: " + log +
                           "\nbefore:\n" + now[i].toStdString() + "\nredone:\n" + State(h).toStdString();
                if (!h.UndoRedo() || outside) {
                    base[i] = h.UndoRedo() ? undone[i] : now[i];
                } else if (trimmed && !SameState(base[i], undone[i])) {
                    base[i] = undone[i];
                } else if (!SameState(base[i], undone[i])) {
                    return std::string("undoing everything does not give ") + name + " back" +
                           (limited ? " (nor a state the grids passed before, where trimming leads)" : "") +
                           " after: " + log + "\nexpected:\n" + base[i].toStdString() + "\nundone:\n" +
                           undone[i].toStdString();
                }
            }
            for (const QString& text : reach)
                if (!reachable.count(text) && !deleted.count(text) && !deletedBefore.count(text))
                    return "\"" + text.toStdString() +
                           "\" is in neither grid and no undo gives it back after: " + log + both();
            reach = std::move(reachable);
            for (const auto& [text, n] : deleted) deletedBefore.insert(text);
        }
    } catch (const std::exception& e) {
        return std::string("exception \"") + e.what() + "\" in: " + log;
    }
    return {};
}

// The fewest steps of a failing sequence that still fail: steps are left out one at a time, last
// first, while the rest fails; `run` plays steps on fresh grids and answers what broke ("" none).
inline std::vector<TStep> Shrink(std::vector<TStep> steps,
                                 const std::function<std::string(const std::vector<TStep>&)>& run) {
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (std::size_t i = steps.size(); i-- > 0;) {
            std::vector<TStep> fewer = steps;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            if (!run(fewer).empty()) {
                steps = std::move(fewer);
                shorter = true;
            }
        }
    }
    return steps;
}

}  // namespace dragsequence
