// The cell graphics model: the record (kinds, ownership, Assign, angle, picture fitting) and the
// grid's operations that create, find, classify, measure and remove a cell's graphic.
#include <gtest/gtest.h>

#include <functional>

#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "platform/ui/image_list.h"

namespace grid {
namespace {

// A bitmap that tells when it is freed.
struct TTrackedBitmap : ui::TBitmap {
    // The flag belongs to the test and is written by the destructor, so it has to outlive the
    // bitmap. The size of 16 x 8 plays no part in the ownership checks.
    explicit TTrackedBitmap(bool* freed) : ui::TBitmap(16, 8), Freed(freed) {}
    ~TTrackedBitmap() override { *Freed = true; }
    bool* Freed;
};

// A picture whose graphic has a given natural size.
std::unique_ptr<ui::TPicture> PictureOf(int w, int h) {
    // The local bitmap ends with this function while the picture lives on, so the helper needs a
    // picture that does not hold on to the pointer it is given.
    auto p = std::make_unique<ui::TPicture>();
    ui::TBitmap b(w, h);
    p->SetGraphic(&b);
    return p;
}

// The available space is square in each case, so which side limits the picture depends on its own
// proportions and on the mode.
TEST(CellGraphicRecord, PictureFittingFollowsTheStretchMode) {
    struct TCase {
        TStretchMode Mode;
        int W, H, Space, Padding;
        ui::TPoint Expected;
    };
    // Shrink limits each side by itself, so 200 x 100 in 100 becomes 100 x 100, while the aspect
    // modes scale both sides by 0.5 to 100 x 50. The shrinking modes never enlarge: in 400 the
    // picture stays 200 x 100, where StretchWithAspectRatio doubles it. Padding is taken off once
    // per direction, 100 - 10 = 90. In the 5 x 10 case the width is 0.5, which rounds to 0.
    const TCase cases[] = {
        {StretchWithAspectRatio, 200, 100, 100, 0, {100, 50}},
        {Shrink, 200, 100, 100, 0, {100, 100}},
        {ShrinkWithAspectRatio, 200, 100, 100, 0, {100, 50}},
        {noStretch, 200, 100, 100, 0, {200, 100}},
        {ShrinkWithAspectRatio, 200, 100, 400, 0, {200, 100}},
        {StretchWithAspectRatio, 200, 100, 400, 0, {400, 200}},
        {Stretch, 200, 100, 100, 10, {90, 90}},
        {StretchWithAspectRatio, 100, 200, 110, 10, {50, 100}},
        // A tall picture in a wide space: the height limits, width rounded halves to even.
        {StretchWithAspectRatio, 5, 10, 1, 0, {0, 1}},
        {Shrink, 50, 50, 100, 0, {50, 50}},
    };
    for (const TCase& c : cases) {
        auto pic = PictureOf(c.W, c.H);
        TCellGraphic g;
        // The picture remains the test's: pic frees it, and the graphic is not marked as its
        // creator.
        g.SetPicture(pic.get(), false, c.Mode, c.Padding, haLeft, vaTop);
        const ui::TPoint size = g.GetPictureSize(c.Space, c.Space, true);
        EXPECT_EQ(size.X, c.Expected.X) << int(c.Mode) << " " << c.W << "x" << c.H << " in " << c.Space;
        EXPECT_EQ(size.Y, c.Expected.Y) << int(c.Mode) << " " << c.W << "x" << c.H << " in " << c.Space;
    }
    TCellGraphic other;
    other.SetImageIdx(3, haLeft, vaTop);
    // A graphic of another kind has no picture to measure and answers 0 instead of failing.
    EXPECT_EQ(other.GetPictureSize(100, 100, false).X, 0);
}

// The result lies in 0 to 360 with both ends possible. A positive multiple such as 720 comes down
// to 360, while -360 comes up to 0, so code that reads the angle must be ready for both values of
// the same direction.
TEST(CellGraphicRecord, AnAngleIsBroughtIntoZeroTo360) {
    // The last two are the limits of a 16-bit integer. 91 * 360 = 32760, so 32767 leaves 7, and
    // -32768 leaves -8, which becomes 352.
    const std::pair<int, int> cases[] = {{-30, 330}, {720, 360}, {360, 360},    {0, 0},
                                         {361, 1},   {-360, 0},  {-32768, 352}, {32767, 7}};
    for (auto [in, out] : cases) {
        TCellGraphic g;
        g.SetAngle(in);
        EXPECT_EQ(g.CellType(), ctRotated);
        EXPECT_EQ(g.CellAngle(), out) << in;
    }
}

TEST(CellGraphicRecord, AGraphicFreesOnlyWhatItCreated) {
    bool freed = false;
    {
        TCellGraphic g;
        g.SetBitmap(new TTrackedBitmap(&freed), false, haLeft, vaTop);
        // This flag decides whether the destructor frees the bitmap. Setting a bitmap does not
        // turn it on, so code that creates the object must do so itself.
        g.SetCellCreated(true);
    }
    EXPECT_TRUE(freed);
    freed = false;
    // Declared outside the block so that it outlives the graphic; if the graphic freed it, the
    // flag would tell.
    TTrackedBitmap callers(&freed);
    {
        TCellGraphic g;
        g.SetBitmap(&callers, false, haLeft, vaTop);
    }
    EXPECT_FALSE(freed);
    // A multi-image list is always the graphic's; a colour value is never freed as an object.
    {
        TCellGraphic g;
        // The graphic creates the list itself and notes the cell's column and row in it, without
        // the created flag being set. The direction argument ends up in CellBoolean: 0 gives true
        // and 1 gives false.
        g.SetMultiImage(1, 2, 0, haLeft, vaTop, nullptr);
        ASSERT_NE(g.CellBitmap().As<TIntList>(), nullptr);
        EXPECT_EQ(g.CellBitmap().As<TIntList>()->Col(), 1);
        EXPECT_TRUE(g.CellBoolean());
        g.SetMultiImage(1, 2, 1, haLeft, vaTop, nullptr);  // the first list is not lost
        EXPECT_FALSE(g.CellBoolean());
    }
    {
        TCellGraphic g;
        g.SetCellType(ctBalloon);
        // The same slot can hold a plain number instead of an object. The destructor has to tell
        // the two apart, or it would try to delete the address 0xFF00FF.
        g.CellBitmap().SetValue(0xFF00FF);
        // Asking a slot that holds a number for an object gives null, not a pointer made from the
        // number.
        EXPECT_EQ(g.CellBitmap().As<QStringList>(), nullptr);
    }
}

// Copying a graphic never hands over the ownership of an object: a target that shows the
// caller's bitmap does not free it because the source had created its own.
TEST(CellGraphicRecord, AssignNeverHandsOverOwnership) {
    // One flag for each bitmap, so the test can tell which of the two owners freed what.
    bool sourceFreed = false, callersFreed = false;
    TTrackedBitmap callers(&callersFreed);
    {
        TCellGraphic source;
        source.SetBitmap(new TTrackedBitmap(&sourceFreed), true, haRight, vaBottom);
        source.SetCellCreated(true);
        source.SetCellComment(QStringLiteral("note"));
        source.SetCellText(QStringLiteral("t"));
        source.SetCellVar(7);
        TCellGraphic target;
        // The target shows a bitmap that it does not own. Had Assign copied the source's created
        // flag, the target's destructor would delete this stack object.
        target.SetBitmap(&callers, false, haLeft, vaTop);
        // Takes over the kind, the transparency, the alignment, the text and the comment. The
        // object, the created flag and CellVar stay as they were in the target.
        target.Assign(&source);
        EXPECT_FALSE(target.CellCreated());
        EXPECT_EQ(target.CellBitmap().As<ui::TBitmap>(), &callers);  // the target's own object stays
        EXPECT_EQ(target.CellType(), ctBitmap);
        EXPECT_TRUE(target.CellTransparent());
        EXPECT_EQ(target.CellHAlign(), haRight);
        EXPECT_EQ(target.CellText(), QStringLiteral("t"));
        EXPECT_EQ(target.CellComment(), QStringLiteral("note"));
        // The source holds 7, yet the target's variant is still unset, so a caller who needs the
        // value has to copy it separately.
        EXPECT_FALSE(target.CellVar().isValid());
    }
    EXPECT_TRUE(sourceFreed);
    EXPECT_FALSE(callersFreed);
    // A target that created its own bitmap keeps owning it.
    bool ownFreed = false;
    {
        TCellGraphic source;
        source.SetBitmap(&callers, false, haLeft, vaTop);
        TCellGraphic target;
        target.SetBitmap(new TTrackedBitmap(&ownFreed), false, haLeft, vaTop);
        target.SetCellCreated(true);
        // The opposite direction: the source owns nothing, and the target must not lose its own
        // flag, or its bitmap would leak.
        target.Assign(&source);
        EXPECT_TRUE(target.CellCreated());
    }
    EXPECT_TRUE(ownFreed);
    EXPECT_FALSE(callersFreed);
    // A base record copies no comment; other sources are ignored.
    TBaseCellGraphic base;
    base.SetImageIdx(4, haLeft, vaTop);
    TCellGraphic t;
    t.SetCellComment(QStringLiteral("keep"));
    // The base class has no comment to give, so the target's stays, while the kind is taken over
    // from it.
    t.Assign(&base);
    EXPECT_EQ(t.CellType(), ctImageList);
    EXPECT_EQ(t.CellComment(), QStringLiteral("keep"));
}

TEST(CellGraphicRecord, ButtonsPackTheirSize) {
    TCellGraphic g;
    g.SetButton(40, 18, QStringLiteral("Go"), haLeft, vaTop);
    // The width fills the low 16 bits and the height the bits above: 18 * 65536 + 40 = 1179688. A
    // width of 65536 or more would run into the height.
    EXPECT_EQ(g.CellIndex(), (18 << 16) | 40);
    EXPECT_EQ(g.CellText(), QStringLiteral("Go"));
    // The overload that takes a state makes a three-state check box; the one that takes bools
    // makes the plain and the data kind.
    g.SetCheckBox(ui::cbGrayed, true, haBeforeText, vaCenter);
    EXPECT_EQ(g.CellType(), ctTriStateCheckBox);
    EXPECT_EQ(g.CellCheckBoxState(), ui::cbGrayed);
    EXPECT_EQ(g.CellText(), QStringLiteral("Go"));  // setters leave the other fields
}

// A grid without a form, with columns 0 to 4 and rows 0 to 5. Column 5 and row 6 are therefore the
// first ones outside.
class TGraphicsGrid : public ZOzeVuzuroVize {
public:
    TGraphicsGrid() : ZOzeVuzuroVize(nullptr) {
        SetColCount(5);
        SetRowCount(6);
    }
};

TEST(CellGraphics, AddingAndRemovingABitmapKeepsTheTextAndTheEmptyFlag) {
    TGraphicsGrid g;
    ui::TBitmap bmp(10, 10);
    EXPECT_TRUE(g.GetCellEmpty(2, 2));
    // The bitmap stays the caller's, here a stack object, so removing the graphic later must not
    // delete it.
    g.CreateCellGraphic(2, 2)->SetBitmap(&bmp, false, haLeft, vaTop);
    EXPECT_EQ(g.GetCellEx(2, 2), QString());
    // A graphic is enough to make a cell count as filled even though its text is still empty.
    EXPECT_FALSE(g.GetCellEmpty(2, 2));
    EXPECT_EQ(g.GetCellType(2, 2), ctBitmap);
    // The kind acts as a guard: a caller that wants to remove an icon cannot delete another kind
    // of graphic by mistake, and false tells it that nothing happened.
    EXPECT_FALSE(g.RemoveCellGraphic(2, 2, ctIcon));  // the wrong kind leaves it
    EXPECT_EQ(g.GetCellType(2, 2), ctBitmap);
    EXPECT_TRUE(g.RemoveCellGraphic(2, 2, ctBitmap));
    EXPECT_TRUE(g.GetCellEmpty(2, 2));
    EXPECT_EQ(g.GetCellType(2, 2), ctEmpty);
    // With no graphic left the call reports false and changes nothing, so it can be repeated.
    EXPECT_FALSE(g.FreeCellGraphic(2, 2));
    // A cell with text keeps it.
    g.SetCellEx(1, 1, QStringLiteral("abc"));
    g.CreateCellGraphic(1, 1)->SetImageIdx(0, haLeft, vaTop);
    EXPECT_EQ(g.GetCellEx(1, 1), QStringLiteral("abc"));
}

TEST(CellGraphics, ACommentAloneMakesTheCellNotEmpty) {
    TGraphicsGrid g;
    g.CreateCellGraphic(1, 1)->SetCellComment(QStringLiteral("look"));
    EXPECT_FALSE(g.GetCellEmpty(1, 1));
    // A record that carries nothing but a comment has the kind ctNone, which differs from ctEmpty,
    // the answer for a cell without a record.
    EXPECT_EQ(g.GetCellType(1, 1), ctNone);
    // A record without a kind and without a comment shows nothing, so the cell still counts as
    // empty although its slot is in use.
    g.CreateCellGraphic(1, 2);
    EXPECT_TRUE(g.GetCellEmpty(1, 2));
    // A position outside the grid is answered like an empty cell and does not throw.
    EXPECT_EQ(g.GetCellType(-1, 0), ctEmpty);
    EXPECT_TRUE(g.GetCellEmpty(-1, 0));
}

TEST(CellGraphics, AnotherClassInTheGraphicSlotCountsAsNone) {
    TGraphicsGrid g;
    TBaseCellGraphic foreign;
    foreign.SetImageIdx(1, haLeft, vaTop);
    // The slot takes objects of other classes too. The graphic functions must check the class
    // before use, since reading this base record as a TCellGraphic would reach past its end.
    g.SetGraphicObjectEx(1, 1, &foreign);
    EXPECT_EQ(g.GetCellType(1, 1), ctEmpty);
    EXPECT_EQ(g.GetCellGraphic(1, 1), nullptr);
    // A foreign object is not the grid's to delete, so the call refuses and leaves the slot as it
    // is.
    EXPECT_FALSE(g.FreeCellGraphic(1, 1));
    // The foreign record is declared after the grid and is destroyed before it, so the slot is
    // cleared while the pointer still holds.
    g.SetGraphicObjectEx(1, 1, nullptr);
}

TEST(CellGraphics, AddingAGraphicFreesThePreviousOneWithWhatItOwns) {
    TGraphicsGrid g;
    bool freed = false;
    TCellGraphic* cb = g.CreateCellGraphic(3, 3);
    cb->SetCheckBox(true, false, true, haBeforeText, vaTop);
    // An attached balloon list belongs to the check box.
    cb->CellBitmap().SetObject(new QStringList{QStringLiteral("title"), QStringLiteral("text")});
    cb->SetCellAngle(1);
    auto pic = PictureOf(4, 4);
    // Creating a graphic for an occupied cell first frees the old one with what it owns, then
    // starts with a new record.
    g.CreateCellGraphic(3, 3)->SetPicture(pic.get(), false, noStretch, 0, haLeft, vaTop);
    EXPECT_EQ(g.GetCellType(3, 3), ctPicture);
    // The new record starts with its default values, and nothing set on the check box carries over
    // into the picture.
    EXPECT_FALSE(g.GetCellGraphic(3, 3)->CellBoolean());
    // A created bitmap goes with its graphic, a given one stays.
    TCellGraphic* b = g.CreateCellGraphic(4, 4);
    b->SetBitmap(new TTrackedBitmap(&freed), false, haLeft, vaTop);
    // Without this flag the bitmap would be treated as the caller's, and the new object would leak
    // when the graphic goes.
    b->SetCellCreated(true);
    EXPECT_TRUE(g.FreeCellGraphic(4, 4));
    EXPECT_TRUE(freed);
    freed = false;
    TTrackedBitmap callers(&freed);
    g.CreateCellGraphic(4, 4)->SetBitmap(&callers, false, haLeft, vaTop);
    EXPECT_TRUE(g.FreeCellGraphic(4, 4));
    // The call reports true in both cases, because the graphic is freed either way; what happens
    // to the bitmap depends on who created it.
    EXPECT_FALSE(freed);
}

TEST(CellGraphics, SharedCheckBoxKindsAreOnlyDetached) {
    TGraphicsGrid g;
    TCellGraphic shared;
    // A record of this kind can serve many cells, so freeing one cell's graphic may not delete it.
    // Here it lives on the stack, where a delete would be an error at once.
    shared.SetCellType(ctVirtCheckBox);
    g.SetGraphicObjectEx(1, 1, &shared);
    // True means that the cell had a graphic and no longer has one, though the record itself still
    // exists.
    EXPECT_TRUE(g.FreeCellGraphic(1, 1));
    EXPECT_EQ(g.GetGraphicObjectEx(1, 1), nullptr);
}

TEST(CellGraphics, TheRowCheckBoxAnswersForColumnZero) {
    TGraphicsGrid g;
    // The cell has a graphic of its own, which the row check box covers while row selection is on.
    g.CreateCellGraphic(0, 2)->SetCellType(ctNode);
    g.MouseActions().SetHotmailRowSelect(true);
    // The answer holds for the whole column, the fixed row and the cell with the node included.
    for (int r = 0; r < g.RowCount(); ++r) EXPECT_EQ(g.GetCellType(0, r), ctRowCheckBox) << r;
    EXPECT_EQ(g.GetCellType(1, 2), ctEmpty);
    // All rows get one shared record, brought up to date by the call for the row that is asked
    // about. Its values must be read before the next call for another row.
    TCellGraphic* rc = g.GetCellGraphic(0, 2);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->CellType(), ctRowCheckBox);
    // Row 2 is not selected, so the box shows as unchecked.
    EXPECT_FALSE(rc->CellBoolean());
    EXPECT_TRUE(g.HasCheckBox(0, 3));
    EXPECT_TRUE(g.HasDataCheckBox(0, 3));
    EXPECT_TRUE(g.IsControlCell(0, 3));
    // Freeing column 0 detaches the cell's own graphic, never the shared one.
    g.MouseActions().SetHotmailRowSelect(false);
    // The node was hidden and not replaced, so it answers again once row selection is off.
    EXPECT_EQ(g.GetCellType(0, 2), ctNode);
}

// Outside the grid's rows the shared row check box answers nothing, whether or not the rows are
// selected disjunctly (the selection of such a row cannot be read).
TEST(CellGraphics, TheRowCheckBoxIsNoGraphicOutsideTheRows) {
    TGraphicsGrid g;
    g.MouseActions().SetHotmailRowSelect(true);
    // The two settings read the selection of a row in different ways, so the row limits have to be
    // checked ahead of both.
    for (bool disjunct : {true, false}) {
        SCOPED_TRACE(disjunct);
        g.MouseActions().SetDisjunctRowSelectDirect(disjunct);
        // One row before the first, the first one past the end and one farther out: -1, 6 and 11.
        for (int row : {-1, g.RowCount(), g.RowCount() + 5}) {
            SCOPED_TRACE(row);
            // A start value that is not null shows that the call really returned null; a variable
            // left untouched would fail the next check. The pointer is compared and never
            // followed.
            TCellGraphic* graphic = reinterpret_cast<TCellGraphic*>(1);
            EXPECT_NO_THROW(graphic = g.GetCellGraphic(0, row));
            EXPECT_EQ(graphic, nullptr);
        }
        // The last row, 5, still has its check box, so the limit is not drawn one row too early.
        EXPECT_NE(g.GetCellGraphic(0, g.RowCount() - 1), nullptr);
    }
}

TEST(CellGraphics, KindQueriesLookAtTheMergeBaseCell) {
    TGraphicsGrid g;
    g.CreateCellGraphic(1, 1)->SetButton(30, 16, QStringLiteral("b"), haLeft, vaTop);
    // Cell (1, 1) becomes the base of the block from (1, 1) to (2, 2). Cell (2, 2) has no graphic
    // of its own, so its answers come from the base.
    g.MergeCells(1, 1, 2, 2);
    EXPECT_TRUE(g.HasButton(2, 2));
    EXPECT_TRUE(g.IsControlCell(2, 2));
    // Once button cells may be edited they no longer count as control cells, although HasButton
    // still finds the button.
    g.Navigation().AllowEditButtonCells = true;
    EXPECT_FALSE(g.IsControlCell(2, 2));
    EXPECT_FALSE(g.HasButton(-1, 1));
    EXPECT_FALSE(g.HasCheckBox(3, 4));
    g.CreateCellGraphic(4, 4)->SetCellType(ctDataImage);
    // A data graphic is one that takes its value from the cell text. A button does not, so cell
    // (1, 1) answers false.
    EXPECT_TRUE(HasDataCellGraphic(g, 4, 4));
    EXPECT_FALSE(HasDataCellGraphic(g, 1, 1));
}

TEST(CellGraphics, SortKeysAndImageLists) {
    TGraphicsGrid g;
    ui::TBitmap bmp(2, 2);
    g.CreateCellGraphic(1, 1)->SetImageIdx(5, haLeft, vaTop);
    g.CreateCellGraphic(1, 2)->SetBitmap(&bmp, false, haLeft, vaTop);
    g.CreateCellGraphic(1, 3)->SetMultiImage(1, 3, 0, haLeft, vaTop, nullptr);
    // The key depends on the kind: an image index for list images, the object's address for a
    // bitmap, and -1 for a cell without a graphic. Bitmaps are thus grouped by object and not by
    // what they look like.
    EXPECT_EQ(g.GetCellImageSortKey(1, 1), 5);
    EXPECT_EQ(g.GetCellImageSortKey(1, 2), reinterpret_cast<std::intptr_t>(&bmp));
    EXPECT_EQ(g.GetCellImageSortKey(1, 4), -1);
    ASSERT_NE(g.GetCellImages(1, 3), nullptr);
    // A single image index needs no list, so only a multi-image graphic has one to give.
    EXPECT_EQ(g.GetCellImages(1, 1), nullptr);
}

TEST(CellGraphics, ScreenSizesByKind) {
    TGraphicsGrid g;
    ui::TImageList images(16, 12);
    g.SetGridImages(&images);
    ui::TBitmap bmp(20, 10);
    g.CreateCellGraphic(1, 1)->SetBitmap(&bmp, false, haLeft, vaTop);
    // With an empty cell the bitmap alone decides the size, so both dimensions count.
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).X, 20);
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).Y, 10);
    g.SetCellEx(1, 1, QStringLiteral("text"));
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).X, 0);  // over text, neither beside nor above
    g.GetCellGraphic(1, 1)->SetCellHAlign(haBeforeText);
    // Beside the text the bitmap needs extra width, but its height is shared with the text line
    // and counts as 0.
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).X, 20);
    EXPECT_EQ(g.GetCellGraphicSize(1, 1).Y, 0);

    TCellGraphic* r = g.CreateCellGraphic(2, 1);
    r->SetCellType(ctRating);
    // For a rating CellAngle holds the number of stars. Each takes 18 pixels, so five need 90.
    r->SetCellAngle(5);
    r->SetCellHAlign(haFull);
    EXPECT_EQ(g.GetCellGraphicSize(2, 1).X, 90);  // keeps its width when full
    EXPECT_EQ(g.GetCellGraphicSize(2, 1).Y, 16);

    g.CreateCellGraphic(3, 1)->SetCheckBox(ui::cbChecked, true, haBeforeText, vaFull);
    const ui::TRect cell = g.CellRect(3, 1);
    EXPECT_EQ(g.GetCellGraphicSize(3, 1).X, g.ControlLook().CheckSize());
    // A vertical alignment of vaFull takes the cell's height, while the width remains that of the
    // box.
    EXPECT_EQ(g.GetCellGraphicSize(3, 1).Y, cell.Bottom - cell.Top);

    TCellGraphic* multi = g.CreateCellGraphic(4, 1);
    multi->SetMultiImage(4, 1, 1, haLeft, vaTop, nullptr);
    multi->CellBitmap().As<TIntList>()->Add(0);
    multi->CellBitmap().As<TIntList>()->Add(1);
    // The direction 1 stacks the images: two of 16 x 12 need 16 x 24. An image list of another
    // size would change both numbers.
    EXPECT_EQ(g.GetCellGraphicSize(4, 1).X, 16);
    EXPECT_EQ(g.GetCellGraphicSize(4, 1).Y, 24);

    // A stacked radio group of two items: (widest + 12) x (max(16, "gh") x 2).
    QStringList items{QStringLiteral("a"), QStringLiteral("wider item")};
    TCellGraphic* radio = g.CreateCellGraphic(1, 2);
    radio->SetCellType(ctRadio);
    // The graphic is not marked as creator, so it must not free this local list.
    radio->CellBitmap().SetObject(&items);
    const int w = g.Canvas().TextWidth(items[1]);
    const int gh = g.Canvas().TextHeight(QStringLiteral("gh"));
    EXPECT_EQ(g.GetCellGraphicSize(1, 2).X, w + 12);
    EXPECT_EQ(g.GetCellGraphicSize(1, 2).Y, std::max(16, gh) * 2);
    g.FreeCellGraphic(1, 2);  // the items are the caller's

    // A picture takes the cell less the margins.
    auto pic = PictureOf(200, 100);
    g.CreateCellGraphic(2, 3)->SetPicture(pic.get(), false, Stretch, 0, haLeft, vaTop);
    // One pixel goes to the grid line and the rest to the text offsets, so a stretched picture
    // stays inside both.
    const ui::TPoint cs = g.CellSize(2, 3);
    EXPECT_EQ(g.GetCellGraphicSize(2, 3).X, cs.X - 1 - g.TotalXOffset());
    EXPECT_EQ(g.GetCellGraphicSize(2, 3).Y, cs.Y - 1 - g.TotalYOffset());
    EXPECT_EQ(g.TotalXOffset(), 4);
    // The offsets normally count on both sides, 2 + 2 = 4; with this setting they count at the
    // left and top alone, which leaves 2.
    g.XYOffsetTopLeftOnly = true;
    EXPECT_EQ(g.TotalYOffset(), 2);
    // A cell without a graphic asks for no room.
    EXPECT_EQ(g.GetCellGraphicSize(0, 5).X, 0);
}

TEST(CellGraphics, PrintSizesDropTheScreenRules) {
    TGraphicsGrid g;
    ui::TImageList images(16, 12);
    g.SetGridImages(&images);
    g.SetCellEx(1, 1, QStringLiteral("text"));
    ui::TBitmap bmp(20, 10);
    g.CreateCellGraphic(1, 1)->SetBitmap(&bmp, false, haLeft, vaTop);
    ui::TPoint size;
    // The call writes its result into size, which is used again by the following cases; each one
    // therefore has to set both dimensions.
    g.CalcCellGraphicPrintSize(1, 1, 100, 100, 1.0, size);
    EXPECT_EQ(size, (ui::TPoint{20, 10}));  // the full bitmap also over text
    g.SetCellEx(2, 1, QStringLiteral("text"));
    g.CreateCellGraphic(2, 1)->SetImageIdx(0, haLeft, vaTop);
    // List images differ from bitmaps here: over text the width is 0 as on the screen, but the
    // height of 12 is still reported.
    g.CalcCellGraphicPrintSize(2, 1, 100, 100, 1.0, size);
    EXPECT_EQ(size, (ui::TPoint{0, 12}));  // width rule kept, height always
    auto pic = PictureOf(200, 100);
    g.CreateCellGraphic(3, 1)->SetPicture(pic.get(), false, StretchWithAspectRatio, 0, haLeft, vaTop);
    // The two numbers after the cell are the space on offer: 200 x 100 in 100 x 100 scales by 0.5
    // to 100 x 50.
    g.CalcCellGraphicPrintSize(3, 1, 100, 100, 1.0, size);
    EXPECT_EQ(size, (ui::TPoint{100, 50}));
    g.CreateCellGraphic(4, 1)->SetCellType(ctProgress);
    // The offered space of 1 x 1 is ignored; a progress bar takes the full column width and row
    // height.
    g.CalcCellGraphicPrintSize(4, 1, 1, 1, 1.0, size);
    EXPECT_EQ(size, (ui::TPoint{g.ColWidths(4), g.RowHeights(1)}));
    TCellGraphic* rating = g.CreateCellGraphic(1, 2);
    rating->SetCellType(ctRating);
    rating->SetCellAngle(5);
    g.CalcCellGraphicPrintSize(1, 2, 1, 1, 1.0, size);
    // The rating that measured 90 x 16 on the screen asks for no room in print, so code that lays
    // out a page cannot rely on the screen size.
    EXPECT_EQ(size, (ui::TPoint{0, 0}));
    g.CreateCellGraphic(2, 2)->SetCellType(ctNode);
    g.CalcCellGraphicPrintSize(2, 2, 1, 1, 1.0, size);
    EXPECT_EQ(size, (ui::TPoint{20, 20}));
    g.CreateCellGraphic(3, 2)->SetCellType(ctShape);
    g.CalcCellGraphicPrintSize(3, 2, 1, 1, 1.0, size);
    // A shape is a square taken from the row height less 4: a row of 22 gives 18 x 18. The column
    // width has no influence.
    EXPECT_EQ(size, (ui::TPoint{g.RowHeights(2) - 4, g.RowHeights(2) - 4}));
    // A full-size check box prints at its own size, and keeps its alignment.
    g.CreateCellGraphic(4, 2)->SetCheckBox(ui::cbChecked, true, haFull, vaFull);
    g.CalcCellGraphicPrintSize(4, 2, 1, 1, 1.0, size);
    EXPECT_EQ(size, (ui::TPoint{g.ControlLook().CheckSize(), g.ControlLook().CheckSize()}));
    // The alignment is stored in the graphic and used again on the screen, so measuring for print
    // must leave it unchanged.
    EXPECT_EQ(g.GetCellGraphic(4, 2)->CellVAlign(), vaFull);
}

TEST(CellGraphics, TheSortIndicatorSitsOnTheSortRow) {
    TGraphicsGrid g;  // one fixed row, sort row 0
    // Sort glyphs are off until the settings turn them on.
    EXPECT_FALSE(g.HasSortIndicator(1, 0));
    g.SortSettings().SetShow(true);
    EXPECT_TRUE(g.HasSortIndicator(1, 0));
    EXPECT_FALSE(g.HasSortIndicator(1, 1));
    // With one fixed row, a row count of 2 leaves a single data row. There is nothing to sort, so
    // the indicator goes although Show is still on.
    g.SetRowCount(2);
    EXPECT_FALSE(g.HasSortIndicator(1, 0));
}

// Cell (2, 2) holds the text "abc" before each case.
TEST(CellGraphics, RotatedText) {
    struct TCase {
        const char* Name;
        // The check gets a new grid for each case, so it may change settings and replace graphics
        // without putting anything back.
        std::function<void(TGraphicsGrid&)> Check;
    };
    const TCase cases[] = {
        {"AddRotated brings the angle into range and sets the text",
         [](TGraphicsGrid& g) {
             g.AddRotated(2, 2, -90, QStringLiteral("up"));
             EXPECT_EQ(g.GetCellType(2, 2), ctRotated);
             EXPECT_EQ(g.GetCellEx(2, 2), QStringLiteral("up"));
             // The start value -1 is no valid angle, so a 270 must have been written by the call.
             int angle = -1;
             EXPECT_TRUE(g.IsRotated(2, 2, angle));
             EXPECT_EQ(angle, 270);
         }},
        {"AddRotated replaces a graphic, comment included",
         [](TGraphicsGrid& g) {
             TCellGraphic* b = g.CreateCellGraphic(2, 2);
             b->SetButton(20, 10, QStringLiteral("Go"), haLeft, vaTop);
             b->SetCellComment(QStringLiteral("note"));
             // AddRotated begins with a new record, which is why the comment is gone; SetRotated
             // below works on the existing one.
             g.AddRotated(2, 2, 45, QStringLiteral("x"));
             EXPECT_EQ(g.GetCellType(2, 2), ctRotated);
             EXPECT_EQ(g.GetCellGraphic(2, 2)->CellComment(), QString());
             EXPECT_EQ(g.GetCellGraphic(2, 2)->CellAngle(), 45);
         }},
        {"SetRotated on a cell without graphic keeps its text",
         [](TGraphicsGrid& g) {
             // 400 - 360 = 40: SetRotated brings the angle into range in the same way as
             // AddRotated.
             g.SetRotated(2, 2, 400);
             EXPECT_EQ(g.GetCellType(2, 2), ctRotated);
             EXPECT_EQ(g.GetCellGraphic(2, 2)->CellAngle(), 40);
             EXPECT_EQ(g.GetCellEx(2, 2), QStringLiteral("abc"));
         }},
        {"SetRotated on a created bitmap turns the graphic, keeps comment and marker, frees the bitmap",
         [](TGraphicsGrid& g) {
             bool freed = false;
             TCellGraphic* b = g.CreateCellGraphic(2, 2);
             b->SetBitmap(new TTrackedBitmap(&freed), false, haLeft, vaTop);
             // The graphic owns this bitmap, so turning it into rotated text has to free the
             // bitmap now; afterwards nothing would point to it.
             b->SetCellCreated(true);
             b->SetCellComment(QStringLiteral("note"));
             b->SetCellErrFrom(1);
             b->SetCellErrLen(2);
             g.SetRotated(2, 2, 90);
             EXPECT_TRUE(freed);
             TCellGraphic* r = g.GetCellGraphic(2, 2);
             // The record is changed in place. Pointers that a caller holds to it stay valid, and
             // the comment and the marker survive.
             ASSERT_EQ(r, b);
             EXPECT_EQ(r->CellType(), ctRotated);
             EXPECT_EQ(r->CellAngle(), 90);
             EXPECT_EQ(r->CellComment(), QStringLiteral("note"));
             EXPECT_EQ(r->CellErrFrom(), 1);
             EXPECT_EQ(r->CellErrLen(), 2);
             // Both the slot and the created flag must be cleared after the free, or the
             // destructor would delete the same bitmap again.
             EXPECT_FALSE(r->CellBitmap().HoldsObject());
             EXPECT_FALSE(r->CellCreated());
             EXPECT_EQ(g.GetCellEx(2, 2), QStringLiteral("abc"));
         }},
        {"SetRotated on a caller's bitmap lets go of it without freeing it",
         [](TGraphicsGrid& g) {
             bool freed = false;
             TTrackedBitmap callers(&freed);
             g.CreateCellGraphic(2, 2)->SetBitmap(&callers, false, haLeft, vaTop);
             // The bitmap ends with this lambda, before the grid does, so the graphic may neither
             // free it nor keep its address.
             g.SetRotated(2, 2, 30);
             EXPECT_FALSE(freed);
             EXPECT_EQ(g.GetCellGraphic(2, 2)->CellBitmap().Value(), 0u);
             // Freeing the graphic afterwards must not bring the bitmap back into play either.
             EXPECT_TRUE(g.FreeCellGraphic(2, 2));
             EXPECT_FALSE(freed);
         }},
        {"SetRotated on a rotated cell changes only the angle",
         [](TGraphicsGrid& g) {
             g.AddRotated(2, 2, 10, QStringLiteral("abc"));
             g.GetCellGraphic(2, 2)->SetCellComment(QStringLiteral("note"));
             g.SetRotated(2, 2, -10);
             // -10 + 360 = 350; the old angle of 10 is replaced and not added to.
             EXPECT_EQ(g.GetCellGraphic(2, 2)->CellAngle(), 350);
             EXPECT_EQ(g.GetCellGraphic(2, 2)->CellComment(), QStringLiteral("note"));
         }},
        {"RemoveRotated removes only a rotated graphic and keeps the text",
         [](TGraphicsGrid& g) {
             g.CreateCellGraphic(2, 2)->SetImageIdx(3, haLeft, vaTop);
             // The cell holds a list image, so the call must leave it alone, just as
             // RemoveCellGraphic does with the wrong kind.
             g.RemoveRotated(2, 2);
             EXPECT_EQ(g.GetCellType(2, 2), ctImageList);
             int angle = 7;
             EXPECT_FALSE(g.IsRotated(2, 2, angle));
             // When the answer is false the output argument keeps its value, so a caller must look
             // at the result before using the angle.
             EXPECT_EQ(angle, 7);
             g.SetRotated(2, 2, 180);
             g.RemoveRotated(2, 2);
             EXPECT_EQ(g.GetCellType(2, 2), ctEmpty);
             EXPECT_EQ(g.GetCellEx(2, 2), QStringLiteral("abc"));
         }},
        {"the shared row check box of column 0 is never rotated",
         [](TGraphicsGrid& g) {
             g.MouseActions().SetHotmailRowSelect(true);
             // The shared record answers for this cell, and turning it would rotate the check box
             // of every row. The angle goes to a graphic in the cell's own slot.
             g.SetRotated(0, 2, 90);
             int angle = 0;
             EXPECT_FALSE(g.IsRotated(0, 2, angle));
             // Asked for another row, to show that the record common to the rows has kept its
             // kind.
             EXPECT_EQ(g.GetCellGraphic(0, 3)->CellType(), ctRowCheckBox);
             g.MouseActions().SetHotmailRowSelect(false);
             // The rotation was stored all the time and shows once the row check box no longer
             // covers it.
             EXPECT_TRUE(g.IsRotated(0, 2, angle));
             EXPECT_EQ(angle, 90);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphicsGrid g;
        g.SetCellEx(2, 2, QStringLiteral("abc"));
        c.Check(g);
    }
}

TEST(CellGraphics, TriStateCheckBoxes) {
    TGraphicsGrid g;
    // Set before the box is added, because AddCheckBox takes the box's vertical alignment from the
    // grid at that moment: vtaCenter becomes vaCenter.
    g.SetVAlignment(vtaCenter);
    g.SetCellEx(2, 2, QStringLiteral("x"));
    g.AddCheckBox(2, 2, ui::cbGrayed);
    TCellGraphic* cb = g.GetCellGraphic(2, 2);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->CellType(), ctTriStateCheckBox);
    EXPECT_EQ(cb->CellHAlign(), haBeforeText);
    EXPECT_EQ(cb->CellVAlign(), vaCenter);
    EXPECT_TRUE(cb->CellTransparent());
    // Starts with a state other than the expected one, so the check cannot pass without the call
    // writing to it.
    TCheckBoxState state = ui::cbUnchecked;
    EXPECT_TRUE(g.GetCheckBoxState(2, 2, state));
    EXPECT_EQ(state, ui::cbGrayed);
    EXPECT_FALSE(g.GetCheckBoxState(3, 2, state));
    // Column 5 and row 6 are the first ones outside a grid of 5 x 6. Adding throws there, while
    // the queries above just answer that there is nothing.
    EXPECT_THROW(g.AddCheckBox(5, 0, ui::cbChecked), rtl::Exception);
    EXPECT_THROW(g.AddCheckBox(0, 6, ui::cbChecked), rtl::Exception);
    // A data check box reads the cell text.
    g.CreateCellGraphic(3, 3)->SetCheckBox(false, true, true, haBeforeText, vaTop);
    g.SetCellEx(3, 3, QStringLiteral("Y"));
    EXPECT_TRUE(g.GetCheckBoxState(3, 3, state));
    EXPECT_EQ(state, ui::cbChecked);
    // Without the data flag the stored value counts, and the cell's empty text has no say.
    g.CreateCellGraphic(4, 3)->SetCheckBox(true, false, true, haBeforeText, vaTop);
    EXPECT_TRUE(g.GetCheckBoxState(4, 3, state));
    EXPECT_EQ(state, ui::cbChecked);
    // A column of boxes from the first data row, from row 0 with CheckAllCheck.
    g.AddTriStateCheckBoxColumn(1, ui::cbChecked);
    // Row 0 is the fixed header row and gets no box by default.
    EXPECT_EQ(g.GetCellType(1, 0), ctEmpty);
    EXPECT_EQ(g.GetCellType(1, 5), ctTriStateCheckBox);
    g.MouseActions().CheckAllCheck = true;
    // Adding the column again replaces the boxes that are already there and now includes the
    // header row, whose box can then stand for the whole column.
    g.AddTriStateCheckBoxColumn(1, ui::cbUnchecked);
    EXPECT_EQ(g.GetCellType(1, 0), ctTriStateCheckBox);
}

}  // namespace
}  // namespace grid
