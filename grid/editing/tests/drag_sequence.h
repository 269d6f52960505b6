#pragma once
// Random sequences of drags between two grids and inside one, with undos and redos, checked after
// every step: no text goes that the sequence did not write over, and undoing every step of each
// grid's undo store gives the grid back as it began (redoing them all, as it was). The drags are
// made by the caller (a scripted drag loop offscreen, the real pointer on an X server).
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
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

// Every text of a grid row by row (empty cells at a row's end left out: columns a drop added stay).
inline QString Texts(ZOzeVuzuroVize& g) {
    QStringList all;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.AllColCount(); ++c) row << g.Cells(c, r);
        while (!row.isEmpty() && row.last().isEmpty()) row.removeLast();
        all << row.join('|');
    }
    return all.join('\n');
}

// How many times each text stands in the grids' cells.
inline std::map<QString, int> Count(std::initializer_list<ZOzeVuzuroVize*> grids) {
    std::map<QString, int> n;
    for (ZOzeVuzuroVize* g : grids)
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->AllColCount(); ++c)
                if (!g->Cells(c, r).isEmpty()) ++n[g->Cells(c, r)];
    return n;
}

// One drag as the generator chose it: from a cell of the source's selection to a cell of the target.
struct TDrag {
    ZOzeVuzuroVize* Source;
    ZOzeVuzuroVize* Target;
    int FromCol, FromRow, ToCol, ToRow;
    bool Copy;  // Ctrl held
};

// Runs `steps` random steps on the two grids (each linked to its own undo store), calling `drag`
// for each drag; answers the first broken invariant ("" when none) with the steps that led to it.
inline std::string RunSteps(ZOzeVuzuroVize& a, ZOzeVuzuroVize& b, unsigned seed, int steps,
                            const std::function<void(const TDrag&)>& drag, std::ostringstream& log);

inline std::string Run(ZOzeVuzuroVize& a, ZOzeVuzuroVize& b, unsigned seed, int steps,
                       const std::function<void(const TDrag&)>& drag) {
    std::ostringstream log;
    try {
        return RunSteps(a, b, seed, steps, drag, log);
    } catch (const std::exception& e) {
        return std::string("exception \"") + e.what() + "\" in: " + log.str();
    }
}

inline std::string RunSteps(ZOzeVuzuroVize& a, ZOzeVuzuroVize& b, unsigned seed, int steps,
                            const std::function<void(const TDrag&)>& drag, std::ostringstream& log) {
    std::mt19937 rnd(seed);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
    const auto chance = [&](int percent) { return pick(1, 100) <= percent; };
    const QString startA = Texts(a), startB = Texts(b);
    for (int step = 0; step < steps; ++step) {
        ZOzeVuzuroVize* grids[2] = {&a, &b};
        const int op = pick(1, 10);
        if (op <= 2) {
            ZOzeVuzuroVize* g = grids[pick(0, 1)];
            log << "undo " << (g == &a ? "a" : "b") << "; ";
            g->UndoRedo()->Undo();
        } else if (op == 3) {
            ZOzeVuzuroVize* g = grids[pick(0, 1)];
            log << "redo " << (g == &a ? "a" : "b") << "; ";
            g->UndoRedo()->Redo();
        } else {
            ZOzeVuzuroVize* s = grids[pick(0, 1)];
            ZOzeVuzuroVize* t = chance(40) ? s : (s == &a ? &b : &a);
            // The settings of this drag, for both grids.
            for (ZOzeVuzuroVize* g : grids) {
                grid::TDragDropSettings& dd = g->DragDropSettings();
                dd.OleDropSource = true;
                dd.OleRemoveRows = chance(50);
                dd.OleEntireRows = chance(40);
                dd.OleInsertRows = chance(50);
                dd.OleAppendRows = chance(30);
                dd.OleCopyAlways = chance(15);
                g->Navigation().AllowFmtClipboard = chance(50);
                g->Navigation().AllowClipboardAlways = true;
                g->SetOptions(chance(50) ? g->Options() | ui::goRowSelect : g->Options() & ~ui::goRowSelect);
                g->MouseActions().SetDisjunctRowSelect((g->Options() & ui::goRowSelect) && chance(50));
                g->ClearRowSelect();
                g->SetTopRow(g->FixedRows());
                g->SetLeftCol(g->FixedCols());
            }
            const int visRows = std::max(1, std::min(s->VisibleRowCount(), s->RowCount() - s->FixedRows()));
            const int visCols = std::max(1, std::min(s->VisibleColCount(), s->ColCount() - s->FixedCols()));
            const int top = s->FixedRows() + pick(0, visRows - 1);
            const int bottom = std::min(top + pick(0, 2), s->FixedRows() + visRows - 1);
            const int left = s->FixedCols() + pick(0, visCols - 1);
            const int right = std::min(left + pick(0, 2), s->FixedCols() + visCols - 1);
            int fromRow = top;
            if (s->MouseActions().DisjunctRowSelect()) {
                s->SetRowSelect(top, true);
                for (int r = top + 1; r <= bottom + 2 && r < s->FixedRows() + visRows; ++r)
                    if (chance(50)) s->SetRowSelect(r, true);
            }
            s->SetSelection({left, top, right, bottom});
            const int tRows = std::max(1, std::min(t->VisibleRowCount(), t->RowCount() - t->FixedRows()));
            const int tCols = std::max(1, std::min(t->VisibleColCount(), t->ColCount() - t->FixedCols()));
            const TDrag d{s,
                          t,
                          left,
                          fromRow,
                          t->FixedCols() + pick(0, tCols - 1),
                          t->FixedRows() + pick(0, tRows - 1),
                          chance(20)};
            const std::map<QString, int> before = Count({&a, &b});
            const QString sourceBefore = Texts(*s), targetTexts = Texts(*t);
            // What the drop itself writes over in its grid may go (any cell of the target whose text
            // the drop changed: a block's drop reports no rectangle of its own; rows it inserted or
            // appended held nothing); nothing else may.
            std::vector<QStringList> targetBefore;
            for (int r = 0; r < t->RowCount(); ++r) {
                QStringList row;
                for (int c = 0; c < t->AllColCount(); ++c) row << t->Cells(c, r);
                targetBefore.push_back(row);
            }
            std::map<QString, int> overwritten;
            const auto onDropped = [&](ui::TComponent*, const ui::TGridRect&) {
                // Rows inserted shift the rows below: those count as written over too (a weaker check
                // there, never a false alarm).
                for (int r = 0; r < std::min(t->RowCount(), static_cast<int>(targetBefore.size())); ++r)
                    for (qsizetype c = 0; c < targetBefore[r].size(); ++c)
                        if (!targetBefore[r][c].isEmpty() &&
                            t->Cells(static_cast<int>(c), r) != targetBefore[r][c])
                            ++overwritten[targetBefore[r][c]];
            };
            t->OnOleDropped = onDropped;
            log << "drag " << (s == &a ? "a" : "b") << " " << left << "," << top << "-" << right << ","
                << bottom << (s->MouseActions().DisjunctRowSelect() ? " flagged" : "")
                << (s->Options() & ui::goRowSelect ? " rowselect" : "") << " to " << (t == &a ? "a" : "b")
                << " " << d.ToCol << "," << d.ToRow << (d.Copy ? " copy" : "") << "; ";
            drag(d);
            t->OnOleDropped = nullptr;
            const std::map<QString, int> after = Count({&a, &b});
            for (const auto& [text, n] : before) {
                const auto it = after.find(text);
                const int have = it == after.end() ? 0 : it->second;
                const auto ow = overwritten.find(text);
                if (have < n - (ow == overwritten.end() ? 0 : ow->second))
                    return "\"" + text.toStdString() + "\" lost after: " + log.str() + "\nsource before:\n" +
                           sourceBefore.toStdString() + "\ntarget before:\n" + targetTexts.toStdString() +
                           "\nsource after:\n" + Texts(*s).toStdString() + "\ntarget after:\n" +
                           Texts(*t).toStdString();
            }
        }
        // Each grid's whole history undone gives it back as it began; redone, as it is.
        for (ZOzeVuzuroVize* g : grids) {
            const QString now = Texts(*g);
            const int level = g->UndoRedo()->Level();
            while (g->UndoRedo()->CanUndo()) g->UndoRedo()->Undo();
            if (Texts(*g) != (g == &a ? startA : startB))
                return std::string("undoing everything of ") + (g == &a ? "a" : "b") +
                       " does not give it back after: " + log.str() + "\n" + Texts(*g).toStdString();
            while (g->UndoRedo()->Level() < level) g->UndoRedo()->Redo();
            if (Texts(*g) != now)
                return std::string("redoing everything of ") + (g == &a ? "a" : "b") +
                       " does not give it back after: " + log.str();
        }
    }
    return {};
}

}  // namespace dragsequence
