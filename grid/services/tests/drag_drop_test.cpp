// Drag and drop of the grid: the unit's acceptance, effects and offered formats, and drops on a
// grid (text into rows, rows moved within the grid, columns, files, rich text and URLs) through
// scripted drags.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/core/cell_properties.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/small_settings.h"
#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "grid/services/cell_stream.h"
#include "grid/services/clipboard_formats.h"
#include "grid/services/grid_drag_drop.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

// Records which virtual each drop reached.
struct TLogTarget : TZVGDropTarget {
    // Holds one entry per virtual call, in call order. The tests compare the whole list, so a drop
    // that reaches a second virtual fails just as one that reaches the wrong virtual does.
    QStringList Log;
    void DropText(ui::TPoint, const QString& s) override { Log << "text " + s; }
    void DropStream(ui::TPoint, rtl::TMemoryStream& ms) override {
        Log << QStringLiteral("cells %1").arg(ms.Size());
    }
    void DropCol(ui::TPoint, int col) override { Log << QStringLiteral("col %1").arg(col); }
    void DropRTF(ui::TPoint, const QString& s) override { Log << "rtf " + s; }
    void DropFiles(ui::TPoint, const QStringList& f) override { Log << "files " + f.join(','); }
    void DropURL(ui::TPoint, const QString& s) override { Log << "url " + s; }
};

// A col of -1 stands for no column. The cell stream is three arbitrary bytes, enough to be carried
// and counted but not a block a grid could load, so tests that drop on a real grid leave it out.
// The result outlives both the stream and the source object, so it cannot refer to either.
std::unique_ptr<QMimeData> Data(const QString& text, const QString& rtf, int col, bool cells) {
    rtl::TMemoryStream ms(std::vector<std::uint8_t>{1, 2, 3});
    return TSourceDataObject(text, rtf, col, cells ? &ms : nullptr).ToMimeData();
}

TEST(DropUnit, EffectFollowsCtrlAndTheSourcesMoves) {
    struct TCase {
        std::string Name;
        int Keys, Allowed, Want;
    };
    const std::vector<TCase> cases = {
        {"Ctrl copies", ui::MK_LBUTTON | ui::MK_CONTROL, ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE,
         ui::DROPEFFECT_COPY},
        {"a move when the source allows it", ui::MK_LBUTTON, ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE,
         ui::DROPEFFECT_MOVE},
        {"a copy when it does not", ui::MK_LBUTTON, ui::DROPEFFECT_COPY, ui::DROPEFFECT_COPY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLogTarget t;
        // The effect is passed both ways: it goes in as the set the source allows and comes out as
        // the single effect chosen.
        int effect = c.Allowed;
        t.DragEnter(*Data("x", "", -1, false), c.Keys, {0, 0}, effect);
        EXPECT_EQ(effect, c.Want);
        // DragEnter has narrowed the value, so the allowed set is put back. DragOver gets no data
        // and has to rely on what the target kept from DragEnter.
        effect = c.Allowed;
        t.DragOver(c.Keys, {0, 0}, effect);
        EXPECT_EQ(effect, c.Want);
    }
}

TEST(DropUnit, AcceptanceAndWhatADropReaches) {
    // The rich text switch belongs to the unit, not to a target, so it outlives a test. Setting it
    // here keeps the outcome independent of the order the tests run in.
    SetRTFDropEnabled(false);
    {
        SCOPED_TRACE("a cell block is accepted with everything else off");
        TLogTarget t;
        t.AcceptText = t.AcceptFiles = t.AcceptCols = t.AcceptURLs = false;
        int effect = ui::DROPEFFECT_COPY;
        t.DragEnter(*Data("", "", -1, true), 1, {0, 0}, effect);
        EXPECT_TRUE(t.Ok());
        EXPECT_EQ(t.DropFormats(), DropFormatBit(dfGridCells));
        // The key state is 0 because the button is already up at the drop. The effect passed in is
        // the one DragEnter settled on.
        t.Drop(*Data("", "", -1, true), 0, {0, 0}, effect);
        EXPECT_EQ(t.Log, QStringList{"cells 3"});
    }
    {
        SCOPED_TRACE("a column drop reaches only DropCol");
        TLogTarget t;
        t.AcceptCols = true;
        // Column and text travel in the same data. Text is accepted by default, as the effect test
        // above relies on, so a log of just "col 4" shows that the column takes precedence, not
        // that the text was refused.
        auto data = Data("", "", 4, false);
        data->setText("also text");
        int effect = ui::DROPEFFECT_MOVE;
        t.DragEnter(*data, 1, {0, 0}, effect);
        t.Drop(*data, 0, {0, 0}, effect);
        EXPECT_EQ(t.Log, QStringList{"col 4"});
    }
    {
        SCOPED_TRACE("text only: refused when text is not accepted");
        TLogTarget t;
        t.AcceptText = false;
        int effect = ui::DROPEFFECT_COPY;
        t.DragEnter(*Data("x", "", -1, false), 1, {0, 0}, effect);
        EXPECT_FALSE(t.Ok());
        EXPECT_EQ(effect, ui::DROPEFFECT_NONE);
        // The drop is sent although DragEnter answered no effect: a target that refused must still
        // reach no virtual if Drop follows.
        t.Drop(*Data("x", "", -1, false), 0, {0, 0}, effect);
        EXPECT_TRUE(t.Log.isEmpty());
    }
}

TEST(DropUnit, RichTextWaitsForItsSwitch) {
    SetRTFDropEnabled(false);
    // This is the source's side of the switch: the object was given rich text, yet answers that it
    // has none while the switch is off.
    EXPECT_FALSE(TSourceDataObject("t", "{\\rtf1 r}", -1, nullptr).QueryGetData(CF_RTF()));
    auto data = std::make_unique<QMimeData>();
    // The data is put together by hand so that it carries rich text whatever the switch says. The
    // log entry "text t" then shows the target itself passing over the rich text and falling back
    // to the plain text.
    data->setText("t");
    // The escape is the single byte E9; it ends at the brace, which is no hex digit. The target
    // has to turn it into the one character U+00E9, so reading the bytes as UTF-8 would fail the
    // comparison below.
    data->setData(ui::FormatMimeType(CF_RTF()), "{\\rtf1 \xe9}");
    TLogTarget t;
    int effect = ui::DROPEFFECT_COPY;
    t.DragEnter(*data, 1, {0, 0}, effect);
    t.Drop(*data, 0, {0, 0}, effect);
    EXPECT_EQ(t.Log, QStringList{"text t"});
    SetRTFDropEnabled(true);
    EXPECT_TRUE(TSourceDataObject("t", "{\\rtf1 r}", -1, nullptr).QueryGetData(CF_RTF()));
    t.Log.clear();
    // No new DragEnter comes in between. The same data now arrives as rich text, so the switch is
    // consulted during the drop and not just when the drag enters.
    t.Drop(*data, 0, {0, 0}, effect);
    EXPECT_EQ(t.Log, QStringList{QStringLiteral("rtf {\\rtf1 \u00e9}")})
        << "8-bit, widened from the ANSI page";
    // Puts the unit's switch back off, since later tests share it.
    SetRTFDropEnabled(false);
}

TEST(DropUnit, FormatsOffered) {
    auto all = [](const TSourceEnumFormatEtc& e) { return e.Formats(); };
    const std::vector<std::uint32_t> three{ui::CF_TEXT, ui::CF_UNICODETEXT, CF_RTF()};
    // The object holds no rich text, yet CF_RTF is listed: the text formats are offered
    // regardless. The column and cell formats are added when there is a column (2 below, -1 here)
    // and a stream, even an empty one.
    EXPECT_EQ(all(*TSourceDataObject("t", "", -1, nullptr).EnumFormatEtc()), three);
    rtl::TMemoryStream ms;
    const std::vector<std::uint32_t> five{ui::CF_TEXT, ui::CF_UNICODETEXT, CF_RTF(), CF_GRIDCOLUMN(),
                                          CF_CELLBLOCK()};
    // The data object is a temporary that is gone after this statement, so the enumerator must
    // keep its own list of formats.
    auto e = TSourceDataObject("t", "", 2, &ms).EnumFormatEtc();
    EXPECT_EQ(all(*e), five);
    std::vector<std::uint32_t> got;
    // Next replaces what the vector held, and returns true when it could deliver the full count
    // asked for.
    EXPECT_TRUE(e->Next(2, got));
    EXPECT_EQ(got, (std::vector<std::uint32_t>{ui::CF_TEXT, ui::CF_UNICODETEXT}));
    // The clone takes over the position as well as the list: two of five are used up, so it starts
    // at the third, CF_RTF. From here the two advance separately.
    auto clone = e->Clone();
    // Four are asked for and three remain, so the result is false although those three are
    // delivered. A caller has to look at the vector's size, not just at the result.
    EXPECT_FALSE(e->Next(4, got)) << "three left";
    EXPECT_EQ(got.size(), 3u);
    EXPECT_TRUE(clone->Next(1, got));
    EXPECT_EQ(got, std::vector<std::uint32_t>{CF_RTF()});
    // The clone has two formats left. Skipping five fails and also leaves it at the end, so the
    // Next after it finds nothing.
    EXPECT_FALSE(clone->Skip(5));
    EXPECT_FALSE(clone->Next(1, got));
}

TEST(DropUnit, LengthsInDroppedDataAreChecked) {
    QMimeData data;
    // Eight bytes of head and three of content. The head starts with the length, low byte first:
    // FF FF is 65535, far beyond the three bytes that follow. The size 11 is given explicitly
    // because the zeros would otherwise end the string early.
    QByteArray cells("\xff\xff\x00\x00\0\0\0\0abc", 11);
    data.setData(ui::FormatMimeType(CF_CELLBLOCK()), cells);
    data.setData(ui::FormatMimeType(CF_GRIDCOLUMN()), QByteArray("\x01\x00", 2));
    const TEnumFormats f(data);
    // That the format is present and that its content can be read are separate answers:
    // HasGridCells stays true while Stream returns null, so callers have to check the pointer.
    EXPECT_TRUE(f.HasGridCells());
    EXPECT_EQ(f.Stream(), nullptr) << "a length beyond the bytes present";
    EXPECT_EQ(f.Col(), -1) << "a column shorter than its four bytes";
    // The length becomes 3, which matches "abc". QByteArray shares its data until it is written
    // to, so this change does not reach the copy in the mime data, and setData has to be called
    // again.
    cells[0] = 3;
    cells[1] = 0;
    data.setData(ui::FormatMimeType(CF_CELLBLOCK()), cells);
    ASSERT_NE(TEnumFormats(data).Stream(), nullptr);
    EXPECT_EQ(TEnumFormats(data).Stream()->Size(), 3);
}

// A grid shown in a form with a drop target registered, and a scripted drag runner.
class GridDrop : public ::testing::Test {
protected:
    // Tests with several cases also call this by hand to get a fresh grid for each case. Replacing
    // the form takes the former grid with it, so pointers and points taken from the old grid must
    // not be used afterwards. The scripted runner is not renewed and keeps its steps.
    void SetUp() override {
        form.reset(uitest::NewForm(0, 0, 420, 420));
        g = new ZOzeVuzuroVize(form.get());
        g->SetParent(form.get());
        g->SetBounds(0, 0, 400, 400);
        // Twenty rows of 18 and five columns of 60 fit into the 400 by 400 grid, so each cell is
        // in view and At gives a point on it without scrolling.
        g->SetDefaultRowHeight(18);
        g->SetDefaultColWidth(60);
        g->SetColCount(5);
        g->SetRowCount(20);
        g->SetOptions(g->Options() | ui::goEditing);
        // The text names the column and row a cell started in. After rows or columns move, "1:10"
        // found in row 2 tells where it came from.
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 5; ++c) g->SetCellEx(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
        target = std::make_unique<TGridDropTarget>(g);
        ASSERT_TRUE(ui::RegisterDragDrop(g, target.get()));
        // The global runner points into the fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        ui::SetDragRunner(&run);
    }
    // The form and grid stay alive here, which the revoke needs. When a test has already called
    // this by hand, gtest calls it again for the same grid, so revoking must cope with a grid that
    // has no registration left.
    void TearDown() override {
        ui::SetDragRunner(nullptr);
        ui::RevokeDragDrop(g);
    }
    // Gives the centre of a cell in screen coordinates, the form drop targets take. The indexes
    // count shown rows and columns, and the point is fixed when called: it does not follow a cell
    // that later moves.
    ui::TPoint At(int col, int row) {
        const ui::TRect r = g->CellRect(col, row);
        return g->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // Joins the texts of column 1 from one row to the other, both included, so that one comparison
    // checks the order of a run of rows.
    QString Col1(int from, int to) {
        QStringList out;
        for (int r = from; r <= to; ++r) out << g->GetCellEx(1, r);
        return out.join(' ');
    }
    // Members are destroyed in reverse order, so the drop target goes before the form and its
    // grid. The grid is made with the form as its owner, which is why nothing here deletes g.
    std::unique_ptr<ui::TForm> form;
    ZOzeVuzuroVize* g = nullptr;
    std::unique_ptr<TGridDropTarget> target;
    ui::TScriptedDragRunner run;
};

TEST_F(GridDrop, TextDropsInsertTheirRowsAndSelectTheBlock) {
    struct TCase {
        std::string Name;
        QString Text;
        int Rows;
    };
    const std::vector<TCase> cases = {
        {"three rows without a final break", "a\tb\r\nc\td\r\ne\tf", 3},
        {"a final break starts no row", "a\tb\r\nc\td\r\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        g->DragDropSettings().OleInsertRows = true;
        // Values no real block can have, so the comparison at the end fails if the event never
        // fires.
        ui::TGridRect told{-9, -9, -9, -9};
        g->OnOleDropped = [&](ui::TComponent*, const ui::TGridRect& r) { told = r; };
        // The steps of the previous case are still in the runner, and its point was worked out for
        // the former grid.
        run.Steps.clear();
        run.Move(At(1, 5)).Release();
        TGridDropSource src(g);
        int effect = 0;
        EXPECT_EQ(RunTextDragDrop(src, c.Text, "", effect, ui::DROPEFFECT_COPY, nullptr),
                  ui::DRAGDROP_S_DROP);
        // The grid grows by the rows in the text: 20 + 3 = 23 in the first case, 20 + 2 = 22 in
        // the second, where the closing line break adds none.
        EXPECT_EQ(g->RowCount(), 20 + c.Rows);
        EXPECT_EQ(g->GetCellEx(1, 5), QStringLiteral("a"));
        EXPECT_EQ(g->GetCellEx(2, 5), QStringLiteral("b"));
        EXPECT_EQ(g->GetCellEx(1, 5 + c.Rows), QStringLiteral("1:5")) << "the old row follows the block";
        // Two fields wide from column 1 and c.Rows high from row 5, so {1, 5, 2, 7} for three rows
        // and {1, 5, 2, 6} for two. Right and Bottom are the last cells inside the block.
        const ui::TGridRect want{1, 5, 2, 5 + c.Rows - 1};
        EXPECT_EQ(g->Selection(), want);
        EXPECT_EQ(told, want);
        TearDown();
    }
}

TEST_F(GridDrop, RowsMovedUpwardsRemoveTheirOwnSource) {
    g->DragDropSettings().OleInsertRows = true;
    g->DragDropSettings().OleRemoveRows = true;
    g->DragDropSettings().OleEntireRows = true;
    const ui::TGridRect source{0, 10, 4, 12};
    // Tells the grid which rows are being dragged. The grid shifts this selection when rows are
    // inserted above it, which is how the source is found again after the drop.
    g->SetDropSelection(source);
    const QString text = g->SelectionToText(source, false);
    // The pointer first passes over the dragged rows themselves and then goes to row 2, the place
    // that counts at the release.
    run.Move(At(1, 11)).Move(At(1, 2)).Release();
    TGridDropSource src(g);
    int effect = 0;
    // The grid's own drag: the row header its whole rows carry lands in its row header.
    std::optional<TGridDrag> drag(g);
    const ui::TDragResult result =
        RunTextDragDrop(src, text, "", effect, ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE, nullptr);
    // Ends the grid's own drag here and not at the end of the test, so that it is over before the
    // rows are removed. That is what the optional is for.
    drag.reset();
    ASSERT_EQ(result, ui::DRAGDROP_S_DROP);
    ASSERT_EQ(effect, ui::DROPEFFECT_MOVE);
    EXPECT_EQ(src.LastEffect(), ui::DROPEFFECT_MOVE);
    // The drag's source removes its rows after a move, where they are now.
    const ui::TGridRect moved = g->DropSelection();
    // Three rows came in at row 2, above the source, so rows 10 to 12 are now 13 to 15. Removing
    // at the old number 10 would delete the former rows 7 to 9 instead.
    EXPECT_EQ(moved.Top, 13);
    // The drop inserts but does not remove; that is left to whoever started the drag. Until then
    // the grid has 23 rows and holds the dragged ones twice.
    g->RemoveRows(moved.Top, moved.Bottom - moved.Top + 1);
    EXPECT_EQ(g->RowCount(), 20);
    EXPECT_EQ(Col1(1, 6), "1:1 1:10 1:11 1:12 1:2 1:3");
    EXPECT_EQ(Col1(11, 14), "1:8 1:9 1:13 1:14");
}

TEST_F(GridDrop, AppendBelowTheLastRow) {
    // With five rows the lower part of the grid is bare, so a point 20 pixels below the last row
    // is still inside the window but on no cell.
    g->SetRowCount(5);
    g->DragDropSettings().OleInsertRows = true;
    g->DragDropSettings().OleEntireRows = true;
    g->DragDropSettings().OleAppendRows = true;
    const ui::TRect last = g->CellRect(1, 4);
    const ui::TPoint below = g->ClientToScreen({last.Left + 5, last.Bottom + 20});
    bool allow = false;
    target->DragMouseMove(below, allow, DropFormatBit(dfText));
    EXPECT_TRUE(allow);
    target->DropText(below, "x\ty");
    // One line of text gives one new row, 5, after the old last row 4. Whole rows start at column
    // 0 although the pointer is over column 1, so "x" belongs to column 0 and "y" to column 1.
    EXPECT_EQ(g->RowCount(), 6);
    EXPECT_EQ(g->GetCellEx(0, 5), QString()) << "the fixed column is not editable: the new row's stays empty";
    EXPECT_EQ(g->GetCellEx(1, 5), QStringLiteral("y"));
    EXPECT_EQ(g->GetCellEx(1, 4), QStringLiteral("1:4"));
}

TEST_F(GridDrop, FixedRowsRefuseUnlessTheGridIsItsFixedRow) {
    // The flag is set opposite to the expected answer before each of the first two calls, so a
    // DragMouseMove that left it untouched would be noticed.
    bool allow = true;
    target->DragMouseMove(At(1, 0), allow, DropFormatBit(dfText));
    EXPECT_FALSE(allow);
    target->DragMouseMove(At(1, 3), allow, DropFormatBit(dfText));
    EXPECT_TRUE(allow);
    // Every data row hidden: the framework holds the caption row back from being fixed, and it
    // still refuses drops until rows show below it and it is fixed again.
    g->HideRows(1, g->RowCount() - 1);
    ASSERT_EQ(g->RowCount(), 1);
    ASSERT_EQ(g->FixedRows(), 0);
    target->DragMouseMove(At(1, 0), allow, DropFormatBit(dfText));
    EXPECT_FALSE(allow);
    g->UnHideRowsAll();
    EXPECT_EQ(g->FixedRows(), 1);
    // Here the caption row is the sole row there is, with nothing hidden below it, and is kept
    // fixed. This is the one case where a fixed row takes a drop.
    g->SetRowCount(1);
    g->SetFixedRowAlways(true);
    target->DragMouseMove(At(1, 0), allow, DropFormatBit(dfText));
    EXPECT_TRUE(allow);
}

TEST_F(GridDrop, ColumnsReorderOnTheHeader) {
    g->DragDropSettings().OleColumnReorder = true;
    // The fixture registers its target by hand, so the target's own acceptance is set here next to
    // the grid's setting.
    target->AcceptCols = true;
    TGridDropSource src(g);
    int effect = 0;
    run.Move(At(1, 0)).Release();
    RunColumnDragDrop(src, 1, ui::DROPEFFECT_MOVE, effect);
    // Dragging column 1 onto its own header counts as a drop, but the order of the columns must
    // stay.
    EXPECT_EQ(g->GetCellEx(1, 3), QStringLiteral("1:3")) << "dropped on its own place: nothing moves";
    run.Steps.clear();
    run.Move(At(1, 0)).Move(At(3, 0)).Release();
    int dropCol = -1;
    g->OnOleDropCol = [&](ui::TComponent*, int, int, int to) { dropCol = to; };
    EXPECT_EQ(RunColumnDragDrop(src, 1, ui::DROPEFFECT_MOVE, effect), ui::DRAGDROP_S_DROP);
    EXPECT_EQ(dropCol, 3);
    // Column 1 moves to place 3 and those between close up, giving the order 0, 2, 3, 1, 4. Row 3
    // therefore shows "1:3" in column 3 and "2:3" in column 1.
    EXPECT_EQ(g->GetCellEx(3, 3), QStringLiteral("1:3"));
    EXPECT_EQ(g->GetCellEx(1, 3), QStringLiteral("2:3"));
}

TEST_F(GridDrop, ATextDropOutsideTheCellsWritesNothing) {
    // Two columns and two rows leave the point 390, 390 inside the window but beyond the cells,
    // where ScreenToCell answers -1.
    g->SetColCount(2);
    g->SetRowCount(2);
    const ui::TPoint outside = g->ClientToScreen({390, 390});
    int col = 0, row = 0;
    g->ScreenToCell(outside, col, row);
    ASSERT_EQ(col, -1);
    // The drop methods are called directly, without a DragEnter that could refuse first, so each
    // has to check the cell itself.
    target->DropText(outside, "t");
    target->DropRTF(outside, "{\\rtf1 r}");
    target->DropURL(outside, "http://example.org/");
    // A drop that wrote without checking would have stored its text under the indexes -1, -1.
    EXPECT_TRUE(g->Cells(-1, -1).isEmpty());
    EXPECT_EQ(g->RowCount(), 2);
    // The same address on a real cell is written, so the empty result above comes from the place
    // and not from URL drops being off.
    target->DropURL(At(1, 1), "http://example.org/");
    EXPECT_EQ(g->GetCellEx(1, 1), QStringLiteral("http://example.org/"));
}

// Rich text or a URL dropped onto the cell that stands in for a merged block whose base row hides
// (the block's first row that shows): the text is the user's as a typed one is, so the block is cut
// there in the drop's undo step and the text still shows once the row does. One undo after the show
// gives the grid back as it was before the drop (the row hidden again), one redo the drop and the
// show.
TEST_F(GridDrop, RichTextOrAURLDroppedWhereABlocksBaseRowHidesShowsOnceTheRowDoes) {
    for (const bool url : {false, true}) {
        SCOPED_TRACE(url ? "a URL" : "rich text");
        TearDown();
        SetUp();
        auto* store = new TZvGridUndoRedo(form.get());
        g->SetUndoRedo(store);
        // The block covers columns 1 and 2 and rows 2 to 4, with its base at 1, 2. Hiding row 2
        // moves row 3 up to shown row 2, where it stands in for the base.
        g->MergeCells(1, 2, 2, 3);
        g->HideRow(2);
        // Writes down the text and base of each shown cell and the texts of the hidden items.
        // Including the hidden ones matters: a drop that changed the hidden base row would
        // otherwise go unnoticed.
        const auto state = [&] {
            QStringList all;
            for (int r = 0; r < g->RowCount(); ++r)
                for (int c = 0; c < g->ColCount(); ++c) {
                    const ui::TPoint base = g->BaseCell(c, r);
                    all << QStringLiteral("%1,%2 %3 in %4,%5")
                               .arg(c)
                               .arg(r)
                               .arg(g->Cells(c, r))
                               .arg(base.X)
                               .arg(base.Y);
                }
            for (const auto& item : g->GridItems())
                all << QStringLiteral("hidden %1: ").arg(item->Idx) + item->Texts.join('|');
            return all.join('\n').toStdString();
        };
        const std::string start = state();
        const QString text = url ? QStringLiteral("http://example.org/") : QStringLiteral("r");
        if (url)
            target->DropURL(At(1, 2), text);
        else
            target->DropRTF(At(1, 2), text);
        ASSERT_EQ(g->Cells(1, 2), text) << "the stand-in for the hidden base row takes it";
        g->UnHideRow(2);
        // Cells above counts shown rows, so its row 2 was real row 3. With the row shown again the
        // text is found in row 3, and row 2 keeps its own "1:2".
        EXPECT_EQ(g->GetCellEx(1, 3), text) << state();
        EXPECT_EQ(g->GetCellEx(1, 2), QStringLiteral("1:2")) << state();
        // The cut leaves rows 3 and 4 as a block of their own, so the cell 2, 4 now has its base
        // at 1, 3 instead of 1, 2.
        EXPECT_EQ(g->BaseCell(2, 4), (ui::TPoint{1, 3})) << state();
        const std::string dropped = state();
        store->Undo();
        EXPECT_EQ(state(), start);
        // The store was attached before the merge and the hiding, yet neither is a step: a single
        // undo empties it.
        EXPECT_FALSE(store->CanUndo()) << "the drop is one step";
        store->Redo();
        EXPECT_EQ(state(), dropped);
    }
}

TEST_F(GridDrop, DroppedFilesLoadByTheirExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A failed ASSERT in here leaves just the lambda, not the test, though it still marks the test
    // as failed.
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QString csv = dir.filePath("cells.csv");
    write(csv, "p,q\r\nr,s\r\n");
    // The folder carries the extension and the file inside does not. Looking for ".csv" anywhere
    // in the path would wrongly take notes.txt for a CSV file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.CSV"));
    const QString notCsv = dir.filePath("folder.CSV/notes.txt");
    write(notCsv, "n,o\r\n");
    auto drop = [&](const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        int effect = ui::DROPEFFECT_COPY;
        target->DragEnter(data, 1, At(1, 1), effect);
        target->Drop(data, 0, At(1, 1), effect);
    };
    struct TCase {
        std::string Name;
        QStringList Files;
        bool Refuse;
        bool Loads;
    };
    // The loading case has to stay last: it writes over the grid from its corner, while the others
    // expect an otherwise untouched grid.
    const std::vector<TCase> cases = {
        {"two files load nothing", {csv, csv}, false, false},
        {"a folder's extension is not the file's", {notCsv}, false, false},
        {"the drop event may refuse", {csv}, true, false},
        {"one CSV file loads", {csv}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g->SetCellEx(1, 1, QStringLiteral("old"));
        g->OnOleDrop = [&](ui::TComponent*, int, int, const QString&, bool& allow) { allow = !c.Refuse; };
        drop(c.Files);
        if (c.Loads) {
            // The file fills the grid from cell 0, 0, not from the cell it was dropped on: "s",
            // the second field of the second line, lands at 1, 1. Placed at the pointer, "p" would
            // be there instead.
            EXPECT_EQ(g->Cells(0, 0), QStringLiteral("p"));
            EXPECT_EQ(g->Cells(1, 1), QStringLiteral("s"));
        } else {
            EXPECT_EQ(g->GetCellEx(1, 1), QStringLiteral("old"));
        }
    }
}

TEST_F(GridDrop, ACellBlockDropsAtTheCell) {
    ZOzeVuzuroVize other(nullptr);
    other.SetCellEx(0, 0, QStringLiteral("from"));
    other.SetCellEx(1, 0, QStringLiteral("other"));
    other.GetCellProperties(0, 0)->SetBrushColor(ui::clRed);
    rtl::TMemoryStream ms;
    // The rectangle is left, top, right, bottom with both ends included, so this is columns 0 and
    // 1 of row 0.
    other.SaveRectToBinStream({0, 0, 1, 0}, ms);
    run.Move(At(2, 4)).Release();
    TGridDropSource src(g);
    int effect = 0;
    EXPECT_EQ(RunTextDragDrop(src, "from\tother", "", effect, ui::DROPEFFECT_COPY, &ms), ui::DRAGDROP_S_DROP);
    EXPECT_EQ(g->GetCellEx(2, 4), QStringLiteral("from"));
    EXPECT_EQ(g->GetCellEx(3, 4), QStringLiteral("other"));
    // The drag offers the same words as text and as a cell block. Plain text cannot carry a
    // colour, so the red brush proves that the block was the one used.
    EXPECT_EQ(g->GetCellProperties(2, 4)->BrushColor(), ui::clRed);
}

// A block of rows dropped where rows are inserted comes in as dropped text rows do: inserted at the
// drop row, whole rows in the columns they were written from, whatever column the pointer is on.
TEST_F(GridDrop, ABlockOfRowsIsInsertedAtTheDropRow) {
    ZOzeVuzuroVize other(nullptr);
    other.SetColCount(5);
    other.SetRowCount(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) other.SetCellEx(c, r, QStringLiteral("x%1:%2").arg(c).arg(r));
    rtl::TMemoryStream ms;
    other.SaveRectToBinStream({1, 1, 4, 2}, ms);
    g->DragDropSettings().OleInsertRows = true;
    g->DragDropSettings().OleEntireRows = true;
    // The pointer is over column 3, but the block was saved from column 1 on and goes back there.
    // Starting at column 3 would put "x2:1" into column 4, where "x4:1" is expected below.
    target->DropStream(At(3, 5), ms);
    EXPECT_EQ(g->RowCount(), 22);
    EXPECT_EQ(Col1(4, 8), "1:4 x1:1 x1:2 1:5 1:6") << "the old rows follow the block";
    EXPECT_EQ(g->GetCellEx(4, 5), QStringLiteral("x4:1"));
    EXPECT_EQ(g->GetCellEx(4, 7), QStringLiteral("4:5"));
}

// A block dropped over the last column and row: the cells past them stay with the source (the drop
// is a copy) and the grid keeps none of them unseen, where no later row insertion would move them
// and a wider or longer grid would show them in another row's place. The dropped event tells the
// cells the block covers.
TEST_F(GridDrop, ABlockKeepsNoCellPastTheGridAndTellsWhereItLanded) {
    ZOzeVuzuroVize other(nullptr);
    other.SetColCount(5);
    other.SetRowCount(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) other.SetCellEx(c, r, QStringLiteral("x%1:%2").arg(c).arg(r));
    rtl::TMemoryStream ms;
    other.SaveRectToBinStream({1, 1, 3, 2}, ms);
    ui::TGridRect told{-1, -1, -1, -1};
    g->OnOleDropped = [&](ui::TComponent*, const ui::TGridRect& r) { told = r; };
    // The corner of the drop is column 3 of the last row, so of the three columns and two rows
    // just two cells fit: "x1:1" and "x2:1".
    run.Move(At(3, 19)).Release();
    TGridDropSource src(g);
    int effect = 0;
    ASSERT_EQ(RunTextDragDrop(src, "x1:1\tx2:1\tx3:1\r\nx1:2\tx2:2\tx3:2", "", effect,
                              ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE, &ms),
              ui::DRAGDROP_S_DROP);
    EXPECT_EQ(g->Cells(3, 19), QStringLiteral("x1:1"));
    EXPECT_EQ(g->Cells(4, 19), QStringLiteral("x2:1"));
    // A move was allowed too and no Ctrl is held, so move would be the usual answer. It would let
    // the source delete four cells the grid never took.
    EXPECT_EQ(effect, ui::DROPEFFECT_COPY) << "the source keeps what did not fit";
    EXPECT_EQ(told.Left, 3);
    EXPECT_EQ(told.Top, 19);
    EXPECT_EQ(told.Right, 4);
    EXPECT_EQ(told.Bottom, 19);
    // Makes leftovers visible. A cell kept in column 5 would show once there are six columns, and
    // one kept in row 20 would be shifted by the two inserted rows to row 22, which the larger row
    // count brings into view.
    g->InsertRows(1, 2);
    g->SetColCount(6);
    g->SetRowCount(24);
    for (int r = 0; r < g->RowCount(); ++r) EXPECT_TRUE(g->Cells(5, r).isEmpty()) << "row " << r;
    for (int c = 0; c < g->ColCount(); ++c) EXPECT_TRUE(g->Cells(c, 22).isEmpty()) << "column " << c;
}

// Only a saved grid is a whole grid: the clipboard's block of every cell is a block, and a block
// that says it is a whole grid is still dropped as a block, the rest of the grid kept.
TEST_F(GridDrop, AWholeGridBlockNeverReplacesTheGridItLandsOn) {
    ZOzeVuzuroVize small(nullptr);
    small.SetColCount(3);
    small.SetRowCount(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) small.SetCellEx(c, r, QStringLiteral("s%1:%2").arg(c).arg(r));
    // Without the fixed cells, 1, 1 to 2, 2 is everything this grid saves. The same rectangle
    // therefore counts as a whole grid when saved directly below, but as a plain block when it
    // goes through the clipboard.
    small.SaveFixedCells = false;
    small.Navigation().AllowFmtClipboard = true;
    small.SetSelection({1, 1, 2, 2});
    small.CopySelectionToClipboard();
    EXPECT_FALSE(ReadGridStreamHeader(ui::Clipboard().GetFormat(CF_CELLBLOCK())).FullGrid);
    rtl::TMemoryStream saved;
    small.SaveRectToBinStream({1, 1, 2, 2}, saved);
    saved.SetPosition(0);
    ASSERT_TRUE(ReadGridStreamHeader(saved).FullGrid) << "a saved grid stays a whole grid";
    target->DropStream(At(2, 4), saved);
    // Taken as a whole grid, the stream would have left three rows and three columns. As a block
    // it covers 2, 4 to 3, 5 and the cells around it stay.
    EXPECT_EQ(g->RowCount(), 20);
    EXPECT_EQ(g->ColCount(), 5);
    EXPECT_EQ(g->GetCellEx(2, 4), QStringLiteral("s1:1"));
    EXPECT_EQ(g->GetCellEx(3, 5), QStringLiteral("s2:2"));
    EXPECT_EQ(g->GetCellEx(1, 1), QStringLiteral("1:1"));
    EXPECT_EQ(g->GetCellEx(4, 19), QStringLiteral("4:19"));
}

// Over hidden columns a dropped block takes the shown columns from the one under the pointer, as
// dropped text does; the hidden columns keep their cells.
TEST_F(GridDrop, HiddenColumnsTakeNoCellOfADrop) {
    ZOzeVuzuroVize other(nullptr);
    other.SetColCount(3);
    other.SetRowCount(2);
    other.SetCellEx(1, 1, QStringLiteral("a"));
    other.SetCellEx(2, 1, QStringLiteral("b"));
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "a cell block" : "text");
        SetUp();
        g->HideColumn(1);
        // The number is that of the real column: with column 1 already hidden, shown column 3
        // would be real column 4.
        g->HideColumn(3);
        ASSERT_EQ(g->ColCount(), 3);
        // Shown column 1 is real column 2, shown column 2 real column 4.
        if (stream) {
            rtl::TMemoryStream ms;
            other.SaveRectToBinStream({1, 1, 2, 1}, ms);
            target->DropStream(At(1, 4), ms);
        } else {
            target->DropText(At(1, 4), QStringLiteral("a\tb"));
        }
        // GetCellEx counts real columns, so the hidden ones can be read too. Filling straight on
        // from real column 2 would have put "b" into hidden column 3.
        EXPECT_EQ(g->GetCellEx(2, 4), QStringLiteral("a"));
        EXPECT_EQ(g->GetCellEx(4, 4), QStringLiteral("b"));
        EXPECT_EQ(g->GetCellEx(1, 4), QStringLiteral("1:4"));
        EXPECT_EQ(g->GetCellEx(3, 4), QStringLiteral("3:4"));
        TearDown();
    }
}

TEST_F(GridDrop, AReleaseWhereNothingAcceptsCancels) {
    g->OnOleDragOver = [](ui::TComponent*, int, int, bool& allow) { allow = false; };
    run.Move(At(1, 3)).Move(At(1, 3)).Release();
    TGridDropSource src(g);
    int effect = 0;
    // The drag still ends at the release, but as a cancel and not a drop, so a source can tell
    // that nothing was taken.
    EXPECT_EQ(RunTextDragDrop(src, "t", "", effect, ui::DROPEFFECT_COPY, nullptr), ui::DRAGDROP_S_CANCEL);
    EXPECT_EQ(g->GetCellEx(1, 3), QStringLiteral("1:3"));
}

// The OleDropTarget switch is what makes a grid take drops: registered while its window exists,
// revoked when switched off or when the window goes, registered again for a window made anew.
TEST(GridDropRegistration, FollowsTheSwitchAndTheWindow) {
    std::unique_ptr<ui::TForm> form(uitest::NewForm(0, 0, 300, 300));
    auto* g = new ZOzeVuzuroVize(form.get());
    g->DragDropSettings().SetOleDropTarget(true);
    EXPECT_FALSE(g->OleDropTargetAssigned()) << "no window yet: nothing to register";
    g->SetParent(form.get());
    g->HandleNeeded();
    ASSERT_TRUE(g->OleDropTargetAssigned()) << "the window registers the switched-on target";
    ui::IDropTarget* target = ui::RegisteredDropTarget(g);
    ASSERT_NE(target, nullptr);
    EXPECT_NE(dynamic_cast<TGridDropTarget*>(target), nullptr);

    // The switch stays on while the window goes, which is why the next HandleNeeded registers
    // again without any further setting.
    g->DestroyHandle();
    EXPECT_FALSE(g->OleDropTargetAssigned());
    EXPECT_EQ(ui::RegisteredDropTarget(g), nullptr) << "a destroyed window keeps no registration";
    g->HandleNeeded();
    EXPECT_TRUE(g->OleDropTargetAssigned()) << "a window made anew takes drops again";
    EXPECT_EQ(ui::RegisteredDropTarget(g), target) << "the same target serves the new window";

    g->DragDropSettings().SetOleDropTarget(false);
    EXPECT_FALSE(g->OleDropTargetAssigned());
    EXPECT_EQ(ui::RegisteredDropTarget(g), nullptr);

    // A copy of a grid that takes drops takes drops.
    TDragDropSettings on;
    on.SetOleDropTarget(true);
    // The target was switched off just before, so this shows that assigning settings acts on the
    // live window and does not merely copy the values. The target object is the same one as
    // before.
    g->SetDragDropSettings(on);
    EXPECT_EQ(ui::RegisteredDropTarget(g), target);

    // A designed grid registers nothing.
    auto* d = new ZOzeVuzuroVize(form.get());
    // Set before the window exists, and the switch is turned on after it does: a moment when an
    // ordinary grid registers at once.
    d->SetDesigning(true);
    d->SetParent(form.get());
    d->HandleNeeded();
    d->DragDropSettings().SetOleDropTarget(true);
    EXPECT_FALSE(d->OleDropTargetAssigned());
    EXPECT_EQ(ui::RegisteredDropTarget(d), nullptr);
}

// What the grid's settings accept reaches its drop target: switched on before the window exists,
// read at loading, and changed later; a drag of what is refused drops nothing.
TEST(GridDropRegistration, TheAcceptSettingsReachTheDropTarget) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath("cells.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("p,q\r\n");
    }
    std::unique_ptr<ui::TForm> form(uitest::NewForm(0, 0, 300, 300));
    auto* g = new ZOzeVuzuroVize(form.get());
    g->BeginLoading();
    // Set between BeginLoading and Loaded, as when the settings are read with a form, and before
    // there is a window or a target to pass them on to.
    g->DragDropSettings().SetOleAcceptFiles(false);
    g->DragDropSettings().SetOleDropTarget(true);
    g->Loaded();
    g->SetParent(form.get());
    g->SetBounds(0, 0, 280, 280);
    g->SetOptions(g->Options() | ui::goEditing);
    g->HandleNeeded();
    ASSERT_TRUE(g->OleDropTargetAssigned());
    ui::TScriptedDragRunner run;
    ui::SetDragRunner(&run);
    const ui::TRect cell = g->CellRect(1, 1);
    const ui::TPoint at = g->ClientToScreen({cell.Left + 5, cell.Top + 5});
    // The effect of the drop: none when the target refused what was dragged.
    auto drag = [&](std::unique_ptr<QMimeData> data) {
        run.Steps.clear();
        run.Move(at).Release();
        TZVGDropSource src;
        int effect = 0;
        ui::DoDragDrop(std::move(data), src, ui::DROPEFFECT_COPY, effect);
        return effect;
    };
    auto files = [&] {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(csv)});
        return data;
    };
    g->SetCells(1, 1, QStringLiteral("old"));
    EXPECT_EQ(drag(files()), ui::DROPEFFECT_NONE) << "files refused since loading";
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("old"));
    EXPECT_EQ(drag(Data("t", "", -1, false)), ui::DROPEFFECT_COPY) << "text still taken";
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("t"));

    // Changed while the target is registered: the next drag must already be refused, without
    // registering anew.
    g->DragDropSettings().SetOleAcceptText(false);
    EXPECT_EQ(drag(Data("u", "", -1, false)), ui::DROPEFFECT_NONE) << "text refused once switched off";
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("t"));
    g->DragDropSettings().SetOleAcceptFiles(true);
    g->OnOleDrop = [](ui::TComponent*, int, int, const QString&, bool& allow) { allow = true; };
    EXPECT_EQ(drag(files()), ui::DROPEFFECT_COPY) << "files taken once switched on";
    // The file's one line goes to row 0, so "q" is at 1, 0 although the drop was on row 1.
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("q"));
    // The runner is a local variable, so the global pointer has to be cleared before it goes out
    // of scope.
    ui::SetDragRunner(nullptr);
}

// OleDropRTF is the drag-and-drop unit's switch for rich text.
TEST(GridDropRegistration, OleDropRTFSwitchesRichTextDrops) {
    // The grid has no form and no window. The setting still takes effect, because it writes
    // through to the unit's switch, and one grid's setting therefore counts for the others too.
    ZOzeVuzuroVize g(nullptr);
    g.DragDropSettings().SetOleDropRTF(true);
    EXPECT_TRUE(RTFDropEnabled());
    EXPECT_TRUE(g.DragDropSettings().OleDropRTF());
    EXPECT_TRUE(TSourceDataObject("t", "{\\rtf1 r}", -1, nullptr).QueryGetData(CF_RTF()));
    g.DragDropSettings().SetOleDropRTF(false);
    EXPECT_FALSE(RTFDropEnabled());
    EXPECT_FALSE(TSourceDataObject("t", "{\\rtf1 r}", -1, nullptr).QueryGetData(CF_RTF()));
}

// Dropped text is taken whole or refused whole: a long text lands complete in its cell and the
// drop answers move, while a row of more fields than a grid takes columns from a file is refused
// before the grid changes, answering no effect, so the source never deletes what was not taken.
TEST_F(GridDrop, TextPastTheBoundsIsRefusedWholeWithTheGridAsItWas) {
    // Fields are one more than tabs: 65535 tabs and an "x" make 65536 fields, the most that is
    // taken. In the last case the first row alone would be fine, so the rows must be checked
    // before any of them is written.
    const struct {
        const char* Name;
        QString Text;
        bool Taken;
    } cases[] = {
        {"one line of 1 MB + 1", QString((1 << 20) + 1, u'x'), true},
        {"65536 fields", QString(65535, u'\t') + u'x', true},
        {"65537 fields", QString(65536, u'\t') + u'x', false},
        {"a later row of 65537 fields", QStringLiteral("a\tb\r\n") + QString(65536, u'\t'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        QMimeData data;
        data.setText(c.Text);
        int effect = ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE;
        target->DragEnter(data, 0, At(1, 1), effect);
        ASSERT_EQ(effect, ui::DROPEFFECT_MOVE);
        bool dropped = false;
        g->OnOleDropped = [&](ui::TComponent*, const ui::TGridRect&) { dropped = true; };
        target->Drop(data, 0, At(1, 1), effect);
        if (c.Taken) {
            EXPECT_EQ(effect, ui::DROPEFFECT_MOVE);
            const QString first = c.Text.section(u'\t', 0, 0);
            EXPECT_EQ(g->GetCellEx(1, 1), first);
            // The fields start at column 1, so 65536 of them need 1 + 65535 + 1 = 65537 columns.
            // The single long line needs 2, and the grid keeps its 5.
            EXPECT_EQ(g->ColCount(), std::max(5, 1 + static_cast<int>(c.Text.count(u'\t')) + 1));
            EXPECT_TRUE(dropped);
        } else {
            // The effect went in as a move and must come back as none. A source that still read a
            // move would delete its text although the grid took nothing.
            EXPECT_EQ(effect, ui::DROPEFFECT_NONE);
            EXPECT_EQ(g->ColCount(), 5);
            EXPECT_EQ(g->RowCount(), 20);
            EXPECT_EQ(g->GetCellEx(1, 1), QStringLiteral("1:1"));
            EXPECT_FALSE(dropped);
        }
        TearDown();
    }
}

}  // namespace
}  // namespace grid
