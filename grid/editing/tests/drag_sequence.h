#pragma once
// Random sequences of drags between two grids and inside one, with undos and redos, checked after
// every step: no text goes that a drop did not write over, and undoing every step of each grid's
// undo store gives the grid back as it began (redoing them all, as it was). A sequence is a list of
// steps made from a seed before it runs, so a failing one can be shrunk to the fewest steps that
// still fail. The drags are made by the caller (a scripted drag loop offscreen, the real pointer
// on an X server).
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"

namespace dragsequence {

using grid::ZOzeVuzuroVize;

// Every text of a grid row by row (empty cells at a row's end left out: columns a drop added stay),
// then every cell's place in a merged block: "base" with its spans, or "in" with its distance from
// the base cell.
inline QString Texts(ZOzeVuzuroVize& g) {
    QStringList all, merged;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.AllColCount(); ++c) {
            row << g.Cells(c, r);
            const grid::TCellSpan span = grid::TSpanRecord::SpanOf(g, c, r);
            if (span.X >= 0 || span.Y >= 0)
                merged << QStringLiteral("%1,%2 %3 %4,%5")
                              .arg(c)
                              .arg(r)
                              .arg(span.Base ? "base" : "in")
                              .arg(span.X)
                              .arg(span.Y);
        }
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
        all << row.join('|');
    }
    if (!merged.isEmpty()) all << "merged: " + merged.join("; ");
    return all.join('\n');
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

// How many times each text shows in the grids' cells. A cell a merged block covers shows its base
// cell's text: its own, kept unseen under the block, is no text a drag carries (undo still gives
// it back: Texts holds it).
inline std::map<QString, int> Count(std::initializer_list<ZOzeVuzuroVize*> grids) {
    std::map<QString, int> n;
    for (ZOzeVuzuroVize* g : grids)
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->AllColCount(); ++c) {
                const bool covered = g->IsMergedCell(c, r) && g->BaseCell(c, r) != ui::TPoint{c, r};
                if (!covered && !g->Cells(c, r).isEmpty()) ++n[g->Cells(c, r)];
            }
    return n;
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

// The drag settings one grid has for a drag.
struct TSettings {
    bool RemoveRows, EntireRows, InsertRows, AppendRows, CopyAlways, FmtClipboard, RowSelect, Disjunct;
};

// One step of a sequence. The cells are picks taken modulo the rows and columns in view when the
// step runs, so every step still runs when others before it are left out.
struct TStep {
    enum class TKind { Undo, Redo, Drag } Kind = TKind::Undo;
    int Grid = 0;  // the grid undone or redone, or the drag's source (0: a, 1: b)
    bool SameGrid = false;
    TSettings Settings[2] = {};
    int Top = 0, Rows = 0, Left = 0, Cols = 0;  // the selection: first row and column, extents
    unsigned Flags = 0;                         // under disjunct selection, rows flagged below
    int ToCol = 0, ToRow = 0;
    bool Copy = false;
};

// The steps of the sequence of a seed; without blocks no drag carries the cell block (text only).
inline std::vector<TStep> Generate(unsigned seed, int steps, bool blocks = true) {
    std::mt19937 rnd(seed);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    const auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    std::vector<TStep> out;
    for (int i = 0; i < steps; ++i) {
        TStep s;
        const int op = pick(1, 10);
        s.Kind = op <= 2 ? TStep::TKind::Undo : op == 3 ? TStep::TKind::Redo : TStep::TKind::Drag;
        s.Grid = pick(0, 1);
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
        }
        out.push_back(s);
    }
    return out;
}

inline std::string Describe(const TStep& s) {
    const char* name[2] = {"a", "b"};
    std::ostringstream o;
    if (s.Kind == TStep::TKind::Undo) return std::string("undo ") + name[s.Grid];
    if (s.Kind == TStep::TKind::Redo) return std::string("redo ") + name[s.Grid];
    const int t = s.SameGrid ? s.Grid : 1 - s.Grid;
    // Each grid's settings as letters: Remove rows, Entire rows, Insert rows, Append rows, copy
    // Always, Format block, row Select, Disjunct.
    const auto letters = [](const TSettings& d) {
        std::string l;
        for (const auto& [on, c] : {std::pair{d.RemoveRows, 'R'},
                                    {d.EntireRows, 'E'},
                                    {d.InsertRows, 'I'},
                                    {d.AppendRows, 'A'},
                                    {d.CopyAlways, 'C'},
                                    {d.FmtClipboard, 'F'},
                                    {d.RowSelect, 'S'},
                                    {d.Disjunct, 'D'}})
            if (on) l += c;
        return l.empty() ? std::string("-") : l;
    };
    o << "drag " << name[s.Grid] << "[" << letters(s.Settings[s.Grid]) << "] rows " << s.Top << "+" << s.Rows
      << " flags " << s.Flags << " cols " << s.Left << "+" << s.Cols << " to " << name[t] << "["
      << letters(s.Settings[t]) << "] " << s.ToCol << "," << s.ToRow << (s.Copy ? " copy" : "");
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
    g.Navigation().AllowClipboardAlways = true;
    g.SetOptions(s.RowSelect ? g.Options() | ui::goRowSelect : g.Options() & ~ui::goRowSelect);
    g.MouseActions().SetDisjunctRowSelect(s.RowSelect && s.Disjunct);
    g.ClearRowSelect();
    g.SetTopRow(g.FixedRows());
    g.SetLeftCol(g.FixedCols());
}

// Runs the steps on the two grids (each linked to its own undo store), calling `drag` for each
// drag; answers the first broken invariant ("" when none) with the steps that led to it.
inline std::string Play(ZOzeVuzuroVize& a, ZOzeVuzuroVize& b, const std::vector<TStep>& steps,
                        const std::function<void(const TDrag&)>& drag, std::ostream* trace = nullptr) {
    const QString startA = Texts(a), startB = Texts(b);
    std::string log;
    ZOzeVuzuroVize* grids[2] = {&a, &b};
    try {
        for (const TStep& step : steps) {
            log += Describe(step) + "; ";
            ZOzeVuzuroVize* g = grids[step.Grid];
            if (step.Kind == TStep::TKind::Undo) {
                g->UndoRedo()->Undo();
            } else if (step.Kind == TStep::TKind::Redo) {
                g->UndoRedo()->Redo();
            } else {
                ZOzeVuzuroVize* s = g;
                ZOzeVuzuroVize* t = step.SameGrid ? s : grids[1 - step.Grid];
                for (int i = 0; i < 2; ++i) Apply(*grids[i], step.Settings[i]);
                const int visRows =
                    std::max(1, std::min(s->VisibleRowCount(), s->RowCount() - s->FixedRows()));
                const int visCols =
                    std::max(1, std::min(s->VisibleColCount(), s->ColCount() - s->FixedCols()));
                const int lastRow = s->FixedRows() + visRows - 1;
                const int top = s->FixedRows() + step.Top % visRows;
                const int bottom = std::min(top + step.Rows, lastRow);
                const int left = s->FixedCols() + step.Left % visCols;
                const int right = std::min(left + step.Cols, s->FixedCols() + visCols - 1);
                if (s->MouseActions().DisjunctRowSelect()) {
                    s->SetRowSelect(top, true);
                    for (int r = top + 1; r <= bottom + 2 && r <= lastRow; ++r)
                        if (step.Flags & (1u << (r - top - 1))) s->SetRowSelect(r, true);
                }
                s->SetSelection({left, top, right, bottom});
                const int tRows = std::max(1, std::min(t->VisibleRowCount(), t->RowCount() - t->FixedRows()));
                const int tCols = std::max(1, std::min(t->VisibleColCount(), t->ColCount() - t->FixedCols()));
                const TDrag d{s,
                              t,
                              left,
                              top,
                              t->FixedCols() + step.ToCol % tCols,
                              t->FixedRows() + step.ToRow % tRows,
                              step.Copy};
                const std::map<QString, int> before = Count({&a, &b});
                const QString sourceBefore = Texts(*s), targetTexts = Texts(*t);
                // What the drop itself writes over in its grid may go; nothing else may.
                const std::vector<QStringList> targetBefore = Rows(*t);
                std::map<QString, int> overwritten;
                t->OnOleDropped = [&](ui::TComponent*, const ui::TGridRect& dropped) {
                    overwritten = WrittenOver(targetBefore, *t, dropped);
                };
                drag(d);
                t->OnOleDropped = nullptr;
                const std::map<QString, int> after = Count({&a, &b});
                for (const auto& [text, n] : before) {
                    const auto it = after.find(text);
                    const int have = it == after.end() ? 0 : it->second;
                    const auto ow = overwritten.find(text);
                    if (have < n - (ow == overwritten.end() ? 0 : ow->second))
                        return "\"" + text.toStdString() + "\" lost (" + std::to_string(n) + " before, " +
                               std::to_string(have) + " after, " +
                               std::to_string(ow == overwritten.end() ? 0 : ow->second) +
                               " written over) after: " + log + "\nsource before:\n" +
                               sourceBefore.toStdString() + "\ntarget before:\n" + targetTexts.toStdString() +
                               "\nsource after:\n" + Texts(*s).toStdString() + "\ntarget after:\n" +
                               Texts(*t).toStdString();
                }
            }
            if (trace)
                *trace << Describe(step) << "\na:\n"
                       << Texts(a).toStdString() << "\nb:\n"
                       << Texts(b).toStdString() << "\n";
            // Each grid's whole history undone gives it back as it began; redone, as it is.
            for (ZOzeVuzuroVize* h : grids) {
                const QString now = Texts(*h);
                const int level = h->UndoRedo()->Level();
                while (h->UndoRedo()->CanUndo()) h->UndoRedo()->Undo();
                if (Texts(*h) != (h == &a ? startA : startB))
                    return std::string("undoing everything of ") + (h == &a ? "a" : "b") +
                           " does not give it back after: " + log + "\nbefore:\n" + now.toStdString() +
                           "\nundone:\n" + Texts(*h).toStdString();
                while (h->UndoRedo()->Level() < level) h->UndoRedo()->Redo();
                if (Texts(*h) != now)
                    return std::string("redoing everything of ") + (h == &a ? "a" : "b") +
                           " does not give it back after: " + log + "\nbefore:\n" + now.toStdString() +
                           "\nredone:\n" + Texts(*h).toStdString();
            }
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
