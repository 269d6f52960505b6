// The grid's support lists and settings objects, tested without a grid: a recording owner stands
// for the grid where a settings object calls back into it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "grid/core/companion_settings.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/settings_owner.h"
#include "grid/core/support_lists.h"
#include "grid/dropdowns/drop_down.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/grids.h"

namespace grid {
namespace {

// ---- helpers ------------------------------------------------------------------------------------

// Stands for the grid: records what the settings objects ask of it.
struct RecordingOwner : TSettingsOwner {
    // Counts requests to repaint the whole grid. It is kept apart from RepaintedRows, so a test
    // can tell a full repaint from that of a single row.
    int Invalidates = 0;
    std::vector<int> RepaintedRows;
    // Limits what TSortSettings::SetRow accepts: with 1 only row 0 passes. A test that needs a
    // higher sort row has to raise this first.
    int FixedRows = 1;
    // Columns 0 to 4 exist for the sort settings; a loaded text that names column 5 or higher is
    // ignored.
    int ColCount = 5;
    // Handed out by reference, so a settings object changes this very list and the test reads the
    // result here.
    TSortIndexList Indexes;
    int Sorts = 0;
    int IndexedSorts = 0;
    // Keeps the order of the calls as well as their values, because one test compares the whole
    // sequence that construction produces.
    std::vector<std::pair<TFixedGradientColor, ui::TColor>> GradientCopies;
    bool HasParent = true;
    // Pairs of column index and width as the settings object passed them; -1 occurs in both
    // places.
    std::vector<std::pair<int, int>> Stretches;

    void SettingsInvalidate() override { ++Invalidates; }
    void SettingsRepaintRow(int row) override { RepaintedRows.push_back(row); }
    int SettingsFixedRows() const override { return FixedRows; }
    int SettingsColCount() const override { return ColCount; }
    TSortIndexList& SettingsSortIndexes() override { return Indexes; }
    void SettingsQSort() override { ++Sorts; }
    void SettingsQSortIndexed() override { ++IndexedSorts; }
    void SettingsSetFixedGradient(TFixedGradientColor which, ui::TColor value) override {
        GradientCopies.emplace_back(which, value);
    }
    bool SettingsHasParent() const override { return HasParent; }
    void SettingsApplyColumnStretch(int index, int width) override { Stretches.emplace_back(index, width); }
};

// The S overloads turn a value of any tested type into text, so that one table can hold rows of
// different types and compare them all in the same way.
QString S(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString S(int v) {
    return QString::number(v);
}
QString S(const QString& v) {
    return v;
}
QString S(const QStringList& v) {
    return v.join(u'|');
}
// Only the name and the height are shown. A table row that changed another font attribute would
// look unchanged and stop at the check in CheckAssignTable.
QString S(const ui::TFont& f) {
    return f.Name() + u' ' + QString::number(f.Height());
}
// Shows the size alone, as in 3x4, and not the pixels. Rows for pictures therefore have to change
// the size to be noticed.
QString S(const ui::TBitmap& b) {
    return QString::number(b.Width()) + u'x' + QString::number(b.Height());
}
QString S(const ui::TPicture& p) {
    return QString::number(p.Width()) + u'x' + QString::number(p.Height());
}
// Prints an enum by its number. The constraint keeps the template away from all other types, which
// have to find one of the overloads above.
template <class E>
requires std::is_enum_v<E> QString S(E v) {
    return QString::number(static_cast<int>(v));
}

// One row of an Assign table: a change away from the default made on the source, how to read the
// value, and whether Assign copies it to a default target or leaves the target's default.
template <class T>
struct AssignRow {
    const char* Name;
    std::function<void(T&)> Change;
    // Gives text, so that rows for switches, numbers, fonts and pictures all fit into one vector.
    std::function<QString(T&)> Read;
    bool Copied;
};

// Runs each row on a fresh source and a fresh target from make, so a value changed by one row
// cannot hide a missing copy in another. Only the value the row reads is compared; side effects of
// the change on other properties go unnoticed.
template <class T>
void CheckAssignTable(const std::vector<AssignRow<T>>& rows,
                      const std::function<std::unique_ptr<T>()>& make) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        auto source = make();
        auto target = make();
        // Read from the target before the assignment. Both objects come from the same factory, so
        // this is also the value the source started with.
        const QString before = row.Read(*target);
        row.Change(*source);
        const QString changed = row.Read(*source);
        // With equal values the final comparison would hold whether or not Assign copies. A
        // failure here returns from the function, so the rows after it are not run.
        ASSERT_NE(changed, before) << "the row must change the value";
        target->Assign(source.get());
        EXPECT_EQ(row.Read(*target), row.Copied ? changed : before);
    }
}

// Rows for a public field, a property with Set<Name>, and an owned picture given a size.
#define FIELD(name, value, copied)                                                    \
    AssignRow<T> {                                                                    \
#name, [](T & o) { o.name = value; }, [](T & o) { return S(o.name); }, copied \
    }
// Goes through the writer, unlike FIELD: PROP(Show, true, kCopied) calls SetShow(true) and reads
// Show(). All three macros need an alias T in the calling test. A value with commas needs
// parentheses around them, as in QStringList({"a", "b"}), because braces do not stop the
// preprocessor from splitting arguments.
#define PROP(name, value, copied)                                                           \
    AssignRow<T> {                                                                          \
#name, [](T & o) { o.Set##name(value); }, [](T & o) { return S(o.name()); }, copied \
    }
// Resizes the picture through the reference its getter returns, so no writer is involved, and a
// copied row reads 3x4 on the target.
#define PICTURE(name, copied)                                                                   \
    AssignRow<T> {                                                                              \
#name, [](T & o) { o.name().SetSize(3, 4); }, [](T & o) { return S(o.name()); }, copied \
    }
// Names for the last column of the tables, so that a row says in words what becomes of its value.
constexpr bool kCopied = true;
constexpr bool kLeft = false;

// A different settings class as an Assign source.
struct OtherPersistent : ui::TPersistent {};

// ---- support lists ------------------------------------------------------------------------------

TEST(IntListTest, SortedInsertPlacesBeforeAnEqualItemAndFiresNothing) {
    struct Case {
        int Value;
        int Position;
    };
    // The list holds 1, 3, 5. The value 4 lands at index 2 between 3 and 5, 0 goes to the front,
    // and 6 goes to index 3 at the end.
    for (const Case& c : std::vector<Case>{{4, 2}, {0, 0}, {6, 3}, {3, 1}}) {
        SCOPED_TRACE(c.Value);
        TIntList list(0, 0);
        // Filled before the handler is attached, because Add fires the event and would spoil the
        // count of zero.
        for (int v : {1, 3, 5}) list.Add(v);
        int events = 0;
        list.OnChange = [&](TIntList*, int, int) { ++events; };
        list.Insert(c.Value);
        EXPECT_EQ(list.Count(), 4);
        EXPECT_EQ(list.Items(c.Position), c.Value);
        EXPECT_EQ(events, 0);
    }
}

TEST(IntListTest, SortedInsertIntoAnEmptyListAppendsWithAChangeEvent) {
    // The two constructor numbers are tags: the list does not use them as positions but hands them
    // back as col and row with its change events, as the last check shows.
    TIntList list(2, 7);
    std::vector<std::pair<int, int>> events;
    list.OnChange = [&](TIntList*, int col, int row) { events.emplace_back(col, row); };
    // The sorted Insert is silent on a filled list but not on an empty one. A caller that relies
    // on the event has to reckon with both.
    list.Insert(9);
    EXPECT_EQ(list.StrValue(), "9");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(2, 7));
}

TEST(IntListTest, ChangeEventsCarryTheTagsOfAddDeleteAndTheIndexedWrite) {
    TIntList list(4, 5);
    int events = 0;
    list.OnChange = [&](TIntList* sender, int col, int row) {
        EXPECT_EQ(sender, &list);
        EXPECT_EQ(col, 4);
        EXPECT_EQ(row, 5);
        ++events;
    };
    list.Add(1);
    list.Add(2);
    list.SetInteger(0, 8);
    list.Delete(1);
    list.Insert(0, 3);     // positional insert: no event
    list.DeleteValue(42);  // absent: no event
    list.DeleteValue(8);
    // The five events come from two calls of Add, SetInteger, Delete and the last DeleteValue. The
    // contents run through 1, then 1,2, then 8,2, then 8, then 3,8 and finally 3.
    EXPECT_EQ(events, 5);
    EXPECT_EQ(list.StrValue(), "3");
}

TEST(IntListTest, IndexesOutsideTheListRaiseTheListError) {
    // With one item only index 0 can be read, written or deleted. The positional Insert with 3
    // would leave a gap behind the single item and is refused as well.
    TIntList list(0, 0);
    list.Add(1);
    EXPECT_THROW(list.GetInteger(1), rtl::EListError);
    EXPECT_THROW(list.SetInteger(-1, 0), rtl::EListError);
    EXPECT_THROW(list.Delete(1), rtl::EListError);
    EXPECT_THROW(list.Insert(3, 0), rtl::EListError);
}

// Both searches expect ascending items. SortedIndexOf gives -1 for an absent value, while
// SortedPosOf gives the place where it would go: 4 in 1,3,5,7 belongs at index 2, and 8 at 4,
// which equals the count and is no readable index.
TEST(IntListTest, SortedSearches) {
    struct Case {
        std::vector<int> Items;
        int Value;
        int Index;
        int Pos;
    };
    const std::vector<Case> cases = {
        {{}, 5, -1, 0},          {{5}, 5, 0, 0},          {{5}, 4, -1, 0},          {{5}, 6, -1, 1},
        {{1, 3, 5, 7}, 7, 3, 3}, {{1, 3, 5, 7}, 1, 0, 0}, {{1, 3, 5, 7}, 4, -1, 2}, {{1, 3, 5, 7}, 8, -1, 4},
    };
    for (const Case& c : cases) {
        TIntList list(0, 0);
        for (int v : c.Items) list.Add(v);
        SCOPED_TRACE((list.StrValue() + " / " + QString::number(c.Value)).toStdString());
        EXPECT_EQ(list.SortedIndexOf(c.Value), c.Index);
        EXPECT_EQ(list.SortedPosOf(c.Value), c.Pos);
        EXPECT_EQ(list.HasValue(c.Value), c.Index >= 0);
    }
}

TEST(IntListTest, StrValueReadsAndWritesCommaText) {
    TIntList list(0, 0);
    for (int v : {3, -1, 7}) list.Add(v);
    EXPECT_EQ(list.StrValue(), "3,-1,7");

    int events = 0;
    list.OnChange = [&](TIntList*, int, int) { ++events; };
    list.SetStrValue("1,2,3");
    EXPECT_EQ(list.StrValue(), "1,2,3");
    // Writing replaces the list and fires once for each item added: three for 1,2,3, and nothing
    // extra for dropping the old 3,-1,7.
    EXPECT_EQ(events, 3);

    // Blanks around the numbers are accepted on reading and do not come back on writing.
    list.SetStrValue(" 4, 5 ");
    EXPECT_EQ(list.StrValue(), "4,5");
    list.SetStrValue("");
    EXPECT_EQ(list.Count(), 0);
}

TEST(IntListTest, StrValueStopsAtTheFirstItemThatIsNoInteger) {
    TIntList list(0, 0);
    list.Add(9);
    // The write is not all or nothing: the old 9 is already gone when the bad item raises, and the
    // 1 read before it stays. A caller that catches the error holds a partly loaded list.
    EXPECT_THROW(list.SetStrValue("1,x,3"), rtl::EConvertError);
    EXPECT_EQ(list.StrValue(), "1");
    EXPECT_THROW(list.SetStrValue("1,"), rtl::EConvertError);  // a trailing comma is an empty item
    EXPECT_EQ(list.StrValue(), "1");
}

// Reads column and direction through their separate getters, as in "2+ 5-", so the sort list is
// checked without leaning on SaveToString.
QString Keys(const TSortIndexList& list) {
    QStringList parts;
    for (int i = 0; i < list.Count(); ++i)
        parts << QString::number(list.GetSortColumns(i)) + (list.GetSortDirections(i) ? "+" : "-");
    return parts.join(u' ');
}

TEST(SortIndexListTest, SaveToStringWritesDirectionAndColumn) {
    TSortIndexList list;
    EXPECT_EQ(list.SaveToString(), "");
    list.AddIndex(2, true);
    list.AddIndex(5, false);
    EXPECT_EQ(list.SaveToString(), "u2;d5");
    // A key is a single integer: the column sits in the low bits and the top bit marks a
    // descending sort, so descending column 5 is 0x80000005. The cast is needed because that
    // constant is unsigned and too large for an int.
    EXPECT_EQ(list.GetInteger(1), static_cast<int>(0x80000005u));
}

TEST(SortIndexListTest, LoadFromStringCases) {
    struct Case {
        QString Text;
        QString Keys;
    };
    const std::vector<Case> cases = {
        {"u2;d5;x", "2+ 5-"},  // a part shorter than 2 characters is skipped
        {"U7", "7-"},          // only a lower-case u is ascending
        {"", ""},
        {";;u1;", "1+"},
        {"u2;dx;u3", "2+ 3+"},   // a part whose number does not read is skipped
        {"u2;u-4;d3", "2+ 3-"},  // a negative number names no column either
        {"u$10", "16+"},         // the framework's integer text, hexadecimal included
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TSortIndexList list;
        // A key that stands in none of the texts. It is missing from every expected result, also
        // for the empty text, which shows that loading clears the list first.
        list.AddIndex(9, true);
        list.LoadFromString(c.Text);
        EXPECT_EQ(Keys(list), c.Keys);
    }
}

TEST(SortIndexListTest, ToggleFindAndTheIndexedProperties) {
    TSortIndexList list;
    list.AddIndex(1, true);
    list.AddIndex(4, true);
    int events = 0;
    list.OnChange = [&](TIntList*, int, int) { ++events; };

    // The argument is a column and not a position in the list. A column without a key is passed
    // over silently and not added.
    list.ToggleIndex(3);  // not in the list
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Keys(list), "1+ 4+");

    list.ToggleIndex(4);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Keys(list), "1+ 4-");
    EXPECT_EQ(list.FindIndex(4), 1);
    EXPECT_EQ(list.FindIndex(3), -1);

    // Here the first argument is a position in the list: entry 1, which held column 4 descending,
    // now names column 6.
    list.SetSortColumns(1, 6);  // keeps the direction
    EXPECT_EQ(Keys(list), "1+ 6-");
    list.SetSortDirections(1, true);
    list.SetSortDirections(0, false);
    EXPECT_EQ(Keys(list), "1- 6+");
}

TEST(ControlListTest, ItemsFindTheFirstControlOfACellAndNeverFreeControls) {
    // Both controls live on the stack and are declared before the list, so they outlive it. The
    // list holds plain pointers to them; an attempt by the list to free one would break the test.
    ui::TWinControl first(nullptr);
    ui::TWinControl second(nullptr);
    TControlList list;
    list.AddControl(1, 2, &first);
    list.AddControl(1, 2, &second);
    list.AddControl(0, 0, &second);
    // Two controls share cell (1, 2), and the entry added first answers for it.
    EXPECT_EQ(list.ControlIndex(1, 2), 0);
    EXPECT_EQ(list.ControlIndex(0, 0), 2);
    EXPECT_EQ(list.ControlIndex(2, 1), -1);
    EXPECT_EQ(list.GetControl(1)->Control, &second);

    EXPECT_FALSE(list.HasHandle(&first));  // no window yet
    // Creates the window. Until then HasHandle says no even for a control that is in the list.
    first.HandleNeeded();
    EXPECT_TRUE(list.HasHandle(&first));

    list.RemoveControl(0);
    // The entries behind the removed one move down, so the second control now stands at index 0
    // and answers for the cell. Indexes kept from before a removal are stale.
    EXPECT_EQ(list.ControlIndex(1, 2), 0);
    EXPECT_EQ(list.GetControl(0)->Control, &second);
    // The window of the first control still exists; the answer changes because the search covers
    // listed controls only.
    EXPECT_FALSE(list.HasHandle(&first));
    EXPECT_THROW(list.GetControl(2), rtl::EListError);
    EXPECT_THROW(list.RemoveControl(-1), rtl::EListError);
}

TEST(FileStringListTest, PendingTextJoinsTheNextLineAndTheCursorReads) {
    // Write gathers text without ending a line, and WriteLn adds its own text and ends it. So a, b
    // and c become the one line abc, and d starts afresh.
    TFileStringList list;
    list.Write("a");
    list.Write("b");
    list.WriteLn("c");
    list.WriteLn("d");
    EXPECT_EQ(list.Lines, QStringList({"abc", "d"}));

    // Puts the reading cursor on the first line. ReadLn then moves it on by one line each time,
    // and Eof turns true once the last line was read.
    list.Reset();
    QString s;
    ASSERT_FALSE(list.Eof());
    list.ReadLn(s);
    EXPECT_EQ(s, "abc");
    list.ReadLn(s);
    EXPECT_EQ(s, "d");
    EXPECT_TRUE(list.Eof());
    // Reading past the end raises and does not return an empty line, so loops have to ask Eof
    // first.
    EXPECT_THROW(list.ReadLn(s), rtl::EListError);
}

TEST(FilePictureTest, MeasuresAFileAndSurvivesMissingAndBrokenOnes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("pic.png");
    // Width and height differ, so sizes taken the wrong way round would show.
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(good));
    const QString broken = dir.filePath("broken.png");
    {
        // The inner scope closes the file, so the text is on disk before the picture tries to
        // measure it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    TFilePicture picture;
    picture.SetFilename(good);
    EXPECT_EQ(picture.Width(), 7);
    EXPECT_EQ(picture.Height(), 5);

    picture.SetFilename(broken);  // the sizes measured last stay
    // The name is taken over even when measuring fails. After that the name and the sizes belong
    // to different files, and a size that is not zero does not prove the file can be read.
    EXPECT_EQ(picture.Filename(), broken);
    EXPECT_EQ(picture.Width(), 7);
    picture.SetFilename(dir.filePath("missing.png"));
    EXPECT_EQ(picture.Height(), 5);

    ui::TRecordingCanvas canvas(16, 16);
    picture.DrawPicture(canvas, ui::Rect(0, 0, 16, 16));  // missing: draws nothing, raises nothing

    TFilePicture copy;
    copy.Assign(&picture);  // no loading: the missing file's name with the last sizes
    EXPECT_EQ(copy.Filename(), picture.Filename());
    EXPECT_EQ(copy.Width(), 7);
    EXPECT_EQ(copy.Height(), 5);
}

TEST(FilePictureTest, DrawsTheFileStretchedIntoTheRectangle) {
    QTemporaryDir dir;
    const QString file = dir.filePath("pic.jpg");  // any format the codecs read
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(file, "JPEG", 100));
    TFilePicture picture;
    picture.SetFilename(file);
    ui::TRecordingCanvas canvas(8, 8);
    canvas.Brush.SetColor(ui::clWhite);
    // The white ground makes it visible where the picture lands: the 2 by 2 image has to fill the
    // square from 2 to 6, so pixel (4, 4) turns blue while (1, 1) outside stays white.
    canvas.FillRect(ui::Rect(0, 0, 8, 8));
    picture.DrawPicture(canvas, ui::Rect(2, 2, 6, 6));
    const QColor centre = canvas.Image().pixelColor(4, 4);  // JPEG: blue within its rounding
    // JPEG is lossy, so the colour is tested within limits and not for equality.
    EXPECT_GT(centre.blue(), 240);
    EXPECT_LT(centre.red() + centre.green(), 16);
    EXPECT_EQ(canvas.Image().pixelColor(1, 1), QColor(Qt::white));
}

// ---- navigation, mouse, bands, sync, hover buttons, hint info -----------------------------------

TEST(NavigationTest, AssignCopiesEverySwitchButKeepScrollOnSort) {
    using T = TNavigation;
    // Each value differs from its default, so a row with false also tells that the switch starts
    // out true, as AutoComboSelect does. A new field needs a row here, or a forgotten copy in
    // Assign goes unseen.
    const std::vector<AssignRow<T>> rows = {
        FIELD(AllowInsertRow, true, kCopied),
        FIELD(AllowDeleteRow, true, kCopied),
        FIELD(AdvanceOnEnter, true, kCopied),
        PROP(AdvanceInsert, true, kCopied),
        FIELD(AutoGotoWhenSorted, true, kCopied),
        FIELD(AutoGotoIncremental, true, kCopied),
        FIELD(AutoComboDropSize, true, kCopied),
        FIELD(AutoComboSelect, false, kCopied),
        FIELD(AllowClipboardShortCuts, true, kCopied),
        FIELD(AllowRTFClipboard, true, kCopied),
        FIELD(AllowSmartClipboard, true, kCopied),
        FIELD(AllowClipboardAlways, true, kCopied),
        FIELD(AllowClipboardColGrow, false, kCopied),
        FIELD(AllowClipboardRowGrow, false, kCopied),
        FIELD(ClipboardPasteAction, paInsert, kCopied),
        FIELD(CopyHTMLTagsToClipboard, false, kCopied),
        PROP(AdvanceDirection, adTopBottomInCol, kCopied),
        PROP(AdvanceAuto, true, kCopied),
        FIELD(AdvanceAutoEdit, false, kCopied),
        FIELD(CursorWalkEditor, true, kCopied),
        FIELD(CursorWalkAlwaysEdit, false, kCopied),
        FIELD(MoveRowOnSort, true, kCopied),
        FIELD(KeepScrollOnSort, true, kLeft),
        FIELD(ImproveMaskSel, true, kCopied),
        FIELD(AlwaysEdit, true, kCopied),
        FIELD(InsertPosition, pInsertAfter, kCopied),
        FIELD(LineFeedOnEnter, true, kCopied),
        FIELD(HomeEndKey, heFirstLastCell, kCopied),
        FIELD(KeepHorizScroll, true, kCopied),
        FIELD(AllowFmtClipboard, true, kCopied),
        FIELD(TabToNextAtEnd, true, kCopied),
        FIELD(EditSelectAll, false, kCopied),
        FIELD(TabAdvanceDirection, adTopBottom, kCopied),
        FIELD(SkipFixedCells, false, kCopied),
        FIELD(SkipDisabledRows, false, kCopied),
        FIELD(AllowCtrlEnter, false, kCopied),
        FIELD(AppendOnArrowDown, true, kCopied),
        FIELD(LeftRightRowSelect, false, kCopied),
        FIELD(MoveScrollOnly, true, kCopied),
        FIELD(ComboGetUpDown, false, kCopied),
        FIELD(AdvanceOnEnterLoop, false, kCopied),
        FIELD(CursorAdvance, caLoop, kCopied),
        FIELD(AdvanceSkipReadOnlyCells, false, kCopied),
        FIELD(CursorMoveRows, true, kCopied),
        FIELD(AllowEditButtonCells, true, kCopied),
        FIELD(ClipboardCutAction, caRemove, kCopied),
    };
    CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });
}

TEST(NavigationTest, WritersWithEffects) {
    TNavigation nav;
    int changes = 0;
    nav.OnChange = [&](ui::TPersistent* sender) {
        EXPECT_EQ(sender, &nav);
        ++changes;
    };
    // The direction starts as adLeftRight and AdvanceInsert as false, so neither call changes a
    // value and neither fires.
    nav.SetAdvanceDirection(adLeftRight);  // unchanged
    nav.SetAdvanceInsert(false);
    EXPECT_EQ(changes, 0);
    nav.SetAdvanceDirection(adTopBottom);
    nav.SetAdvanceInsert(true);
    EXPECT_EQ(changes, 2);

    // The link runs one way: switching AdvanceAuto on also switches AdvanceOnEnter on, while
    // switching it off touches nothing else.
    nav.SetAdvanceAuto(true);
    EXPECT_TRUE(nav.AdvanceOnEnter);
    nav.AdvanceOnEnter = false;
    nav.SetAdvanceAuto(false);
    EXPECT_FALSE(nav.AdvanceOnEnter);  // switching off leaves it as it was
    nav.AdvanceOnEnter = true;
    nav.SetAdvanceAuto(false);
    EXPECT_TRUE(nav.AdvanceOnEnter);
    // None of the three calls of SetAdvanceAuto fired OnChange, although the first one altered two
    // values.
    EXPECT_EQ(changes, 2);

    TNavigation copy;
    copy.OnChange = [&](ui::TPersistent*) { ++changes; };
    // Takes over a changed direction and a changed AdvanceInsert without firing the copy's own
    // OnChange. Code that reacts to that event does not hear of an Assign.
    copy.Assign(&nav);
    copy.Assign(nullptr);
    OtherPersistent other;
    copy.Assign(&other);  // ignored, no exception
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(copy.AdvanceDirection(), adTopBottom);
}

TEST(MouseActionsTest, AssignCopiesEverySwitchButHotmailDoubleClickEditAndComboValues) {
    using T = TMouseActions;
    // Rows look at their own value only. HotmailRowSelect also switches on other properties of the
    // source, which WritersWithEffects below covers.
    const std::vector<AssignRow<T>> rows = {
        FIELD(ColSelect, true, kCopied),
        FIELD(RowSelect, true, kCopied),
        FIELD(AllSelect, true, kCopied),
        FIELD(DirectEdit, true, kCopied),
        FIELD(DirectComboDrop, true, kCopied),
        FIELD(DirectComboClose, true, kCopied),
        FIELD(DirectDateClose, true, kCopied),
        FIELD(DirectDateDrop, true, kCopied),
        PROP(DisjunctRowSelect, true, kCopied),
        PROP(DisjunctColSelect, true, kCopied),
        FIELD(AllColumnSize, true, kCopied),
        FIELD(AllRowSize, true, kCopied),
        FIELD(CaretPositioning, true, kCopied),
        FIELD(SizeFixedCol, true, kCopied),
        FIELD(SizeFixedRow, true, kCopied),
        PROP(DisjunctCellSelect, true, kCopied),
        FIELD(FixedRowsEdit, fceRightClick, kCopied),
        FIELD(FixedColsEdit, fceDblClick, kCopied),
        FIELD(FixedRowsEditor, fceComboList, kCopied),
        FIELD(FixedColsEditor, fceComboEdit, kCopied),
        PROP(HotmailRowSelect, true, kLeft),
        FIELD(RangeSelectAndEdit, true, kCopied),
        FIELD(NoAutoRangeScroll, true, kCopied),
        FIELD(PreciseCheckBoxCheck, true, kCopied),
        FIELD(PreciseNodeClick, false, kCopied),
        FIELD(CheckAllCheck, true, kCopied),
        FIELD(NodeAllExpandContract, true, kCopied),
        FIELD(MoveRowOnNodeClick, true, kCopied),
        FIELD(RowSelectPersistent, true, kCopied),
        FIELD(SelectOnRightClick, true, kCopied),
        FIELD(NoScrollOnPartialRow, true, kCopied),
        FIELD(NoScrollOnPartialCol, true, kCopied),
        FIELD(WheelIncrement, 3, kCopied),
        PROP(WheelAction, waScroll, kCopied),
        FIELD(AutoSizeColOnDblClick, false, kCopied),
        PROP(EditOnDblClickOnly, true, kLeft),
        FIELD(DisjunctRowSelectNoCtrl, true, kCopied),
        PROP(FixedComboValues, QStringList({"a", "b"}), kLeft),
        FIELD(TouchScroll, true, kCopied),
        FIELD(WheelActive, waMouseOver, kCopied),
        FIELD(AutoFocus, true, kCopied),
    };
    CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });
}

TEST(MouseActionsTest, DisjunctSelectionsExcludeEachOtherOnlyAtDesignTime) {
    TMouseActions actions;
    // Without an OnIsDesigning handler the object takes it that it is not being designed, and all
    // three disjunct selections may be on together.
    actions.SetDisjunctRowSelect(true);
    actions.SetDisjunctColSelect(true);
    actions.SetDisjunctCellSelect(true);
    EXPECT_TRUE(actions.DisjunctRowSelect() && actions.DisjunctColSelect() && actions.DisjunctCellSelect());

    // The answer goes back through the reference parameter, and it is asked for when a writer
    // runs, so attaching the handler alone clears nothing.
    actions.OnIsDesigning = [](ui::TPersistent*, bool& designing) { designing = true; };
    // DisjunctColSelect is already true here. The writer does not skip an unchanged value and
    // clears the two others all the same.
    actions.SetDisjunctColSelect(true);
    EXPECT_FALSE(actions.DisjunctRowSelect());
    EXPECT_TRUE(actions.DisjunctColSelect());
    EXPECT_FALSE(actions.DisjunctCellSelect());
    actions.SetDisjunctRowSelect(false);  // switching off clears nothing else
    EXPECT_TRUE(actions.DisjunctColSelect());
}

TEST(MouseActionsTest, WritersWithEffects) {
    TMouseActions actions;
    QStringList events;
    actions.OnChange = [&](ui::TPersistent*) { events << "change"; };
    actions.OnInvalidate = [&](ui::TPersistent*) { events << "invalidate"; };
    actions.OnDisableEdit = [&](ui::TPersistent*) { events << "disable"; };

    // Switches on DisjunctRowSelect and CheckAllCheck along with itself.
    actions.SetHotmailRowSelect(true);
    EXPECT_TRUE(actions.DisjunctRowSelect());
    EXPECT_TRUE(actions.CheckAllCheck);
    actions.SetHotmailRowSelect(false);
    // Switching the Hotmail style off does not restore DisjunctRowSelect, so a caller who wants
    // that off too has to clear it separately.
    EXPECT_TRUE(actions.DisjunctRowSelect());
    actions.SetEditOnDblClickOnly(false);
    actions.SetEditOnDblClickOnly(true);
    actions.SetWheelAction(waMoveSelection);  // unchanged
    actions.SetWheelAction(waScroll);
    // All three handlers write into one list, so the order of the notifications is fixed here and
    // not just their number.
    EXPECT_EQ(events, QStringList({"invalidate", "invalidate", "disable", "change"}));

    QStringList values = {"x", "y"};
    actions.SetFixedComboValues(values);
    // Emptying the caller's list afterwards shows that the writer kept a copy.
    values.clear();
    EXPECT_EQ(actions.FixedComboValues(), QStringList({"x", "y"}));
}

TEST(BandsTest, AssignTable) {
    using T = TBands;
    const std::vector<AssignRow<T>> rows = {
        PROP(Active, true, kCopied),       PROP(PrimaryColor, ui::clRed, kCopied),
        PROP(PrimaryLength, 4, kCopied),   PROP(SecondaryColor, ui::clBlue, kCopied),
        PROP(SecondaryLength, 3, kCopied), FIELD(Print, true, kCopied),
    };
    CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });
}

TEST(BandsTest, LengthsGiveTheTotalAndChangesFireOnlyWhileActive) {
    TBands bands;
    int changes = 0;
    bands.OnChange = [&](ui::TPersistent*) { ++changes; };
    // Both lengths start at 1. The total is the sum of the two, so 2 and 3 give 5 below.
    EXPECT_EQ(bands.TotalLength(), 2);
    bands.SetPrimaryLength(2);
    bands.SetSecondaryLength(3);
    bands.SetPrimaryColor(ui::clRed);
    EXPECT_EQ(bands.TotalLength(), 5);
    // Three values have changed so far, yet nothing fired, because the bands are not active.
    EXPECT_EQ(changes, 0);

    bands.SetActive(true);
    bands.SetActive(true);
    EXPECT_EQ(changes, 1);
    bands.SetSecondaryColor(ui::clYellow);
    bands.SetSecondaryColor(ui::clYellow);  // unchanged
    bands.SetPrimaryLength(1);
    // The count of three is made up of switching on once, the new secondary colour and the new
    // primary length. Repeating a value adds nothing.
    EXPECT_EQ(changes, 3);

    TBands source;
    source.SetPrimaryLength(2);
    source.SetSecondaryLength(3);
    TBands target;
    target.OnChange = [&](ui::TPersistent*) { ++changes; };
    target.Assign(&source);
    // The total is derived from the lengths, so Assign has to bring it up to 5 as well; with just
    // the two lengths copied it would still say 2.
    EXPECT_EQ(target.TotalLength(), 5);
    EXPECT_EQ(changes, 3);
}

TEST(SyncGridTest, NeverSynchronisesTheOwnerWithItselfAndAssignCopiesAll) {
    ui::TStringGrid owner(nullptr);
    ui::TStringGrid other(nullptr);
    TSyncGrid sync(&owner);
    // A grid cannot be its own partner: the writer leaves the partner empty and raises nothing.
    sync.SetGrid(&owner);
    EXPECT_EQ(sync.Grid(), nullptr);
    sync.SetGrid(&other);
    EXPECT_EQ(sync.Grid(), &other);

    using T = TSyncGrid;
    const std::vector<AssignRow<T>> rows = {
        FIELD(ScrollHorizontal, true, kCopied), FIELD(ScrollVertical, true, kCopied),
        FIELD(SelectionRow, true, kCopied),     FIELD(SelectionColumn, true, kCopied),
        FIELD(MoveRow, true, kCopied),          FIELD(MoveColumn, true, kCopied),
    };
    CheckAssignTable<T>(rows, [&] { return std::make_unique<T>(&other); });

    // The grid goes through its writer: the target's own grid is refused.
    TSyncGrid fromOther(&other);
    fromOther.SetGrid(&owner);
    TSyncGrid target(&owner);
    target.SetGrid(&other);
    // The source's partner is the very grid that owns the target. Assign leaves the target with
    // the partner it had, not with an empty one.
    target.Assign(&fromOther);
    EXPECT_EQ(target.Grid(), &other);
    TSyncGrid third(nullptr);
    // Without an owner there is nothing to clash with, so the same source hands over its partner.
    third.Assign(&fromOther);
    EXPECT_EQ(third.Grid(), &owner);
}

// Lets go of its sync partner when told that the partner is destroyed, as the grid does.
struct SyncOwner : ui::TComponent {
    // Passing this is possible here because the component base is already built when Sync is
    // constructed.
    SyncOwner() : ui::TComponent(nullptr), Sync(this) {}
    void Notification(ui::TComponent* component, ui::TOperation operation) override {
        // Reacts only to the removal of the current partner, since notices about other components
        // arrive here too. Without this step Sync would keep a pointer to a destroyed grid.
        if (operation == ui::opRemove && component == Sync.Grid()) Sync.SetGrid(nullptr);
        ui::TComponent::Notification(component, operation);
    }
    TSyncGrid Sync;
};

TEST(SyncGridTest, TheOwnerHearsOfThePartnersDestruction) {
    SyncOwner owner;
    auto partner = std::make_unique<ui::TStringGrid>(nullptr);
    // The test registers nothing itself, so SetGrid has to arrange that the owner is told when the
    // partner goes.
    owner.Sync.SetGrid(partner.get());
    partner.reset();
    EXPECT_EQ(owner.Sync.Grid(), nullptr);
}

TEST(HoverButtonsTest, AssignTables) {
    {
        using T = THoverButtons;
        // Buttons is a collection without a simple value to read, so its row adds one button and
        // compares the counts. What the copied buttons contain is checked in the next test.
        const std::vector<AssignRow<T>> rows = {
            FIELD(Enabled, true, kCopied),
            FIELD(Column, 2, kCopied),
            FIELD(Position, hbRightFromColumnRight, kCopied),
            FIELD(Rows, hrAll, kCopied),
            FIELD(MoveActiveRow, false, kCopied),
            AssignRow<T>{"Buttons", [](T& o) { o.Buttons().Add()->Caption = "b"; },
                         [](T& o) { return S(o.Buttons().Count()); }, kCopied},
        };
        CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });
    }
    {
        using T = THoverButtonsCollectionItem;
        // The bitmap for the Picture row is gone at the end of its statement, so the item has to
        // hold its own copy for the size to be read later.
        const std::vector<AssignRow<T>> rows = {
            FIELD(Tag, 5, kCopied),
            FIELD(Flat, true, kCopied),
            FIELD(Enabled, false, kCopied),
            FIELD(Caption, "c", kCopied),
            FIELD(Hint, "h", kCopied),
            AssignRow<T>{"Picture",
                         [](T& o) { o.Picture().SetGraphic(std::make_unique<ui::TBitmap>(3, 4).get()); },
                         [](T& o) { return S(o.Picture()); }, kCopied},
            FIELD(Width, 30, kCopied),
            FIELD(ImageIndex, 2, kLeft),
        };
        CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });
    }
}

TEST(HoverButtonsTest, TheCollectionCopiesItsItemsAndOwnsThem) {
    THoverButtons source;
    source.Buttons().Add()->Caption = "one";
    // Insert with 0 puts the new button in front, so the order is zero, one. That lets the checks
    // below notice a copy that changes the order.
    source.Buttons().Insert(0)->Caption = "zero";
    source.Buttons().Items(1)->ImageIndex = 4;
    THoverButtons target;
    // A button already in the target has to vanish: Assign replaces the collection and does not
    // append to it, hence the count of 2.
    target.Buttons().Add()->Caption = "old";
    target.Assign(&source);
    ASSERT_EQ(target.Buttons().Count(), 2);
    EXPECT_EQ(target.Buttons().Items(0)->Caption, "zero");
    EXPECT_EQ(target.Buttons().Items(1)->Caption, "one");
    // The source had 4. The collection copies through the items' own Assign, which leaves
    // ImageIndex alone, so the new item shows its default.
    EXPECT_EQ(target.Buttons().Items(1)->ImageIndex, 0);
    // The copied items are new objects that belong to the target's collection, not shared with the
    // source.
    EXPECT_EQ(target.Buttons().Items(1)->Collection(), &target.Buttons());
    EXPECT_EQ(target.Buttons().Owner(), &target);
    EXPECT_THROW(target.Buttons().Items(2), rtl::EListError);
    // Two buttons allow positions up to the end of the list; 3 would leave a gap and raises.
    EXPECT_THROW(target.Buttons().Insert(3), rtl::EListError);
}

TEST(HintInfoTest, AssignAndEmptiness) {
    using T = TZvHintInfo;
    // The Picture row reads whether there is a picture at all, so it turns from true to false when
    // the copy works.
    const std::vector<AssignRow<T>> rows = {
        FIELD(Title, "t", kCopied),
        FIELD(Notes, QStringList({"n"}), kCopied),
        FIELD(ShowHelp, true, kCopied),
        FIELD(WideTitle, "w", kCopied),
        FIELD(WideNotes, "wn", kCopied),
        AssignRow<T>{"Picture", [](T& o) { o.SetPicture(std::make_unique<ui::TBitmap>(3, 4).get()); },
                     [](T& o) { return S(o.Picture().Empty()); }, kCopied},
    };
    CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });

    TZvHintInfo hint;
    EXPECT_TRUE(hint.IsEmpty());
    hint.WideTitle = "only the wide title";
    hint.WideNotes = "and wide notes";
    hint.SetPicture(std::make_unique<ui::TBitmap>(3, 4).get());
    // Only Title and Notes count for IsEmpty. A hint with just wide texts or a picture is still
    // reported as empty.
    EXPECT_TRUE(hint.IsEmpty());
    hint.Notes = QStringList({""});  // one empty line still has a line break as its text
    EXPECT_FALSE(hint.IsEmpty());
    hint.Notes.clear();
    hint.Title = "t";
    EXPECT_FALSE(hint.IsEmpty());
}

// ---- companion settings ---------------------------------------------------------------------------

TEST(ColumnSizeTest, AssignCopiesByFieldWithoutStretchingAndLeavesStretchAll) {
    using T = TColumnSize;
    RecordingOwner owner;
    const std::vector<AssignRow<T>> rows = {
        FIELD(Rows, arFixed, kCopied),
        FIELD(Save, true, kCopied),
        FIELD(Key, "k", kCopied),
        FIELD(Section, "s", kCopied),
        PROP(Stretch, true, kCopied),
        FIELD(StretchColumn, 2, kCopied),
        FIELD(SynchWithGrid, true, kCopied),
        FIELD(SynchNormalCellsOnly, true, kCopied),
        FIELD(Location, clIniFile, kCopied),
        PROP(StretchAll, true, kLeft),
    };
    CheckAssignTable<T>(rows, [&] { return std::make_unique<T>(&owner); });

    // Built without an owner, so its own writers cannot leave entries in the list that is checked
    // at the end.
    TColumnSize source(nullptr);
    source.SetStretch(true);
    source.SetStretchAll(true);
    TColumnSize target(&owner);
    // The table above used the same owner, and its rows for Stretch and StretchAll stretched
    // through it.
    owner.Stretches.clear();
    target.Assign(&source);
    EXPECT_TRUE(target.Stretch());
    EXPECT_FALSE(target.StretchAll());
    EXPECT_TRUE(owner.Stretches.empty());
}

TEST(ColumnSizeTest, StretchWritersStretchThroughTheGrid) {
    RecordingOwner owner;
    TColumnSize size(&owner);
    size.StretchColumn = 2;
    size.SetStretch(true);
    // SetStretch passes the column from StretchColumn and a width of -1, so the column has to be
    // set before the switch.
    EXPECT_EQ(owner.Stretches, (std::vector<std::pair<int, int>>{{2, -1}}));

    owner.HasParent = false;
    // Stretch is already true here. The writer runs again for an unchanged value, so it is the
    // absent parent that prevents a second entry.
    size.SetStretch(true);  // without a parent nothing is stretched
    EXPECT_EQ(owner.Stretches.size(), 1u);

    size.SetStretchAll(false);  // unchanged: nothing
    EXPECT_EQ(owner.Stretches.size(), 1u);
    // The owner still reports no parent, yet the stretch is requested: unlike SetStretch, this
    // writer does not depend on a parent. It also overwrites StretchColumn with -1, which is why
    // the recorded pair is -1 and -1.
    size.SetStretchAll(true);
    EXPECT_EQ(size.StretchColumn, -1);
    EXPECT_EQ(owner.Stretches.back(), std::make_pair(-1, -1));
    size.StretchColumn = 3;
    size.SetStretchAll(false);  // switching off keeps the column
    EXPECT_EQ(size.StretchColumn, 3);
    // Switching StretchAll off asks the grid to stretch too. That is the third entry, after the
    // pairs (2, -1) and (-1, -1).
    EXPECT_EQ(owner.Stretches.size(), 3u);
}

TEST(HTMLSettingsTest, AssignLeavesExportImagesAndTheColumnWidths) {
    using T = THTMLSettings;
    // The ColWidths row adds a width and reads the list as comma text, so the source shows 40
    // while the target has to keep its empty text.
    const std::vector<AssignRow<T>> rows = {
        FIELD(BorderSize, 3, kCopied),
        FIELD(CellSpacing, 2, kCopied),
        FIELD(CellPadding, 4, kCopied),
        FIELD(SaveColor, false, kCopied),
        FIELD(SaveFonts, false, kCopied),
        FIELD(FooterFile, "f.htm", kCopied),
        FIELD(FooterText, "ft", kCopied),
        FIELD(HeaderFile, "h.htm", kCopied),
        FIELD(HeaderText, "ht", kCopied),
        FIELD(TableStyle, "ts", kCopied),
        FIELD(PrefixTag, "<p>", kCopied),
        FIELD(SuffixTag, "</p>", kCopied),
        FIELD(Summary, "sum", kCopied),
        FIELD(Width, 80, kCopied),
        FIELD(XHTML, true, kCopied),
        FIELD(ConvertSpecialChars, true, kCopied),
        FIELD(AutoPreview, true, kCopied),
        FIELD(NonBreakingText, true, kCopied),
        FIELD(ExportImages, false, kLeft),
        AssignRow<T>{"ColWidths", [](T& o) { o.ColWidths().Add(40); },
                     [](T& o) { return o.ColWidths().StrValue(); }, kLeft},
    };
    CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });
}

TEST(PrintSettingsTest, DefaultsOfAFreshObject) {
    TPrintSettings p;
    EXPECT_EQ(p.PageNumSep, "/");
    EXPECT_EQ(p.DateFormat, "dd/mm/yyyy");
    EXPECT_EQ(p.Borders, pbSingle);
    EXPECT_TRUE(p.Centered);
    EXPECT_TRUE(p.UseDisplayFont);
    EXPECT_EQ(p.BorderStyle, ui::psSolid);
    EXPECT_EQ(p.Orientation, poPortrait);
    EXPECT_EQ(p.FitToPage, fpNever);
    EXPECT_EQ(p.BorderColor, ui::clBlack);
    EXPECT_TRUE(p.TitleLines().isEmpty());
}

TEST(PrintSettingsTest, AssignCopiesEverySettingButFixedCellsAlways) {
    using T = TPrintSettings;
    // The font rows edit the font in place through its getter and change either the name or the
    // height, the two attributes that S prints for a font. FixedCellsAlways is the one setting in
    // the table that stays behind.
    const std::vector<AssignRow<T>> rows = {
        FIELD(FooterSize, 1, kCopied),
        FIELD(HeaderSize, 2, kCopied),
        FIELD(Time, ppTopLeft, kCopied),
        FIELD(Date, ppTopRight, kCopied),
        FIELD(DateFormat, "yyyy", kCopied),
        FIELD(PageNr, ppBottomCenter, kCopied),
        FIELD(Title, ppTopCenter, kCopied),
        FIELD(TitleText, "title", kCopied),
        AssignRow<T>{"TitleLines", [](T& o) { o.TitleLines() << "l1"; },
                     [](T& o) { return S(o.TitleLines()); }, kCopied},
        AssignRow<T>{"Font", [](T& o) { o.Font().SetName("Arial"); }, [](T& o) { return S(o.Font()); },
                     kCopied},
        AssignRow<T>{"HeaderFont", [](T& o) { o.HeaderFont().SetHeight(-20); },
                     [](T& o) { return S(o.HeaderFont()); }, kCopied},
        AssignRow<T>{"FooterFont", [](T& o) { o.FooterFont().SetName("Courier New"); },
                     [](T& o) { return S(o.FooterFont()); }, kCopied},
        AssignRow<T>{"FixedFont", [](T& o) { o.FixedFont().SetHeight(-30); },
                     [](T& o) { return S(o.FixedFont()); }, kCopied},
        FIELD(Borders, pbAround, kCopied),
        FIELD(BorderStyle, ui::psDot, kCopied),
        FIELD(Centered, false, kCopied),
        FIELD(RepeatFixedRows, true, kCopied),
        FIELD(RepeatFixedCols, true, kCopied),
        FIELD(LeftSize, 3, kCopied),
        FIELD(RightSize, 4, kCopied),
        FIELD(ColumnSpacing, 5, kCopied),
        FIELD(RowSpacing, 6, kCopied),
        FIELD(TitleSpacing, 7, kCopied),
        FIELD(Orientation, poLandscape, kCopied),
        FIELD(PagePrefix, "p", kCopied),
        FIELD(PageSuffix, "s", kCopied),
        FIELD(PageNumberOffset, 2, kCopied),
        FIELD(MaxPagesOffset, 3, kCopied),
        FIELD(FixedWidth, 40, kCopied),
        FIELD(FixedHeight, 20, kCopied),
        FIELD(UseFixedHeight, true, kCopied),
        FIELD(UseFixedWidth, true, kCopied),
        FIELD(FitToPage, fpShrink, kCopied),
        FIELD(JobName, "job", kCopied),
        FIELD(PageNumSep, "of", kCopied),
        FIELD(NoAutoSize, true, kCopied),
        FIELD(NoAutoSizeRow, true, kCopied),
        FIELD(PrintGraphics, true, kCopied),
        FIELD(UseDisplayFont, false, kCopied),
        FIELD(UseDefaultOrientation, true, kCopied),
        FIELD(BorderColor, ui::clRed, kCopied),
        FIELD(FixedCellsAlways, true, kLeft),
    };
    CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });
}

TEST(PrintSettingsTest, AssignFromAnotherClassOrNothingRaises) {
    TPrintSettings p;
    OtherPersistent other;
    // Stricter than the navigation, hint or look settings tested here with a foreign source or
    // their own kind: print settings raise for another class and also for a null source.
    EXPECT_THROW(p.Assign(&other), rtl::EConvertError);
    EXPECT_THROW(p.Assign(nullptr), rtl::EConvertError);
    EXPECT_EQ(p.PageNumSep, "/");
}

TEST(PrintSettingsTest, FontAndTitleWritersCopyTheCallersObjects) {
    TPrintSettings p;
    {
        auto font = std::make_unique<ui::TFont>();
        font->SetName("Verdana");
        font->SetHeight(-17);
        p.SetFont(*font);
        QStringList lines = {"a", "b"};
        p.SetTitleLines(lines);
    }  // the caller's font and lines are gone
    EXPECT_EQ(p.Font().Name(), "Verdana");
    EXPECT_EQ(p.Font().Height(), -17);
    EXPECT_EQ(p.TitleLines(), QStringList({"a", "b"}));
}

TEST(SizeWhileTypingTest, StartsOffAndRefusesAnAssign) {
    TSizeWhileTyping a;
    TSizeWhileTyping b;
    EXPECT_FALSE(a.Height);
    EXPECT_FALSE(a.Width);
    EXPECT_THROW(a.Assign(&b), rtl::EConvertError);  // no copy of its own
}

// ---- look settings --------------------------------------------------------------------------------

TEST(ControlLookTest, DefaultsAndWhatInitResets) {
    RecordingOwner owner;
    TControlLook look(&owner);
    EXPECT_EQ(look.CheckSize(), 15);
    EXPECT_EQ(look.RadioSize(), 10);
    EXPECT_EQ(look.DropDownCount, 8);
    EXPECT_EQ(look.ControlStyle(), csTheme);
    EXPECT_EQ(look.ProgressMarginX(), 2);
    EXPECT_EQ(look.ProgressMarginY(), 2);
    EXPECT_EQ(look.Color(), 0x000000);
    EXPECT_EQ(look.CommentColor(), 0x0000FF);
    EXPECT_EQ(look.ProgressBorderColor, 0x808080);
    // Written out by hand for all fourteen colours, so that a changed default in the look is
    // noticed here.
    const std::map<TFixedGradientColor, ui::TColor> defaults = {
        {fgFrom, ui::clNone},
        {fgTo, ui::clNone},
        {fgMirrorFrom, ui::clNone},
        {fgMirrorTo, ui::clNone},
        {fgHoverFrom, 0xFFFFFF},
        {fgHoverTo, 0x808080},
        {fgHoverMirrorFrom, ui::clNone},
        {fgHoverMirrorTo, ui::clNone},
        {fgHoverBorder, 0xC0C0C0},
        {fgDownFrom, 0xC0C0C0},
        {fgDownTo, 0x808080},
        {fgDownMirrorFrom, ui::clNone},
        {fgDownMirrorTo, ui::clNone},
        {fgDownBorder, 0x808080},
    };
    for (const auto& [which, colour] : defaults) EXPECT_EQ(look.FixedGradient(which), colour) << which;
    // Construction runs Init, which copies the four hover and down mirror colours to the grid.
    EXPECT_EQ(owner.GradientCopies,
              (std::vector<std::pair<TFixedGradientColor, ui::TColor>>{{fgHoverMirrorFrom, ui::clNone},
                                                                       {fgHoverMirrorTo, ui::clNone},
                                                                       {fgDownMirrorFrom, ui::clNone},
                                                                       {fgDownMirrorTo, ui::clNone}}));

    // Changes one plain colour, one size and two gradient colours, to show which of them Init puts
    // back: the colours return to their defaults and the size of 20 stays.
    look.SetColor(ui::clRed);
    look.SetCheckSize(20);
    look.SetFixedGradientHoverFrom(ui::clYellow);
    look.SetFixedGradientFrom(ui::clAqua);
    look.Init();
    EXPECT_EQ(look.Color(), 0x000000);
    EXPECT_EQ(look.FixedGradientHoverFrom(), 0xFFFFFF);
    EXPECT_EQ(look.FixedGradientFrom(), ui::clNone);
    EXPECT_EQ(look.CheckSize(), 20);  // Init keeps the other properties
}

TEST(ControlLookTest, GradientWritersCopyIntoTheGridButNeverANoneFromOrTo) {
    struct Case {
        TFixedGradientColor Which;
        ui::TColor Value;
        bool Copied;
    };
    // The rule behind the table: a real colour reaches the grid, while clNone reaches it only for
    // the mirror colours. After clNone is written to fgFrom, the look reports no colour but the
    // grid has not been told.
    const std::vector<Case> cases = {
        {fgFrom, ui::clRed, true},          {fgFrom, ui::clNone, false},
        {fgTo, ui::clNone, false},          {fgMirrorFrom, ui::clNone, true},
        {fgMirrorTo, ui::clNone, true},     {fgHoverFrom, ui::clNone, false},
        {fgHoverTo, ui::clGreen, true},     {fgHoverBorder, ui::clNone, false},
        {fgDownFrom, ui::clNone, false},    {fgDownTo, ui::clNone, false},
        {fgDownBorder, ui::clNone, false},  {fgHoverMirrorFrom, ui::clNone, true},
        {fgHoverMirrorTo, ui::clRed, true}, {fgDownMirrorFrom, ui::clNone, true},
        {fgDownMirrorTo, ui::clNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Which) + " " + std::to_string(c.Value));
        RecordingOwner owner;
        TControlLook look(&owner);
        // Construction has already recorded the four mirror colours from Init, which would mix
        // with the one copy expected below.
        owner.GradientCopies.clear();
        look.SetFixedGradient(c.Which, c.Value);
        EXPECT_EQ(look.FixedGradient(c.Which), c.Value);  // the look always stores
        if (c.Copied)
            EXPECT_EQ(owner.GradientCopies,
                      (std::vector<std::pair<TFixedGradientColor, ui::TColor>>{{c.Which, c.Value}}));
        else
            EXPECT_TRUE(owner.GradientCopies.empty());
    }
}

TEST(ControlLookTest, WritersRepaintTheGridExceptThePlainFields) {
    RecordingOwner owner;
    TControlLook look(&owner);
    ui::TBitmap glyph(2, 2);
    // Each entry sets a value other than the default and is expected to repaint exactly once. A
    // new writer that repaints belongs in this list.
    const std::vector<std::function<void()>> repainting = {
        [&] { look.SetColor(ui::clRed); },
        [&] { look.SetCommentColor(ui::clBlue); },
        [&] { look.SetCheckedGlyph(glyph); },
        [&] { look.SetUnCheckedGlyph(glyph); },
        [&] { look.SetRadioOnGlyph(glyph); },
        [&] { look.SetRadioOffGlyph(glyph); },
        [&] { look.SetCheckSize(13); },
        [&] { look.SetRadioSize(9); },
        [&] { look.SetControlStyle(csFlat); },
        [&] { look.SetDropDownAlwaysVisible(true); },
        [&] { look.SetSpinButtonsAlwaysVisible(true); },
        [&] { look.SetFlatButton(true); },
        [&] { look.SetNoDisabledCheckRadioLook(true); },
        [&] { look.SetNoDisabledButtonLook(true); },
        [&] { look.SetProgressMarginX(1); },
        [&] { look.SetProgressMarginY(1); },
        [&] { look.SetProgressXP(true); },
    };
    for (std::size_t i = 0; i < repainting.size(); ++i) {
        owner.Invalidates = 0;
        repainting[i]();
        // The writers are unnamed lambdas, so the message gives the position in the list above,
        // counted from 0.
        EXPECT_EQ(owner.Invalidates, 1) << "writer " << i;
    }
    EXPECT_EQ(look.CheckedGlyph().Width(), 2);
    owner.Invalidates = 0;
    // Init and the gradient writers change colours without asking for a repaint, so a caller that
    // wants to see the change has to ask for one itself.
    look.Init();
    look.SetFixedGradientHoverFrom(ui::clRed);
    EXPECT_EQ(owner.Invalidates, 0);
}

TEST(ControlLookTest, AssignTable) {
    using T = TControlLook;
    const std::vector<AssignRow<T>> rows = {
        PROP(CheckSize, 16, kCopied),
        PROP(RadioSize, 12, kCopied),
        PROP(ControlStyle, csGlyph, kCopied),
        PICTURE(CheckedGlyph, kCopied),
        PICTURE(UnCheckedGlyph, kCopied),
        PICTURE(RadioOnGlyph, kCopied),
        PICTURE(RadioOffGlyph, kCopied),
        PROP(ProgressMarginX, 5, kCopied),
        PROP(ProgressMarginY, 6, kCopied),
        PROP(CommentColor, ui::clGreen, kCopied),
        PROP(Color, ui::clRed, kCopied),
        FIELD(ProgressBorderColor, ui::clBlue, kCopied),
        FIELD(CheckAlwaysActive, true, kCopied),
        FIELD(RadioAlwaysActive, true, kCopied),
        PROP(FixedGradientFrom, ui::clRed, kCopied),
        PROP(FixedGradientTo, ui::clRed, kCopied),
        PROP(FixedGradientMirrorFrom, ui::clRed, kCopied),
        PROP(FixedGradientMirrorTo, ui::clRed, kCopied),
        PROP(FixedGradientHoverFrom, ui::clRed, kCopied),
        PROP(FixedGradientHoverTo, ui::clRed, kCopied),
        PROP(FixedGradientHoverMirrorFrom, ui::clRed, kCopied),
        PROP(FixedGradientHoverMirrorTo, ui::clRed, kCopied),
        PROP(FixedGradientHoverBorder, ui::clRed, kCopied),
        PROP(FixedGradientDownFrom, ui::clRed, kCopied),
        PROP(FixedGradientDownTo, ui::clRed, kCopied),
        PROP(FixedGradientDownMirrorFrom, ui::clRed, kCopied),
        PROP(FixedGradientDownMirrorTo, ui::clRed, kCopied),
        PROP(FixedGradientDownBorder, ui::clRed, kCopied),
        PROP(DropDownAlwaysVisible, true, kCopied),
        PROP(SpinButtonsAlwaysVisible, true, kCopied),
        FIELD(DropDownCount, 12, kCopied),
        FIELD(HintMaxWidth, 200, kCopied),
        PROP(FlatButton, true, kLeft),
        PROP(NoDisabledCheckRadioLook, true, kLeft),
        PROP(NoDisabledButtonLook, true, kLeft),
        PROP(ProgressXP, true, kLeft),
        FIELD(FixedDropDownButton, true, kLeft),
    };
    // No grid stands behind these objects, so the table also shows that the writers work without
    // an owner.
    CheckAssignTable<T>(rows, [] { return std::make_unique<T>(); });
}

TEST(ControlLookTest, AssignLeavesTheGridsDrawingColoursAndDoesNotRepaint) {
    RecordingOwner sourceGrid;
    TControlLook source(&sourceGrid);
    source.SetFixedGradientHoverFrom(ui::clRed);
    RecordingOwner targetGrid;
    TControlLook target(&targetGrid);
    targetGrid.GradientCopies.clear();
    targetGrid.Invalidates = 0;
    target.Assign(&source);
    // After the assignment the look reports red while the target grid has received no colour, so
    // the two can differ until a gradient writer runs.
    EXPECT_EQ(target.FixedGradientHoverFrom(), ui::clRed);
    EXPECT_TRUE(targetGrid.GradientCopies.empty());
    EXPECT_EQ(targetGrid.Invalidates, 0);
    OtherPersistent other;
    target.Assign(&other);  // ignored
    EXPECT_EQ(target.FixedGradientHoverFrom(), ui::clRed);
}

TEST(ControlLookTest, TheDropDownHeaderAndFooterAreCopiedByTheWritersAndAssign) {
    RecordingOwner grid;
    TControlLook look(&grid);
    grid.Invalidates = 0;
    THeaderAppearance header;
    header.Caption = QStringLiteral("Pick a paddock");
    header.Height = 30;
    TFooterAppearance footer;
    footer.Caption = QStringLiteral("footer");
    footer.SetVisible(true);
    look.SetDropDownHeader(header);
    look.SetDropDownFooter(footer);
    header.Caption = QStringLiteral("changed later");  // the look holds a copy
    EXPECT_EQ(look.DropDownHeader().Caption, "Pick a paddock");
    EXPECT_EQ(look.DropDownHeader().Height, 30);
    EXPECT_TRUE(look.DropDownFooter().Visible());
    // Neither writer repaints the grid, unlike most of the other look properties.
    EXPECT_EQ(grid.Invalidates, 0);

    TControlLook copy;
    copy.Assign(&look);
    EXPECT_EQ(copy.DropDownHeader().Caption, "Pick a paddock");
    EXPECT_EQ(copy.DropDownFooter().Caption, "footer");
    // Equal captions alone would also fit a shared object. Comparing the addresses shows that each
    // look owns its header.
    EXPECT_NE(&copy.DropDownHeader(), &look.DropDownHeader());
}

TEST(SortSettingsTest, Defaults) {
    TSortSettings s;
    EXPECT_TRUE(s.AutoSortForGrouping);
    EXPECT_TRUE(s.Full);
    EXPECT_TRUE(s.AutoFormat);
    EXPECT_TRUE(s.SortOnVirtualCells);
    EXPECT_FALSE(s.IgnoreCase);
    EXPECT_FALSE(s.Show());
    // -1 stands for no sort column; SaveToString writes it as u-1 and LoadFromString accepts it
    // again.
    EXPECT_EQ(s.Column, -1);
    EXPECT_EQ(s.Row(), 0);
    EXPECT_EQ(s.IndexColor, 0x00FFFF);
    EXPECT_EQ(s.IndexSortKey, ikShift);
    EXPECT_EQ(s.DefaultFormat, ssAlphabetic);
    EXPECT_EQ(s.Direction, sdAscending);
    EXPECT_EQ(s.BlankPos, blFirst);
    EXPECT_EQ(s.HeaderColor(), ui::clNone);
    EXPECT_EQ(s.HeaderMirrorColorTo(), ui::clNone);
    EXPECT_TRUE(s.UpGlyph().Empty());
}

TEST(SortSettingsTest, AssignTable) {
    using T = TSortSettings;
    RecordingOwner owner;
    // The row for Row below writes 2, and SetRow refuses a row that is not below the number of
    // fixed rows. With the usual 1 the table would raise.
    owner.FixedRows = 3;
    const std::vector<AssignRow<T>> rows = {
        FIELD(AutoSortForGrouping, false, kCopied),
        FIELD(AutoColumnMerge, true, kCopied),
        FIELD(DefaultFormat, ssNatural, kCopied),
        FIELD(Column, 2, kCopied),
        PROP(Show, true, kCopied),
        FIELD(IndexShow, true, kCopied),
        FIELD(IndexColor, ui::clRed, kCopied),
        FIELD(Full, false, kCopied),
        FIELD(SingleColumn, true, kCopied),
        FIELD(IgnoreBlanks, true, kCopied),
        FIELD(BlankPos, blLast, kCopied),
        FIELD(AutoFormat, false, kCopied),
        FIELD(Direction, sdDescending, kCopied),
        PICTURE(UpGlyph, kCopied),
        PICTURE(DownGlyph, kCopied),
        PICTURE(IndexUpGlyph, kCopied),
        PICTURE(IndexDownGlyph, kCopied),
        FIELD(IndexSortKey, ikCtrl, kCopied),
        FIELD(InitSortDirection, sdDescending, kCopied),
        FIELD(FixedCols, true, kCopied),
        FIELD(NormalCellsOnly, true, kCopied),
        PROP(Row, 2, kCopied),
        FIELD(UndoSort, true, kCopied),
        PROP(HeaderColor, ui::clRed, kCopied),
        PROP(HeaderColorTo, ui::clRed, kCopied),
        PROP(HeaderMirrorColor, ui::clRed, kCopied),
        PROP(HeaderMirrorColorTo, ui::clRed, kCopied),
        FIELD(IgnoreCase, true, kLeft),
        FIELD(SortOnVirtualCells, false, kLeft),
    };
    CheckAssignTable<T>(rows, [&] { return std::make_unique<T>(&owner); });

    TSortSettings source(&owner);
    source.SetShow(true);
    source.SetHeaderColor(ui::clRed);
    TSortSettings target(&owner);
    // The source shares this owner, and its two writers have just recorded a repaint each.
    owner.Invalidates = 0;
    owner.RepaintedRows.clear();
    target.Assign(&source);
    EXPECT_EQ(owner.Invalidates, 0);
    EXPECT_TRUE(owner.RepaintedRows.empty());
}

TEST(SortSettingsTest, SaveToString) {
    RecordingOwner owner;
    TSortSettings s(&owner);
    EXPECT_EQ(s.SaveToString(), "u-1");
    s.Column = 4;
    s.Direction = sdDescending;
    EXPECT_EQ(s.SaveToString(), "d4");
    s.Direction = sdAscending;
    s.Column = 3;
    EXPECT_EQ(s.SaveToString(), "u3");
    // IndexShow selects the other form of text: the letter i followed by the keys of the owner's
    // sort list. Column and Direction, still 3 and ascending, are then left out.
    s.IndexShow = true;
    owner.Indexes.AddIndex(2, true);
    owner.Indexes.AddIndex(5, false);
    EXPECT_EQ(s.SaveToString(), "i;u2;d5");
}

TEST(SortSettingsTest, LoadFromStringCases) {
    // The grid has five columns; the sort index list starts with ascending column 1.
    struct Case {
        QString Text;
        TSortDirection Direction;
        int Column;
        bool IndexShow;
        QString Indexes;
        int Sorts;
        int IndexedSorts;
    };
    // Each case starts from column 3 descending. The direction letter takes effect even if the
    // column text is refused, so ux gives ascending with column 3 kept and no sort. In i;u2;d9;u4
    // the grid's five columns rule out 9, and the remaining u2;u4 is sorted once.
    const std::vector<Case> cases = {
        {"d4", sdDescending, 4, false, "u1", 1, 0},
        {"u0", sdAscending, 0, false, "u1", 1, 0},
        {"ux", sdAscending, 3, false, "u1", 0, 0},    // no number: column and rows unchanged
        {"d;u1", sdAscending, 3, false, "u1", 0, 0},  // a plain sort whose column text ;u1 is invalid
        {"i;", sdDescending, 3, true, "u1", 0, 0},    // the index list is not touched
        {"i;u2;d4", sdDescending, 3, true, "u2;d4", 0, 1},
        {"i;u2;x;d0", sdDescending, 3, true, "u2;d0", 0, 1},
        {"u-1", sdAscending, -1, false, "u1", 1, 0},  // no sort column, as a grid without a sort saves
        // A column the grid does not have is ignored.
        {"u5", sdAscending, 3, false, "u1", 0, 0},
        {"d-2", sdDescending, 3, false, "u1", 0, 0},
        {"i;u2;d9;u4", sdDescending, 3, true, "u2;u4", 0, 1},
        {"i;u7", sdDescending, 3, true, "", 0, 0},  // nothing left to sort by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        RecordingOwner owner;
        // A key to start from: an expected u1 in the table means the list was left alone, and an
        // empty text means it was cleared.
        owner.Indexes.AddIndex(1, true);
        TSortSettings s(&owner);
        s.Column = 3;
        // Descending is not the default, so a text starting with u has to change it visibly.
        s.Direction = sdDescending;
        s.LoadFromString(c.Text);
        EXPECT_TRUE(s.Show());
        // The one repaint comes from Show. Sorting is requested through its own calls, either a
        // plain or an indexed sort, as the counters below tell apart.
        EXPECT_EQ(owner.Invalidates, 1);  // Show switched on
        EXPECT_EQ(s.Direction, c.Direction);
        EXPECT_EQ(s.Column, c.Column);
        EXPECT_EQ(s.IndexShow, c.IndexShow);
        EXPECT_EQ(owner.Indexes.SaveToString(), c.Indexes);
        EXPECT_EQ(owner.Sorts, c.Sorts);
        EXPECT_EQ(owner.IndexedSorts, c.IndexedSorts);
    }
}

TEST(SortSettingsTest, LoadFromStringRefusesAOneCharacterTextAndIgnoresAnEmptyOne) {
    RecordingOwner owner;
    TSortSettings s(&owner);
    s.LoadFromString("");
    // The empty text returns before anything is set, while any other text switches Show on first.
    EXPECT_FALSE(s.Show());
    try {
        s.LoadFromString("u");
        // Reached only if nothing was raised. FAIL records the failure and returns from the test,
        // so the handler below is not mistaken for a pass.
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid sort settings specifier");
    }
    EXPECT_TRUE(s.Show());  // set before the text was checked
    EXPECT_EQ(owner.Sorts, 0);
}

TEST(SortSettingsTest, TheSortRowMustBeAFixedRow) {
    RecordingOwner owner;
    owner.FixedRows = 1;
    TSortSettings s(&owner);
    try {
        // Rows count from 0, so with one fixed row the only valid sort row is 0. The writer checks
        // before it stores, and the old row survives a refusal.
        s.SetRow(1);
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Sort row should be smaller than number of fixed rows");
    }
    EXPECT_EQ(s.Row(), 0);
    s.SetRow(0);
    EXPECT_EQ(s.Row(), 0);
    owner.FixedRows = 3;
    s.SetRow(2);
    EXPECT_EQ(s.Row(), 2);
    // SetRow repaints nothing, neither the whole grid nor a row, so moving the sort row does not
    // show by itself.
    EXPECT_EQ(owner.Invalidates, 0);
    EXPECT_TRUE(owner.RepaintedRows.empty());
}

TEST(SortSettingsTest, HeaderColoursRemoveAndToggleRepaintTheLastFixedRow) {
    RecordingOwner owner;
    owner.FixedRows = 2;
    TSortSettings s(&owner);
    s.SetHeaderColor(ui::clRed);
    s.SetHeaderColor(ui::clRed);  // unchanged
    s.SetHeaderMirrorColorTo(ui::clBlue);
    // The last fixed row is the number of fixed rows less one, here 1. Two real changes give two
    // entries, and the repeated red gives none.
    EXPECT_EQ(owner.RepaintedRows, std::vector<int>({1, 1}));

    // Without fixed rows there is no header to repaint: the colour is stored and the list stays at
    // two entries.
    owner.FixedRows = 0;
    s.SetHeaderColorTo(ui::clGreen);
    EXPECT_EQ(owner.RepaintedRows.size(), 2u);
    EXPECT_EQ(s.HeaderColorTo(), ui::clGreen);

    owner.FixedRows = 1;
    s.Column = 2;
    owner.Indexes.AddIndex(2, true);
    // Clears both kinds of sort at once, the single column and the index list, and then repaints
    // row 0, the last fixed row now that there is one.
    s.Remove();
    EXPECT_EQ(s.Column, -1);
    EXPECT_EQ(owner.Indexes.Count(), 0);
    EXPECT_EQ(owner.RepaintedRows.back(), 0);

    const std::size_t repaints = owner.RepaintedRows.size();
    // Only flips Direction. It neither sorts nor repaints, so the caller has to do what should
    // follow.
    s.ToggleDirection();
    EXPECT_EQ(s.Direction, sdDescending);
    s.ToggleDirection();
    EXPECT_EQ(s.Direction, sdAscending);
    EXPECT_EQ(owner.RepaintedRows.size(), repaints);
    EXPECT_EQ(owner.Invalidates, 0);

    s.SetShow(true);
    s.SetShow(true);
    // The second call finds Show already on and does not repaint again.
    EXPECT_EQ(owner.Invalidates, 1);
}

TEST(BackGroundTest, DefaultsWritersAndAssign) {
    RecordingOwner owner;
    TBackGround bg(&owner);
    EXPECT_EQ(bg.Color(), ui::clWindow);
    EXPECT_EQ(bg.ColorTo(), ui::clBtnFace);
    EXPECT_EQ(bg.Display(), bdTile);
    EXPECT_EQ(bg.Cells(), bcNormal);
    EXPECT_TRUE(bg.Bitmap().Empty());

    bg.SetTop(1);
    bg.SetLeft(2);
    bg.SetDisplay(bdGradientVert);
    // Passes a temporary bitmap that is gone after this line. The height of 3 read from the copy
    // at the end shows that the pixels' size was kept by value.
    bg.SetBitmap(ui::TBitmap(2, 3));
    bg.SetCells(bcAll);
    bg.SetColor(ui::clRed);
    bg.SetColorTo(ui::clNone);
    // One repaint for each of the seven writers above.
    EXPECT_EQ(owner.Invalidates, 7);

    using T = TBackGround;
    const std::vector<AssignRow<T>> rows = {
        PROP(Top, 5, kCopied),
        PROP(Left, 6, kCopied),
        PROP(Display, bdFixed, kCopied),
        PICTURE(Bitmap, kCopied),
        PROP(Cells, bcFixed, kCopied),
        PROP(Color, ui::clRed, kCopied),
        PROP(ColorTo, ui::clGreen, kCopied),
    };
    // All objects of the table share this owner, so its counter has run on and is set back to zero
    // before the last check.
    CheckAssignTable<T>(rows, [&] { return std::make_unique<T>(&owner); });

    owner.Invalidates = 0;
    TBackGround copy(&owner);
    copy.Assign(&bg);
    EXPECT_EQ(copy.Display(), bdGradientVert);
    EXPECT_EQ(copy.Bitmap().Height(), 3);
    // Assign copies the fields without going through the repainting writers, so the receiving grid
    // is not redrawn on its own.
    EXPECT_EQ(owner.Invalidates, 0);
}

}  // namespace
}  // namespace grid
