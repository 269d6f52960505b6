// Typed and real-index cell access: integer and float views and their errors, links in display
// text, real-row access, sort order, text views, the current cell and the version.
#include <gtest/gtest.h>

#include "grid/core/string_grid.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

// Checks the typed, real-row, sorted and text views of a grid's cells, mostly by writing through
// one accessor and reading back through another. Each test builds its own grid of 4 columns and 6
// rows, so columns 0 to 3 and rows 0 to 5 exist, and no cell text carries over between tests. The
// number tests also depend on the application-wide separators, so they open a settings scope
// before changing them. Integer failures are compared by message through a small catching helper,
// so a call that wrongly succeeds shows up as a differing text.
class TValuesGrid : public ZOzeVuzuroVize {
public:
    TValuesGrid() : ZOzeVuzuroVize(nullptr) {
        SetColCount(4);
        SetRowCount(6);
    }
};

// Copies the current settings and replaces two fields, so the other format settings stay as they
// were. The result is application-wide, which is why each caller opens a TFormatSettingsScope
// first.
void SetSeparators(char16_t decimal, char16_t thousand) {
    rtl::FormatSettings fs = ui::AppFormatSettings();
    fs.DecimalSeparator = decimal;
    fs.ThousandSeparator = thousand;
    ui::SetAppFormatSettings(fs);
}

// Catches the grid's own exception type alone; an exception of another type leaves the helper and
// fails the calling test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VEvuDiraVeduz& e) {
        return e.what();
    }
    // Reached when nothing was thrown. The text differs from the expected messages, so a missing
    // error fails the comparison.
    return "no error";
}

TEST(CellValues, IntegersReadTagFreeTextAndRoundDecimalsHalfToEven) {
    ui::TFormatSettingsScope scope;
    SetSeparators(u'.', u',');
    struct TCase {
        const char* Text;
        int Ints;
        bool AllIntsRaises;
        int AllInts;
    };
    // GetInts drops tags and rounds halves to the even neighbour: 12.5 gives 12 but 13.5 gives 14.
    // GetAllInts is stricter and raises for fractions and for the tagged 7. Both read an empty
    // cell and a lone "-" as 0 and accept surrounding spaces.
    const TCase cases[] = {
        {"12.6", 13, true, 0}, {"12.5", 12, true, 0},    {"13.5", 14, true, 0},    {"-", 0, false, 0},
        {"", 0, false, 0},     {"<b>7</b>", 7, true, 0}, {"  42 ", 42, false, 42}, {"-8", -8, false, -8},
    };
    TValuesGrid g;
    for (const TCase& c : cases) {
        g.SetCellEx(1, 1, QString::fromUtf8(c.Text));
        EXPECT_EQ(g.GetInts(1, 1), c.Ints) << c.Text;
        if (c.AllIntsRaises)
            EXPECT_EQ(ErrorOf([&] { g.GetAllInts(1, 1); }), "Cell does not contain integer value") << c.Text;
        else
            EXPECT_EQ(g.GetAllInts(1, 1), c.AllInts) << c.Text;
    }
    // The thousands separator makes the text a float, which the comma then fails.
    for (const char* bad : {"1,234", "abc", "7 kg", "99999999999"}) {
        // The last text, 99999999999, is made of digits only but exceeds a 32-bit int, so it must
        // raise the same error as the words do.
        g.SetCellEx(1, 1, QString::fromUtf8(bad));
        EXPECT_EQ(ErrorOf([&] { g.GetInts(1, 1); }), "Cell does not contain integer value") << bad;
        // A failed read must not clear or rewrite the cell.
        EXPECT_EQ(g.GetCellEx(1, 1), QString::fromUtf8(bad));
    }
    g.SetInts(2, 2, -15);
    EXPECT_EQ(g.GetCellEx(2, 2), QStringLiteral("-15"));
    g.SetAllInts(2, 3, 9);
    EXPECT_EQ(g.GetCellEx(2, 3), QStringLiteral("9"));
}

TEST(CellValues, FloatsGoThroughTheFloatFormatAndTheLocale) {
    ui::TFormatSettingsScope scope;
    SetSeparators(u',', u'.');
    TValuesGrid g;
    // The default format keeps two decimals, so the cell stores "3,14" and the digits beyond are
    // lost: the reads below give 3.14, not 3.14159.
    g.SetFloats(1, 1, 3.14159);
    EXPECT_EQ(g.GetCellEx(1, 1), QStringLiteral("3,14"));
    EXPECT_DOUBLE_EQ(g.GetFloats(1, 1), 3.14);
    EXPECT_DOUBLE_EQ(g.GetAllFloats(1, 1), 3.14);
    g.FloatFormat = QStringLiteral("%.1f kg");
    // 2.25 is exact in binary, so this is a true half; rounding to even would show 2,2 instead of
    // 2,3.
    g.SetAllFloats(1, 2, 2.25);  // the format rounds halves away from zero
    EXPECT_EQ(g.GetCellEx(1, 2), QStringLiteral("2,3 kg"));
    // The unit after the number does not stop the float read, unlike the integer read of "7 kg"
    // above.
    EXPECT_DOUBLE_EQ(g.GetFloats(1, 2), 2.3);
    for (const char* zero : {"", "-"}) {
        g.SetCellEx(1, 3, QString::fromUtf8(zero));
        EXPECT_EQ(g.GetFloats(1, 3), 0.0) << zero;
    }
    g.SetCellEx(1, 3, QStringLiteral("<i>-1,5</i>"));
    EXPECT_DOUBLE_EQ(g.GetFloats(1, 3), -1.5);
    // A format that does not take one number raises the format's own error; the cell keeps its text.
    g.FloatFormat = QStringLiteral("%d");
    // The error has to come before the cell is written, or the tagged text set above would be gone
    // in the next check.
    EXPECT_THROW(g.SetFloats(1, 3, 1.0), rtl::EConvertError);
    EXPECT_EQ(g.GetCellEx(1, 3), QStringLiteral("<i>-1,5</i>"));
}

TEST(CellValues, TheFirstUrlPrefixTriedWins) {
    TValuesGrid g;
    const QString text = QStringLiteral("see www.a.com or http://b.org");
    g.SetCellEx(1, 1, text);
    EXPECT_EQ(g.GetCellEx(1, 1), text);  // off by default
    g.SetURLShowInText(true);
    EXPECT_EQ(g.GetCellEx(1, 1),
              QStringLiteral("see www.a.com or <a href=\"http://b.org\">http://b.org</a>"));
    // Once the display text carries a link it is markup, so the plain angle brackets around "me"
    // are escaped; otherwise they would read as a tag.
    g.SetCellEx(1, 2, QStringLiteral("mail <me> mailto:x@y.z"));
    EXPECT_EQ(g.GetCellEx(1, 2), QStringLiteral("mail &lt;me&gt; <a href=\"mailto:x@y.z\">mailto:x@y.z</a>"));
    EXPECT_EQ(g.GetGridCell(1, 2), QStringLiteral("mail <me> mailto:x@y.z"));  // the store is untouched
}

// No row can be hidden yet (the hidden-row store is not built): real rows are displayed rows.
TEST(CellValues, RealRowAccessReachesTheDisplayedRows) {
    TValuesGrid g;
    g.SetCellsEx(2, 3, QStringLiteral("v"));
    EXPECT_EQ(g.GetCellEx(2, 3), QStringLiteral("v"));
    EXPECT_EQ(g.GetCellsEx(2, 3), QStringLiteral("v"));
    // A negative column or row reads as an empty string instead of raising.
    EXPECT_EQ(g.GetCellsEx(-1, 3), QString());
    EXPECT_EQ(g.GetCellsEx(2, -1), QString());
    g.SetGridCellsEx(1, 1, QStringLiteral("raw"));
    EXPECT_EQ(g.GetGridCellsEx(1, 1), QStringLiteral("raw"));
    g.SetObjectsEx(3, 2, 77);
    EXPECT_EQ(g.GetObjectsEx(3, 2), 77u);
    EXPECT_EQ(g.GetGridObjectEx(3, 2), g.GetGridObject(3, 2));
    // Row 40 lies past the 6 rows, and the lookup answers null rather than raising.
    EXPECT_EQ(g.GetGridObjectEx(3, 40), nullptr);
    // Null is the answer for a row that is shown, so callers can use it to tell shown rows from
    // hidden ones.
    EXPECT_EQ(g.GetHiddenRowStrings(3), nullptr);
    EXPECT_EQ(g.GetAllRowCount(), 6);
    EXPECT_EQ(g.GetAllColCount(), 4);
    g.SetAllColWidths(1, 33);
    EXPECT_EQ(g.ColWidths(1), 33);
    EXPECT_EQ(g.GetAllColWidths(1), 33);
}

TEST(CellValues, SortedAndUnsortedRows) {
    TValuesGrid g;
    // Entry i holds the original row now standing at position i: position 0 shows row 2, position
    // 1 row 0 and position 2 row 1.
    for (int v : {2, 0, 1}) g.SortRowXRef().Add(v);
    EXPECT_EQ(g.SortedRowIndex(0), 2);
    EXPECT_EQ(g.SortedRowIndex(5), 5);
    EXPECT_EQ(g.UnSortedRowIndex(2), 0);
    // The reverse lookup searches the list, and a row it does not find gives the list's length,
    // here 3.
    EXPECT_EQ(g.UnSortedRowIndex(9), 3);
    // Original row 1 is found at position 2, so the text lands in displayed row 2.
    g.SetUnSortedCell(1, 1, QStringLiteral("was row 1"));
    EXPECT_EQ(g.GetCellEx(1, 2), QStringLiteral("was row 1"));
    EXPECT_EQ(g.GetUnSortedCell(1, 1), QStringLiteral("was row 1"));
    // Row 5 is past the three entries, so the write goes to row 5 itself, not to the 3 that a
    // failed search gives.
    g.SetUnSortedCell(1, 5, QStringLiteral("beyond"));
    EXPECT_EQ(g.GetCellEx(1, 5), QStringLiteral("beyond"));
    g.SortRowXRef().Clear();
    // With an empty list the index maps to itself, not to the length 0.
    EXPECT_EQ(g.UnSortedRowIndex(4), 4);
    // Columns not moved: the original column is the column.
    g.SetOriginalCells(3, 1, QStringLiteral("o"));
    EXPECT_EQ(g.GetCellEx(3, 1), QStringLiteral("o"));
    EXPECT_EQ(g.GetOriginalCells(3, 1), QStringLiteral("o"));
}

TEST(CellValues, TextViewsControlValuesAndTheCurrentCell) {
    TValuesGrid g;
    g.SetCellEx(1, 1, QStringLiteral("<b>bold</b>\r\nline"));
    EXPECT_EQ(g.GetStrippedCell(1, 1), QStringLiteral("bold\r\nline"));
    EXPECT_EQ(g.GetLinesInCell(1, 1), 2);
    g.SetCellEx(2, 1, QStringLiteral("a <CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"old\" WIDTH=\"40\">"));
    EXPECT_EQ(g.GetCtrlVal(2, 1, QStringLiteral("e1")), QStringLiteral("old"));
    EXPECT_EQ(g.GetCtrlVal(2, 1, QStringLiteral("nope")), QString());
    g.SetCtrlVal(2, 1, QStringLiteral("e1"), QStringLiteral("new"));
    EXPECT_EQ(g.GetCtrlVal(2, 1, QStringLiteral("e1")), QStringLiteral("new"));
    // Taken after the successful change, so the comparison below isolates the write to an unknown
    // ID, which must change nothing.
    const QString before = g.GetCellEx(2, 1);
    g.SetCtrlVal(2, 1, QStringLiteral("nope"), QStringLiteral("x"));
    EXPECT_EQ(g.GetCellEx(2, 1), before);

    // The current cell is the base cell of its block.
    g.SetCellEx(1, 2, QStringLiteral("base"));
    // The block covers columns 1 to 2 and rows 2 to 3, so the current cell (2, 3) is its covered
    // far corner.
    g.MergeCells(1, 2, 2, 2);
    g.MoveCurrentCell(2, 3);
    // The handler appends a mark, so the text shows whether a read went through the display event:
    // it does so only once VirtualEdit is on.
    g.OnGetDisplText = [](ui::TComponent*, int, int, QString& v) { v += QStringLiteral("!"); };
    EXPECT_EQ(g.GetCurrentCell(), QStringLiteral("base"));
    g.VirtualEdit = true;
    EXPECT_EQ(g.GetCurrentCell(), QStringLiteral("base!"));
    g.SetCurrentCell(QStringLiteral("new"));
    EXPECT_EQ(g.GetGridCell(1, 2), QStringLiteral("new"));
    EXPECT_EQ(g.GetGridCellText(1, 2), QStringLiteral("new"));
}

TEST(CellValues, TheEditTextIsTheBaseCellsWithoutTags) {
    TValuesGrid g;
    g.SetCellEx(1, 1, QStringLiteral("<b>x</b>"));
    g.MergeCells(1, 1, 2, 1);
    EXPECT_EQ(g.GetEditText(2, 1), QStringLiteral("x"));
    EXPECT_TRUE(g.FNoEditChange);
    g.EditWithTags = true;
    EXPECT_EQ(g.GetEditText(2, 1), QStringLiteral("<b>x</b>"));
    // Writing through the covered cell (2, 1) must reach the base (1, 1) and leave the covered
    // cell's own text empty.
    g.SetEditText(2, 1, QStringLiteral("y"));
    EXPECT_EQ(g.GetGridCell(1, 1), QStringLiteral("y"));
    EXPECT_EQ(g.GetGridCell(2, 1), QString());
    g.MoveCurrentCell(2, 1);
    g.SetCurrentCellEditText(QStringLiteral("z"));
    EXPECT_EQ(g.GetGridCell(1, 1), QStringLiteral("z"));
}

TEST(CellValues, RichTextCellsRoundTripThroughARichEdit) {
    std::unique_ptr<ui::TForm> form(uitest::NewForm(0, 0, 300, 200));
    auto* edit = new ui::TRichEdit(form.get());
    edit->SetParent(form.get());
    TValuesGrid g;
    g.SetCellEx(1, 1, QStringLiteral("{\\rtf1\\ansi first\\par second}"));
    g.CellToRich(1, 1, *edit);
    EXPECT_EQ(edit->Lines().Strings(0), QStringLiteral("first"));
    EXPECT_EQ(edit->Lines().Strings(1), QStringLiteral("second"));
    // The cell receives the rich text source, not the plain lines, so the second load can restore
    // both lines.
    g.RichToCell(2, 2, *edit);
    EXPECT_TRUE(g.GetCellEx(2, 2).startsWith(QStringLiteral("{\\rtf")));
    g.CellToRich(2, 2, *edit);
    EXPECT_EQ(edit->Lines().Strings(1), QStringLiteral("second"));
    // Plain text beyond one byte a character keeps its characters; an empty cell clears.
    g.SetCellEx(1, 3, QStringLiteral("\u03A9 ohm"));
    g.CellToRich(1, 3, *edit);
    EXPECT_EQ(edit->Lines().Strings(0), QStringLiteral("\u03A9 ohm"));
    // Cell (3, 3) was never filled while the edit still holds the previous text, so this proves
    // that loading an empty cell clears it.
    g.CellToRich(3, 3, *edit);
    EXPECT_EQ(edit->Lines().Count() <= 1 && edit->Lines().Strings(0).isEmpty(), true);
}

class TOtherVersion : public TValuesGrid {
public:
    // Each byte is one part of the version, highest first: 0x0A, 0x0B, 0x0C, 0x0D read as
    // 10.11.12.13.
    int GetVersionNr() override { return 0x0A0B0C0D; }
};

TEST(CellValues, TheVersion) {
    TValuesGrid g;
    EXPECT_EQ(g.GetVersion(), QStringLiteral("7.5.3.0"));
    // The setter accepts a text but has no effect on what GetVersion returns.
    g.SetVersion(QStringLiteral("1.0"));
    EXPECT_EQ(g.GetVersion(), QStringLiteral("7.5.3.0"));
    TOtherVersion o;
    EXPECT_EQ(o.GetVersion(), QStringLiteral("10.11.12.13"));
    EXPECT_FALSE(g.SpareBoolHook());
}

}  // namespace
}  // namespace grid
