// The grid's clipboard: copied text and formats, cut with undo, paste of text, rich text and cells,
// and the smart paste into a larger selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "grid/core/cell_properties.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/services/cell_stream.h"
#include "grid/services/clipboard_formats.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/messages.h"

namespace grid {
namespace {

void Editable(ZOzeVuzuroVize& g, int cols, int rows) {
    g.SetColCount(cols);
    g.SetRowCount(rows);
    g.SetOptions(g.Options() | ui::goEditing);
}

QString Column(ZOzeVuzuroVize& g, int col, int from, int to) {
    QStringList out;
    for (int r = from; r <= to; ++r) out << g.GetCellEx(col, r);
    return out.join(',');
}

TEST(GridClipboard, SelectionAsText) {
    struct TCase {
        std::string Name;
        std::function<void(ZOzeVuzuroVize&)> Setup;
        ui::TGridRect Rect;
        QString Want;
    };
    const std::vector<TCase> cases = {
        {"a block of two rows, each row ended",
         [](ZOzeVuzuroVize&) {},
         {1, 1, 2, 2},
         "1:1\t2:1\r\n1:2\t2:2\r\n"},
        {"one row has no line break", [](ZOzeVuzuroVize&) {}, {1, 1, 2, 1}, "1:1\t2:1"},
        {"a cell's CR LF becomes one LF, quoted",
         [](ZOzeVuzuroVize& g) { g.SetCellEx(1, 1, QStringLiteral("x\r\ny\rz")); },
         {1, 1, 1, 1},
         "\"x\ny\nz\""},
        {"HTML tags stripped when asked",
         [](ZOzeVuzuroVize& g) {
             g.Navigation().CopyHTMLTagsToClipboard = false;
             g.SetCellEx(1, 1, QStringLiteral("<b>bold</b>"));
         },
         {1, 1, 1, 1},
         "bold"},
        {"rich text as its plain text",
         [](ZOzeVuzuroVize& g) { g.SetCellEx(1, 1, QStringLiteral("{\\rtf1\\ansi plain}")); },
         {1, 1, 1, 1},
         "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        g.SetColCount(4);
        g.SetRowCount(4);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) g.SetCellEx(col, r, QStringLiteral("%1:%2").arg(col).arg(r));
        c.Setup(g);
        EXPECT_EQ(g.SelectionToText(c.Rect, false), c.Want);
        EXPECT_EQ(g.ClipTopLeft(), (ui::TPoint{c.Rect.Left, c.Rect.Top}));
    }
}

TEST(GridClipboard, CopyPutsEveryFormatInOneSet) {
    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(4);
    g.Navigation().AllowRTFClipboard = true;
    g.Navigation().AllowFmtClipboard = true;
    g.SetCellEx(1, 1, QStringLiteral("{\\rtf1\\ansi caf\\'e9}"));
    g.SetCellEx(2, 1, QStringLiteral("x"));
    g.SetSelection({1, 1, 2, 1});
    ui::Clipboard().SetAsText(QStringLiteral("old"));
    g.CopySelectionToClipboard();
    EXPECT_EQ(g.ClipLastOp(), coCopy);
    EXPECT_EQ(ui::Clipboard().AsText(), QStringLiteral("caf\u00e9\tx"));
    // 8-bit rich text: no UTF-16 zero bytes.
    EXPECT_EQ(ui::Clipboard().GetFormat(CF_RTF()), QByteArray("{\\rtf1\\ansi caf\\'e9}"));
    const TGridStreamHeader h = ReadGridStreamHeader(ui::Clipboard().GetFormat(CF_CELLBLOCK()));
    EXPECT_EQ(h.ColCount, 2);
    EXPECT_EQ(h.RowCount, 1);
    EXPECT_EQ(h.ID, g.StreamID());
}

TEST(GridClipboard, OneUndoRestoresACut) {
    ZOzeVuzuroVize g(nullptr);
    Editable(g, 4, 4);
    TZvGridUndoRedo undo(nullptr);
    g.SetUndoRedo(&undo);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) g.SetCellEx(c, r, QStringLiteral("v%1%2").arg(c).arg(r));
    g.GetCellProperties(2, 2)->SetReadOnly(true);
    g.SetSelection({1, 1, 2, 2});
    ui::TRect told;
    g.OnCellsChanged = [&](ui::TComponent*, const ui::TRect& r) { told = r; };
    g.CutSelectionToClipboard();
    EXPECT_EQ(ui::Clipboard().AsText(), QStringLiteral("v11\tv21\r\nv12\tv22\r\n"));
    EXPECT_EQ(Column(g, 1, 1, 2), QStringLiteral(","));
    EXPECT_EQ(g.GetCellEx(2, 2), QStringLiteral("v22")) << "a read-only cell stays";
    EXPECT_EQ(told.Right, 2);
    EXPECT_EQ(g.ClipLastOp(), coCut);
    undo.Undo();
    EXPECT_EQ(Column(g, 1, 1, 2), QStringLiteral("v11,v12"));
    EXPECT_EQ(Column(g, 2, 1, 2), QStringLiteral("v21,v22"));
    g.SetUndoRedo(nullptr);
}

// A cut of disjunct rows or columns empties the normal cells it copied, never the fixed cells'
// captions nor a hidden column's texts, as one step: undo gives every cell back, redo cuts again.
TEST(GridClipboard, ACutOfDisjunctRowsOrColumnsIsOneStepOfTheCopiedCells) {
    // The texts of every real cell, row by row.
    const auto texts = [](ZOzeVuzuroVize& g) {
        QStringList rows;
        for (int r = 0; r < g.RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < g.AllColCount(); ++c) row << g.Cells(c, r);
            rows << row.join(',');
        }
        return rows.join(QLatin1Char('\n')).toStdString();
    };
    struct TCase {
        const char* Name;
        bool Rows, Fmt;
        std::vector<int> Selected;        // real rows, or real columns
        int Hidden;                       // a real column hidden first, or -1
        int BlockRows;                    // rows of a block over columns 1 and 2 from row 3, or 0
        std::vector<ui::TPoint> Emptied;  // real cells
    };
    const std::vector<TCase> cases = {
        {"a row", true, false, {3}, -1, 0, {{1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {"a row with the cell format and a block", true, true, {3}, -1, 1, {{1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {"rows side by side with the cell format and a block over both",
         true,
         true,
         {3, 4},
         -1,
         2,
         {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}},
        {"a row beside a hidden column", true, false, {3}, 2, 0, {{1, 3}, {3, 3}, {4, 3}}},
        {"a column", false, false, {3}, -1, 0, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"a column with the cell format", false, true, {3}, -1, 0, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 5, 5);
        g.Navigation().AllowFmtClipboard = c.Fmt;
        TZvGridUndoRedo undo(nullptr);
        g.SetUndoRedo(&undo);
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 5; ++col) g.SetCellEx(col, r, QStringLiteral("%1:%2").arg(col).arg(r));
        g.GetCellProperties(3, 3)->SetBrushColor(ui::clRed);
        if (c.Hidden >= 0) g.HideColumn(c.Hidden);
        if (c.BlockRows > 0) g.MergeCells(1, 3, 2, c.BlockRows);
        const std::string before = texts(g);
        if (c.Rows) {
            g.MouseActions().SetDisjunctRowSelect(true);
            for (int r : c.Selected) g.SetRowSelect(r, true);
        } else {
            g.MouseActions().SetDisjunctColSelect(true);
            for (int col : c.Selected) g.SetColSelect(g.DisplColIndex(col), true);
        }
        g.CutSelectionToClipboard();
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 5; ++col) {
                const bool emptied = std::count(c.Emptied.begin(), c.Emptied.end(), ui::TPoint{col, r}) > 0;
                EXPECT_EQ(g.Cells(col, r), emptied ? QString() : QStringLiteral("%1:%2").arg(col).arg(r))
                    << col << "," << r;
            }
        EXPECT_EQ(g.HasCellProperties(3, 3), !c.Fmt) << "the cell format goes with the cut";
        EXPECT_EQ(g.MergeCount(), 0);
        const std::string cut = texts(g);
        ASSERT_TRUE(undo.CanUndo());
        undo.Undo();
        EXPECT_FALSE(undo.CanUndo()) << "one step";
        EXPECT_EQ(texts(g), before);
        ASSERT_TRUE(g.HasCellProperties(3, 3));
        EXPECT_EQ(g.GetGridObject(3, 3)->BrushColor(), ui::clRed);
        EXPECT_EQ(g.MergeCount(), c.BlockRows > 0 ? 1 : 0);
        undo.Redo();
        EXPECT_EQ(texts(g), cut);
        EXPECT_EQ(g.MergeCount(), 0);
        g.SetUndoRedo(nullptr);
    }
}

// Each cell of rows first .. first + rows - 1, columns left .. left + cols - 1: its text, then its
// properties (or "-") with its check box.
std::string PropsSnapshot(ZOzeVuzuroVize& g, int left, int first, int cols = 3, int rows = 3) {
    QStringList cells;
    for (int r = first; r < first + rows; ++r)
        for (int c = left; c < left + cols; ++c) {
            QString s = g.Cells(c, r) + QLatin1Char('|');
            if (!g.HasCellProperties(c, r)) {
                cells << s + QLatin1Char('-');
                continue;
            }
            const TCellProperties* p = g.GetGridObject(c, r);
            s += QStringLiteral("brush %1 font %2 ro %3 span %4,%5,%6")
                     .arg(p->BrushColor())
                     .arg(p->FontColor())
                     .arg(p->ReadOnly())
                     .arg(p->IsBaseCell())
                     .arg(p->CellSpanX())
                     .arg(p->CellSpanY());
            if (const TCellGraphic* graphic = g.GetCellGraphic(c, r))
                s += QStringLiteral(" box %1 %2 %3")
                         .arg(graphic->CellType())
                         .arg(graphic->CellBoolean())
                         .arg(graphic->CellCheckBoxState());
            cells << s;
        }
    return cells.join(QLatin1Char('\n')).toStdString();
}

// A cut with the cell format frees the cut cells' properties (their formats, their check boxes, the
// blocks they leave); one undo gives every text, format, box state and block back, a redo frees them
// again, and either holds through rows inserted above by code in between.
TEST(GridClipboard, UndoOfACutWithTheCellFormatGivesBackTheCellsProperties) {
    const auto snapshot = [](ZOzeVuzuroVize& g, int first) { return PropsSnapshot(g, 1, first); };
    struct TCase {
        const char* Name;
        int Inserted;  // rows inserted above the cut by code, after it
    };
    for (const TCase c : {TCase{"as cut", 0}, TCase{"a row inserted above by code after the cut", 1}}) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 5, 5);
        g.Navigation().AllowFmtClipboard = true;
        TZvGridUndoRedo undo(nullptr);
        g.SetUndoRedo(&undo);
        g.SetCellEx(1, 1, QStringLiteral("a"));
        g.GetCellProperties(1, 1)->SetBrushColor(ui::clRed);
        g.GetCellProperties(1, 1)->SetFontColor(ui::clBlue);
        g.SetCellEx(2, 1, QStringLiteral("label"));
        g.AddCheckBox(2, 1, true, false);  // a plain box: its state is the graphic's
        g.AddCheckBox(3, 1, true, true);   // a data box: its state is the text
        g.AddCheckBox(1, 2, ui::cbGrayed);
        g.SetCellEx(1, 3, QStringLiteral("ro"));
        g.GetCellProperties(1, 3)->SetReadOnly(true);  // its text stays, its format goes
        g.SetCellEx(2, 2, QStringLiteral("m"));
        g.SetGridCell(3, 3, QStringLiteral("own"));  // a covered cell's own text
        g.MergeCells(2, 2, 2, 2);
        const std::string before = snapshot(g, 1);
        g.SetSelection({1, 1, 3, 3});
        g.CutSelectionToClipboard();
        const std::string cut = snapshot(g, 1);
        for (int r = 1; r <= 3; ++r)
            for (int col = 1; col <= 3; ++col) EXPECT_FALSE(g.HasCellProperties(col, r)) << col << "," << r;
        EXPECT_EQ(g.Cells(1, 3), QStringLiteral("ro"));
        EXPECT_EQ(g.MergeCount(), 0);
        if (c.Inserted > 0) g.InsertRows(1, c.Inserted);
        for (int round = 0; round < 2; ++round) {
            undo.Undo();
            EXPECT_EQ(snapshot(g, 1 + c.Inserted), before);
            EXPECT_EQ(g.MergeCount(), 1);
            EXPECT_TRUE(g.IsChecked(2, 1 + c.Inserted));
            undo.Redo();
            EXPECT_EQ(snapshot(g, 1 + c.Inserted), cut);
            EXPECT_EQ(g.MergeCount(), 0);
        }
        // The store ends holding the freed properties, and frees them.
    }
}

// A paste with the cell format over cells with formats and check boxes of their own, and over
// plain ones: one undo gives every cell its text, format and box (with its state) back and takes
// away the properties the paste brought; redo pastes them again, each way more than once.
TEST(GridClipboard, UndoOfAPasteWithTheCellFormatGivesBackTheFormatsItReplaced) {
    ZOzeVuzuroVize g(nullptr);
    Editable(g, 8, 6);
    g.Navigation().AllowFmtClipboard = true;
    TZvGridUndoRedo undo(nullptr);
    g.SetUndoRedo(&undo);
    // The source, columns 1 .. 3: formats, a plain box, a data box, a plain cell.
    g.SetCellEx(1, 1, QStringLiteral("a"));
    g.GetCellProperties(1, 1)->SetBrushColor(ui::clRed);
    g.SetCellEx(2, 1, QStringLiteral("label"));
    g.AddCheckBox(2, 1, true, false);
    g.AddCheckBox(3, 1, true, true);
    g.SetCellEx(1, 2, QStringLiteral("b"));
    g.GetCellProperties(2, 2)->SetFontColor(ui::clBlue);
    g.SetCellEx(3, 3, QStringLiteral("c"));
    // The target, columns 4 .. 6: formats and boxes the paste replaces, and cells without any.
    g.SetCellEx(4, 1, QStringLiteral("x"));
    g.GetCellProperties(4, 1)->SetFontColor(ui::clGreen);
    g.AddCheckBox(5, 1, ui::cbGrayed);
    g.SetCellEx(6, 1, QStringLiteral("y"));
    g.GetCellProperties(6, 1)->SetReadOnly(true);
    g.AddCheckBox(5, 2, false, false);
    g.GetCellProperties(4, 3)->SetBrushColor(ui::clYellow);
    const std::string before = PropsSnapshot(g, 4, 1);
    g.SetSelection({1, 1, 3, 3});
    g.CopySelectionToClipboard();
    undo.Reset();
    g.SetSelection({4, 1, 4, 1});
    g.PasteSelectionFromClipboard();
    const std::string pasted = PropsSnapshot(g, 4, 1);
    // A source cell with properties brings them; one without leaves the target's (its box stays).
    ASSERT_EQ(g.GetGridObject(4, 1)->BrushColor(), ui::clRed);
    ASSERT_EQ(g.GetCellGraphic(5, 1)->CellType(), ctCheckBox);
    ASSERT_TRUE(g.IsChecked(5, 1));
    ASSERT_NE(g.GetCellGraphic(5, 2), nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo.CanUndo());
        undo.Undo();
        EXPECT_FALSE(undo.CanUndo()) << "one step";
        EXPECT_EQ(PropsSnapshot(g, 4, 1), before);
        undo.Redo();
        EXPECT_EQ(PropsSnapshot(g, 4, 1), pasted);
    }
    // The store ends holding properties of both kinds, and frees them.
}

// What code gives a cell after a paste with the cell format stays with the cell through the paste's
// undo and redo: a merged block made over cells that had no properties, a control taken out of the
// cell (and freed), which undo must not put back.
TEST(GridClipboard, UndoOfAPasteWithTheCellFormatKeepsWhatCodeGaveTheCellsSince) {
    struct TCase {
        const char* Name;
        bool TargetFormatted;  // the target cells had properties before the paste
        std::function<void(ZOzeVuzuroVize&)> After;
        std::function<void(ZOzeVuzuroVize&)> Check;
    };
    const TCase cases[] = {
        {"a block made over cells the paste gave properties", false,
         [](ZOzeVuzuroVize& g) { g.MergeCells(4, 5, 3, 1); },
         [](ZOzeVuzuroVize& g) {
             EXPECT_EQ(g.MergeCount(), 1);
             for (int c = 4; c <= 6; ++c) EXPECT_TRUE(g.IsMergedCell(c, 5)) << c;
             EXPECT_EQ(g.BaseCell(6, 5), (ui::TPoint{4, 5}));
         }},
        {"a block made over formatted cells", true, [](ZOzeVuzuroVize& g) { g.MergeCells(4, 5, 3, 1); },
         [](ZOzeVuzuroVize& g) {
             EXPECT_EQ(g.MergeCount(), 1);
             for (int c = 4; c <= 6; ++c) EXPECT_TRUE(g.IsMergedCell(c, 5)) << c;
         }},
        {"a control taken out and freed", true,
         [](ZOzeVuzuroVize& g) {
             ui::TControl* control = g.GetCellControls(5, 5);
             g.SetCellControls(5, 5, nullptr);
             delete control;
         },
         [](ZOzeVuzuroVize& g) { EXPECT_EQ(g.GetCellControls(5, 5), nullptr); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 10, 10);
        g.Navigation().AllowFmtClipboard = true;
        TZvGridUndoRedo undo(nullptr);
        g.SetUndoRedo(&undo);
        g.SetCellEx(1, 1, QStringLiteral("s"));
        g.GetCellProperties(1, 1)->SetBrushColor(ui::clRed);
        g.SetCellEx(2, 1, QStringLiteral("u"));
        g.GetCellProperties(2, 1)->SetBrushColor(ui::clRed);
        if (c.TargetFormatted) {
            g.GetCellProperties(5, 5)->SetFontColor(ui::clGreen);
            g.GetCellProperties(6, 5)->SetFontColor(ui::clGreen);
            g.SetCellControls(5, 5, new ui::TControl(nullptr));
        }
        g.SetSelection({1, 1, 2, 1});
        g.CopySelectionToClipboard();
        undo.Reset();
        g.SetSelection({5, 5, 5, 5});
        g.PasteSelectionFromClipboard();
        ASSERT_EQ(g.GetGridObject(5, 5)->BrushColor(), ui::clRed);
        c.After(g);
        for (int round = 0; round < 2; ++round) {
            undo.Undo();
            c.Check(g);
            EXPECT_NE(g.GetGridObject(5, 5)->BrushColor(), ui::clRed) << "the paste is undone";
            undo.Redo();
            c.Check(g);
            EXPECT_EQ(g.GetGridObject(5, 5)->BrushColor(), ui::clRed);
        }
        delete g.GetCellControls(5, 5);
        g.SetCellControls(5, 5, nullptr);
        g.SetUndoRedo(nullptr);
    }
}

// Cells cleared by code with a store linked and no step open: their properties go, as without a
// store (the grid may hold properties only in rows that were hidden when it was last cleared).
TEST(GridClipboard, CellsClearedOutsideAStepLoseTheirPropertiesWithAStoreLinked) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a store linked" : "no store");
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 6, 10);
        TZvGridUndoRedo undo(nullptr);
        if (linked) g.SetUndoRedo(&undo);
        g.GetCellProperties(2, 5)->SetBrushColor(ui::clRed);
        g.AddCheckBox(3, 5, true, false);
        g.HideRow(5);
        g.Clear();
        g.UnHideRowsAll();
        g.ClearRows(5, 1);
        EXPECT_FALSE(g.HasCellProperties(2, 5));
        EXPECT_FALSE(g.HasCellProperties(3, 5));
        g.SetUndoRedo(nullptr);
    }
}

// Generated sequences of the steps that change cell formats, with the cell format on: pastes of
// blocks (formats, check boxes of each kind, a merged block) anywhere, cuts, rows removed, edits,
// undos and redos. After each sequence, undoing everything gives every cell its text, format, box
// and block back as they began, and redoing everything gives the end back. The seed is printed;
// ZELTO_FORMAT_SEED replays one (ZELTO_FORMAT_SEQUENCES: how many from it).
TEST(GridClipboard, GeneratedFormatStepsUndoAndRedoExactly) {
    const unsigned first = qEnvironmentVariableIsSet("ZELTO_FORMAT_SEED")
                               ? qEnvironmentVariable("ZELTO_FORMAT_SEED").toUInt()
                               : 41001u;
    const int sequences = qEnvironmentVariableIsSet("ZELTO_FORMAT_SEQUENCES")
                              ? qEnvironmentVariable("ZELTO_FORMAT_SEQUENCES").toInt()
                              : (qEnvironmentVariableIsSet("ZELTO_FORMAT_SEED") ? 1 : 150);
    std::printf("format sequence seed %u\n", first);
    for (unsigned seed = first; seed < first + static_cast<unsigned>(sequences); ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 8, 12);
        g.Navigation().AllowFmtClipboard = true;
        TZvGridUndoRedo undo(nullptr);
        g.SetUndoRedo(&undo);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 8; ++c)
                if (pick(3) > 0) g.SetCellEx(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        for (int k = 0; k < 10; ++k) {
            const int c = 1 + pick(7), r = 1 + pick(11);
            switch (pick(5)) {
                case 0: g.GetCellProperties(c, r)->SetBrushColor(ui::clRed); break;
                case 1: g.GetCellProperties(c, r)->SetFontColor(ui::clBlue); break;
                case 2: g.AddCheckBox(c, r, pick(2) == 0, false); break;
                case 3: g.AddCheckBox(c, r, pick(2) == 0, true); break;
                default: g.AddCheckBox(c, r, ui::cbGrayed); break;
            }
        }
        g.MergeCells(2 + pick(3), 2 + pick(6), 2, 2);
        undo.Reset();
        // Columns a paste added stay, empty, after its undo (a change of layout, as a column move
        // is): the grid is compared over the columns it had, and the others must be empty.
        const auto state = [&](int cols) {
            return PropsSnapshot(g, 0, 0, cols, g.RowCount()) + "\nmerged " + std::to_string(g.MergeCount());
        };
        const auto added = [&](int cols) {
            return PropsSnapshot(g, cols, 0, g.ColCount() - cols, g.RowCount());
        };
        const int cols = g.ColCount();
        const std::string start = state(cols);
        std::string steps;
        const auto rect = [&](int rows) {
            const int l = 1 + pick(g.ColCount() - 1), t = 1 + pick(std::max(1, g.RowCount() - 1));
            return ui::TGridRect{l, t, std::min(g.ColCount() - 1, l + pick(3)),
                                 std::min(g.RowCount() - 1, t + pick(rows))};
        };
        for (int step = 0; step < 12 && g.RowCount() > 3; ++step) {
            const int kind = pick(10);
            if (kind < 4) {
                const ui::TGridRect from = rect(3);
                const int col = 1 + pick(g.ColCount() - 1), row = 1 + pick(g.RowCount() - 1);
                steps += "paste " + std::to_string(from.Left) + "," + std::to_string(from.Top) + "-" +
                         std::to_string(from.Right) + "," + std::to_string(from.Bottom) + " at " +
                         std::to_string(col) + "," + std::to_string(row) + "; ";
                g.SetSelection(from);
                g.CopySelectionToClipboard();
                g.SetSelection({col, row, col, row});
                g.PasteSelectionFromClipboard();
            } else if (kind < 5) {
                const ui::TGridRect from = rect(2);
                steps += "cut " + std::to_string(from.Left) + "," + std::to_string(from.Top) + "-" +
                         std::to_string(from.Right) + "," + std::to_string(from.Bottom) + "; ";
                g.SetSelection(from);
                g.CutSelectionToClipboard();
            } else if (kind < 6) {
                const int row = 1 + pick(g.RowCount() - 2), count = 1 + pick(2);
                steps += "remove " + std::to_string(row) + "+" + std::to_string(count) + "; ";
                undo.BeginStep();
                g.RemoveRows(row, count);
                undo.EndStep();
            } else if (kind < 7) {
                const int col = 1 + pick(g.ColCount() - 1), row = 1 + pick(g.RowCount() - 1);
                steps += "edit " + std::to_string(col) + "," + std::to_string(row) + "; ";
                const QString text = QStringLiteral("e%1").arg(step);
                undo.RegisterChange(col, row, g.GetCellEx(col, row), text);
                g.SetCellEx(col, row, text);
            } else if (kind < 9) {
                steps += "undo; ";
                undo.Undo();
            } else {
                steps += "redo; ";
                undo.Redo();
            }
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + steps);
        while (undo.CanRedo()) undo.Redo();
        const int endCols = g.ColCount();
        const std::string end = state(endCols);
        while (undo.CanUndo()) undo.Undo();
        ASSERT_EQ(state(cols), start) << "undoing everything";
        const std::string none = added(cols);
        ASSERT_EQ(none.find_first_not_of("|-\n"), std::string::npos) << "an added column holds " << none;
        while (undo.CanRedo()) undo.Redo();
        ASSERT_EQ(state(endCols), end) << "redoing everything";
        g.SetUndoRedo(nullptr);
    }
}

// A text beside a plain or a tri-state check box (whose state is the box's, not the text's): a cut
// of it without the cell format records a change of the text, and undo and redo write the text,
// never the box's state; a toggle of the box is still undone as a change of its state.
TEST(GridClipboard, UndoOfACutTextBesideACheckBoxGivesTheTextBackAndKeepsTheBox) {
    ZOzeVuzuroVize g(nullptr);
    Editable(g, 4, 4);
    TZvGridUndoRedo undo(nullptr);
    g.SetUndoRedo(&undo);
    g.SetCellEx(1, 1, QStringLiteral("plain"));
    g.AddCheckBox(1, 1, true, false);
    g.SetCellEx(2, 1, QStringLiteral("tri"));
    g.AddCheckBox(2, 1, ui::cbGrayed);
    const auto state = [&] {
        return QStringLiteral("%1 %2 | %3 %4")
            .arg(g.GetCellEx(1, 1))
            .arg(g.GetCellGraphic(1, 1)->CellBoolean())
            .arg(g.GetCellEx(2, 1))
            .arg(static_cast<int>(g.GetCellGraphic(2, 1)->CellCheckBoxState()))
            .toStdString();
    };
    const std::string before = state();
    g.SetSelection({1, 1, 2, 1});
    g.CutSelectionToClipboard();
    const std::string cut = state();
    ASSERT_NE(cut, before);
    for (int round = 0; round < 2; ++round) {
        undo.Undo();
        EXPECT_EQ(state(), before);
        undo.Redo();
        EXPECT_EQ(state(), cut);
    }
    undo.Undo();
    ASSERT_TRUE(g.ToggleCheckCell(1, 1, true));
    const std::string toggled = state();
    ASSERT_NE(toggled, before);
    undo.Undo();
    EXPECT_EQ(state(), before);
    undo.Redo();
    EXPECT_EQ(state(), toggled);
    // A value pasted into a plain box sets its state: undo gives the state back.
    const bool checked = g.GetCellGraphic(1, 1)->CellBoolean();
    g.SetPastedCell(1, 1, checked ? g.GetCheckFalse(1, 1) : g.GetCheckTrue(1, 1));
    const std::string pasted = state();
    ASSERT_NE(pasted, toggled);
    undo.Undo();
    EXPECT_EQ(state(), toggled);
    undo.Redo();
    EXPECT_EQ(state(), pasted);
    g.SetUndoRedo(nullptr);
}

// A cut that removes the rows it empties (`caRemove`, whole rows selected) is one step with the
// removal: undo gives the rows back with their texts, redo takes them again, and the step before
// it stays undoable.
TEST(GridClipboard, ACutThatRemovesRowsIsOneStepWithTheRemoval) {
    ZOzeVuzuroVize g(nullptr);
    Editable(g, 4, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) g.SetCellEx(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
    g.SetOptions(g.Options() | ui::goRowSelect);
    g.Navigation().ClipboardCutAction = caRemove;
    TZvGridUndoRedo undo(nullptr);
    g.SetUndoRedo(&undo);
    undo.RegisterChange(1, 7, g.GetCellEx(1, 7), QStringLiteral("p"));
    g.SetCellEx(1, 7, QStringLiteral("p"));
    const QString before = Column(g, 1, 0, g.RowCount() - 1);
    g.SetSelection({1, 3, 3, 4});
    g.CutSelectionToClipboard();
    ASSERT_EQ(g.RowCount(), 6);
    const QString cut = Column(g, 1, 0, g.RowCount() - 1);
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(Column(g, 1, 0, g.RowCount() - 1), before);
    EXPECT_EQ(g.GetCellEx(0, 3), QStringLiteral("0:3"));
    undo.Redo();
    EXPECT_EQ(Column(g, 1, 0, g.RowCount() - 1), cut);
    undo.Undo();
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_EQ(g.GetCellEx(1, 7), QStringLiteral("1:7"));
    g.SetUndoRedo(nullptr);
}

// The properties a cut with the cell format frees go with the cell's text change: a cut of one
// cell is one change, which MaxLevel counts once and which goes alone with its row removed by code,
// so the change before the cut stays undoable.
TEST(GridClipboard, TheFreedPropertiesOfACutCellGoWithItsTextChange) {
    struct TCase {
        const char* Name;
        int MaxLevel;
        bool RemoveRow;  // the cut cell's row removed by code after the cut
    };
    for (const TCase c :
         {TCase{"MaxLevel 2", 2, false}, TCase{"the cut cell's row removed by code", 0, true}}) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 4, 4);
        g.Navigation().AllowFmtClipboard = true;
        TZvGridUndoRedo undo(nullptr);
        undo.SetMaxLevel(c.MaxLevel);
        g.SetUndoRedo(&undo);
        g.GetCellProperties(2, 2)->SetBrushColor(ui::clRed);
        undo.RegisterChange(1, 1, QString(), QStringLiteral("typed"));
        g.SetCellEx(1, 1, QStringLiteral("typed"));
        g.SetCellEx(2, 2, QStringLiteral("x"));
        g.SetSelection({2, 2, 2, 2});
        g.CutSelectionToClipboard();
        if (c.RemoveRow) {
            g.RemoveRows(2, 1);
        } else {
            undo.Undo();
            EXPECT_EQ(g.GetCellEx(2, 2), QStringLiteral("x"));
            ASSERT_TRUE(g.HasCellProperties(2, 2));
            EXPECT_EQ(g.GetGridObject(2, 2)->BrushColor(), ui::clRed);
        }
        ASSERT_TRUE(undo.CanUndo());
        undo.Undo();
        EXPECT_TRUE(g.GetCellEx(1, 1).isEmpty());
    }
}

TEST(GridClipboard, PasteOfText) {
    struct TCase {
        std::string Name;
        QString Clip;
        std::function<void(ZOzeVuzuroVize&)> Setup;
        std::function<void(ZOzeVuzuroVize&)> Check;
    };
    const std::vector<TCase> cases = {
        {"three lines grow a two-row grid", "a\r\nb\r\nc\r\n", [](ZOzeVuzuroVize&) {},
         [](ZOzeVuzuroVize& g) {
             EXPECT_GE(g.RowCount(), 3);
             EXPECT_EQ(Column(g, 2, 0, 2), QStringLiteral("a,b,c"));
         }},
        {"without row growth the third line is dropped", "a\r\nb\r\nc\r\n",
         [](ZOzeVuzuroVize& g) { g.Navigation().AllowClipboardRowGrow = false; },
         [](ZOzeVuzuroVize& g) {
             EXPECT_EQ(g.RowCount(), 2);
             EXPECT_EQ(Column(g, 2, 0, 1), QStringLiteral("a,b"));
         }},
        {"a quoted field keeps its line break", "\"one\ntwo\"\tz", [](ZOzeVuzuroVize&) {},
         [](ZOzeVuzuroVize& g) {
             EXPECT_EQ(g.GetCellEx(2, 0), QStringLiteral("one\ntwo"));
             EXPECT_EQ(g.GetCellEx(3, 0), QStringLiteral("z"));
         }},
        {"insert mode inserts a row per line", "a\r\nb",
         [](ZOzeVuzuroVize& g) {
             g.Navigation().ClipboardPasteAction = paInsert;
             g.SetCellEx(2, 0, QStringLiteral("old0"));
             g.SetCellEx(2, 1, QStringLiteral("old1"));
         },
         [](ZOzeVuzuroVize& g) { EXPECT_EQ(Column(g, 2, 0, 3), QStringLiteral("a,b,old0,old1")); }},
        {"text with LF breaks splits into rows, a quoted LF stays", "a\tb\n\"x\ny\"\tc\n",
         [](ZOzeVuzuroVize&) {},
         [](ZOzeVuzuroVize& g) {
             EXPECT_EQ(Column(g, 2, 0, 1), QStringLiteral("a,x\ny"));
             EXPECT_EQ(g.GetCellEx(3, 1), QStringLiteral("c"));
         }},
        {"past the last shown column of a grid with a hidden column a field is left out", "a\tb",
         [](ZOzeVuzuroVize& g) {
             g.SetCellEx(0, 0, QStringLiteral("keep"));
             g.HideColumn(1);
             g.Navigation().AllowClipboardColGrow = false;
         },
         [](ZOzeVuzuroVize& g) {
             EXPECT_EQ(g.GetCellEx(3, 0), QStringLiteral("a"));
             EXPECT_EQ(g.GetCellEx(0, 0), QStringLiteral("keep")) << "never written over column 0";
             EXPECT_TRUE(g.GetCellEx(1, 0).isEmpty()) << "nor the hidden column";
         }},
        {"past the last shown column of a grid with a hidden column the grid grows to the field", "a\tb",
         [](ZOzeVuzuroVize& g) {
             g.SetCellEx(0, 0, QStringLiteral("keep"));
             g.HideColumn(1);
         },
         [](ZOzeVuzuroVize& g) {
             EXPECT_EQ(g.ColCount(), 4);
             EXPECT_EQ(g.GetCellEx(g.DisplToRealCol(3), 0), QStringLiteral("b"));
             EXPECT_EQ(g.GetCellEx(0, 0), QStringLiteral("keep"));
             EXPECT_TRUE(g.GetCellEx(1, 0).isEmpty());
         }},
        {"no editing changes nothing", "a\tb",
         [](ZOzeVuzuroVize& g) { g.SetOptions(g.Options() & ~ui::goEditing); },
         [](ZOzeVuzuroVize& g) {
             EXPECT_TRUE(g.GetCellEx(2, 0).isEmpty());
             EXPECT_EQ(g.ColCount(), 4);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 4, 2);
        g.SetFixedRows(0);
        g.SetFixedCols(0);
        c.Setup(g);
        ui::Clipboard().SetAsText(c.Clip);
        int rows = 0, cols = 0;
        g.PasteFromClipboardCore(2, 0, rows, cols);
        c.Check(g);
    }
}

// A paste that grew the grid (a block past its last column or row) is undone with the columns and
// rows it added: one undo gives back the texts and the counts, redo grows the grid again and
// writes the block, as text and as the grid's own cells. Undo once gave the texts back and left
// the grown columns.
TEST(GridClipboard, UndoOfAPasteThatGrewTheGridGivesBackItsCounts) {
    struct TCase {
        const char* Name;
        ui::TGridRect Copied;
        ui::TPoint At;
        bool Cols, Rows;  // the paste grows the columns, the rows
        int Hidden = -1;  // a real column hidden before the copy
    };
    const TCase cases[] = {
        {"two columns at the last column", {1, 1, 2, 1}, {10, 1}, true, false},
        {"two rows at the last row", {1, 1, 1, 2}, {1, 3}, false, true},
        {"two by two at the last cell", {1, 1, 2, 2}, {10, 3}, true, true},
        {"three columns at the column before the last", {1, 2, 3, 2}, {9, 2}, true, false},
        {"two columns at the last shown column, a column hidden", {1, 1, 2, 1}, {9, 1}, true, false, 5},
    };
    for (const TCase& c : cases)
        for (const bool cells : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Name << (cells ? ", the grid's cells" : ", text"));
            ZOzeVuzuroVize g(nullptr);
            Editable(g, 11, 4);
            g.Navigation().AllowFmtClipboard = cells;
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 11; ++col)
                    g.SetCellEx(col, r, QStringLiteral("%1:%2").arg(col).arg(r));
            if (c.Hidden >= 0) g.HideColumn(c.Hidden);
            const int shown = g.ColCount();
            TZvGridUndoRedo undo(nullptr);
            g.SetUndoRedo(&undo);
            g.SetSelection(c.Copied);
            g.CopySelectionToClipboard();
            // Every real cell's text, and which columns are hidden.
            const auto texts = [&g] {
                QStringList all;
                for (int r = 0; r < 8; ++r)
                    for (int col = 0; col < 14; ++col) all << g.GetCellEx(col, r);
                for (int col = 0; col < 14; ++col) all << (g.IsHiddenColumn(col) ? "hidden" : "");
                return all.join(u'|');
            };
            const QString before = texts();
            // Ctrl+V.
            g.SetSelection({c.At.X, c.At.Y, c.At.X, c.At.Y});
            g.PasteSelectionFromClipboard();
            const int cols = g.ColCount(), rows = g.RowCount();
            // The block's last column is the grid's last; its rows reach the last row at least.
            EXPECT_EQ(cols, c.Cols ? c.At.X + c.Copied.Right - c.Copied.Left + 1 : shown);
            EXPECT_EQ(rows > 4, c.Rows);
            // The block's corners landed (displayed columns, as the selection names them).
            const auto shownCell = [&g](int col, int row) { return g.GetCellEx(g.DisplToRealCol(col), row); };
            EXPECT_EQ(shownCell(c.At.X, c.At.Y), shownCell(c.Copied.Left, c.Copied.Top));
            EXPECT_EQ(
                shownCell(c.At.X + c.Copied.Right - c.Copied.Left, c.At.Y + c.Copied.Bottom - c.Copied.Top),
                shownCell(c.Copied.Right, c.Copied.Bottom));
            const QString pasted = texts();
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                ASSERT_TRUE(undo.CanUndo());
                undo.Undo();
                EXPECT_FALSE(undo.CanUndo()) << "one step";
                EXPECT_EQ(g.ColCount(), shown);
                EXPECT_EQ(g.RowCount(), 4);
                EXPECT_EQ(texts(), before);
                undo.Redo();
                EXPECT_EQ(g.ColCount(), cols);
                EXPECT_EQ(g.RowCount(), rows);
                EXPECT_EQ(texts(), pasted);
            }
            g.SetUndoRedo(nullptr);
        }
}

TEST(GridClipboard, SmartPasteFillsTheSelection) {
    const rtl::FormatSettings& fs = ui::AppFormatSettings();
    auto date = [&](int y, int m, int d) {
        return QString::fromStdString(rtl::DateToStr(rtl::EncodeDate(y, m, d), fs));
    };
    struct TCase {
        std::string Name;
        QString Clip;
        ui::TGridRect Sel;
        int Col;  // the column (or row, for a one-row selection) to read
        bool ByRow;
        QString Want;
    };
    const std::vector<TCase> cases = {
        {"1 and 3 make a series", "1\r\n3\r\n", {1, 1, 1, 6}, 1, false, "1,3,5,7,9,11"},
        {"decimals step by their difference",
         "1" + QString(fs.DecimalSeparator) + "5\r\n2\r\n",
         {1, 1, 1, 4},
         1,
         false,
         QStringLiteral("1.50,2.00,2.50,3.00").replace('.', fs.DecimalSeparator)},
        {"two days make consecutive days",
         date(2024, 1, 1) + "\r\n" + date(2024, 1, 2) + "\r\n",
         {1, 1, 1, 4},
         1,
         false,
         QStringList{date(2024, 1, 1), date(2024, 1, 2), date(2024, 1, 3), date(2024, 1, 4)}.join(',')},
        {"two months make the first of each month",
         date(2024, 1, 1) + "\r\n" + date(2024, 2, 1) + "\r\n",
         {1, 1, 1, 4},
         1,
         false,
         QStringList{date(2024, 1, 1), date(2024, 2, 1), date(2024, 3, 1), date(2024, 4, 1)}.join(',')},
        {"a, b repeat", "a\r\nb\r\n", {1, 1, 1, 6}, 1, false, "a,b,a,b,a,b"},
        {"a, b repeat without a final break too", "a\r\nb", {1, 1, 1, 6}, 1, false, "a,b,a,b,a,b"},
        {"a, b, c repeat along a row", "a\tb\tc", {1, 1, 6, 1}, 1, true, "a,b,c,a,b,c"},
        {"1 and 3 along a row", "1\t3", {1, 1, 5, 1}, 1, true, "1,3,5,7,9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 8, 8);
        g.Navigation().AllowSmartClipboard = true;
        g.SetSelection(c.Sel);
        ui::Clipboard().SetAsText(c.Clip);
        g.PasteSelectionFromClipboard();
        QStringList got;
        if (c.ByRow)
            for (int col = c.Sel.Left; col <= c.Sel.Right; ++col) got << g.GetCellEx(col, c.Col);
        else
            got << Column(g, c.Col, c.Sel.Top, c.Sel.Bottom);
        EXPECT_EQ(got.join(','), c.Want);
    }
}

TEST(GridClipboard, OneValueFillsAThreeByThreeSelection) {
    ZOzeVuzuroVize g(nullptr);
    Editable(g, 6, 6);
    g.Navigation().AllowSmartClipboard = true;
    std::vector<ui::TPoint> asked;
    g.OnClipboardBeforePasteCell = [&](ui::TComponent*, int c, int r, QString&, bool&) {
        asked.push_back({c, r});
    };
    g.SetSelection({1, 1, 3, 3});
    ui::Clipboard().SetAsText(QStringLiteral("v"));
    g.PasteSelectionFromClipboard();
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(g.GetCellEx(c, r), QStringLiteral("v")) << c << "," << r;
    EXPECT_EQ(asked.size(), 9u) << "the first pass asks once, the fill eight times";
    EXPECT_EQ(std::count(asked.begin() + 1, asked.end(), ui::TPoint{1, 1}), 0);
}

TEST(GridClipboard, RichTextPastesIntoOneCellAs8Bit) {
    ZOzeVuzuroVize g(nullptr);
    Editable(g, 4, 4);
    g.Navigation().AllowRTFClipboard = true;
    ui::Clipboard().Clear();
    ui::Clipboard().SetFormat(CF_RTF(), QByteArray("{\\rtf1 \xe9}\0junk", 14));
    int rows = 0, cols = 0;
    EXPECT_EQ(g.PasteFromClipboardCore(1, 1, rows, cols), 0);
    EXPECT_EQ(g.GetCellEx(1, 1), QStringLiteral("{\\rtf1 \u00e9}"));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 1);
}

TEST(GridClipboard, CellsWithColoursAndMergesTravelToAnotherGrid) {
    ZOzeVuzuroVize a(nullptr);
    a.SetColCount(5);
    a.SetRowCount(5);
    a.Navigation().AllowFmtClipboard = true;
    a.SetCellEx(1, 1, QStringLiteral("wide"));
    a.MergeCells(1, 1, 2, 1);
    a.GetCellProperties(1, 1)->SetBrushColor(ui::clAqua);
    a.GetCellProperties(1, 2)->SetFontColor(0x00123456);
    a.SetSelection({1, 1, 2, 2});
    a.CopySelectionToClipboard();

    ZOzeVuzuroVize b(nullptr);
    Editable(b, 3, 3);
    b.Navigation().AllowFmtClipboard = true;
    int rows = 0, cols = 0;
    EXPECT_EQ(b.PasteFromClipboardCore(2, 2, rows, cols), 4);
    EXPECT_GE(b.ColCount(), 4) << "the grid grows to hold the block";
    EXPECT_GE(b.RowCount(), 4);
    EXPECT_EQ(b.GetCellEx(2, 2), QStringLiteral("wide"));
    EXPECT_TRUE(b.IsMergedCell(3, 2));
    EXPECT_EQ(b.GetCellProperties(2, 2)->BrushColor(), ui::clAqua);
    EXPECT_EQ(b.GetCellProperties(2, 3)->FontColor(), 0x00123456);
}

// A pasted block counts its columns over the shown ones, as pasted text does: a hidden column
// between them keeps its cell.
TEST(GridClipboard, APastedBlockPassesOverHiddenColumns) {
    ZOzeVuzuroVize a(nullptr);
    a.SetColCount(4);
    a.SetRowCount(3);
    a.Navigation().AllowFmtClipboard = true;
    a.SetCellEx(1, 1, QStringLiteral("x"));
    a.SetCellEx(2, 1, QStringLiteral("y"));
    a.SetSelection({1, 1, 2, 1});
    a.CopySelectionToClipboard();

    ZOzeVuzuroVize b(nullptr);
    Editable(b, 5, 3);
    b.Navigation().AllowFmtClipboard = true;
    b.SetCellEx(2, 1, QStringLiteral("hidden"));
    b.HideColumn(2);
    int rows = 0, cols = 0;
    b.PasteFromClipboardCore(1, 1, rows, cols);
    EXPECT_EQ(b.GetCellEx(1, 1), QStringLiteral("x"));
    EXPECT_EQ(b.GetCellEx(3, 1), QStringLiteral("y"));
    EXPECT_EQ(b.GetCellEx(2, 1), QStringLiteral("hidden"));
}

TEST(GridClipboard, ADamagedCellBlockIsRefusedBeforeTheGridChanges) {
    ZOzeVuzuroVize g(nullptr);
    Editable(g, 3, 3);
    g.Navigation().AllowFmtClipboard = true;
    g.SetCellEx(0, 0, QStringLiteral("kept"));
    ui::Clipboard().Clear();
    ui::Clipboard().SetFormat(CF_CELLBLOCK(), QByteArray("TPF0\x0bTGridPropIO\0\x08"
                                                         "ColCount\x04\xff\xff\xff\x7f\0\0",
                                                         33));
    int rows = 0, cols = 0;
    EXPECT_THROW(g.PasteFromClipboardCore(1, 1, rows, cols), rtl::Exception);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.GetCellEx(0, 0), QStringLiteral("kept"));
}

// A block whose far corner passes 2^31, or that would make the grid hold more cells than an int
// counts, is refused before anything of the grid changes; one that fits pastes.
TEST(GridClipboard, ABlockTheGridCannotHoldIsRefusedBeforeTheGridChanges) {
    // The clipboard's block: a row of `cols` cells copied from another grid, one of two rows so
    // that the block is not the whole grid (whose stream would replace the target whole).
    auto copyRow = [](int cols) {
        ZOzeVuzuroVize a(nullptr);
        a.SetColCount(cols);
        a.SetRowCount(2);
        a.SetFixedCols(0);
        a.SetFixedRows(0);
        a.Navigation().AllowFmtClipboard = true;
        a.SetCellEx(0, 0, QStringLiteral("first"));
        a.SetSelection({0, 0, cols - 1, 0});
        a.CopySelectionToClipboard();
    };
    struct TCase {
        const char* Name;
        int BlockCols, GridRows, Col, Row;
        bool Insert, Refused;
    };
    const TCase cases[] = {
        {"two cells pasted where their right edge passes 2^31", 2, 3, 2147483646, 0, false, true},
        {"a cell pasted where its bottom passes 2^31", 1, 3, 0, 2147483647, false, true},
        {"4096 columns into a grid of 2^20 rows", 4096, 1 << 20, 2048, 0, false, true},
        {"2048 columns into a grid of 2^20 - 1 rows: 2^31 - 2048 cells", 2048, (1 << 20) - 1, 0, 0, false,
         false},
        {"the same block inserted: one row more passes 2^31 - 1", 2048, (1 << 20) - 1, 0, 0, true, true},
        {"4096 columns into a small grid", 4096, 3, 2048, 0, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        copyRow(c.BlockCols);
        ZOzeVuzuroVize g(nullptr);
        Editable(g, 3, c.GridRows);
        g.Navigation().AllowFmtClipboard = true;
        g.Navigation().AllowClipboardColGrow = true;
        g.Navigation().AllowClipboardRowGrow = true;
        if (c.Insert) g.Navigation().ClipboardPasteAction = paInsert;
        g.SetCellEx(0, 0, QStringLiteral("kept"));
        int rows = 0, cols = 0;
        if (c.Refused) {
            try {
                g.PasteFromClipboardCore(c.Col, c.Row, rows, cols);
                ADD_FAILURE() << "pasted";
            } catch (const rtl::Exception& e) {
                EXPECT_NE(e.Message().find("larger than it can hold (2147483647 cells)"), std::string::npos)
                    << e.Message();
            }
            EXPECT_EQ(g.ColCount(), 3);
            EXPECT_EQ(g.RowCount(), c.GridRows);
            EXPECT_EQ(g.GetCellEx(0, 0), QStringLiteral("kept"));
        } else {
            EXPECT_EQ(g.PasteFromClipboardCore(c.Col, c.Row, rows, cols), c.BlockCols);
            EXPECT_EQ(g.GetCellEx(c.Col, c.Row), QStringLiteral("first"));
            EXPECT_GE(g.ColCount(), c.Col + c.BlockCols);
        }
    }
}

TEST(GridClipboard, TextBlockSize) {
    struct TCase {
        QString Text;
        int Cols, Lines;
    };
    const std::vector<TCase> cases = {
        {"a\tb\r\nc", 2, 1},
        {"a\r\nb\r\n", 1, 2},
        {"", 1, 0},
        {"a\tb\tc\rd", 3, 1},
    };
    for (const auto& c : cases) {
        int cols = 0, lines = 0;
        ZOzeVuzuroVize::TextBlockSize(c.Text, cols, lines);
        EXPECT_EQ(cols, c.Cols) << c.Text.toStdString();
        EXPECT_EQ(lines, c.Lines) << c.Text.toStdString();
    }
}

}  // namespace
}  // namespace grid
