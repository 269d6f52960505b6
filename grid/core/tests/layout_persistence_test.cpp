// The column-state string, column sizes and positions, the visual-properties file and the print
// settings; INI files and the visual-properties file are also read by Python where it exists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "grid/core/string_grid.h"
#include "platform/os/ini_file.h"
#include "platform/os/testing/environment.h"
#include "platform/os/testing/rename_watch.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/forms.h"

namespace grid {
namespace {

// Reads in binary mode so that the \r\n line ends survive for the tests that look for them. A file
// that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// True only if the interpreter starts and the import succeeds; a missing python3 makes the shell
// return a non-zero status.
bool HavePython() {
    return std::system("/usr/bin/python3 -c 'import configparser' >/dev/null 2>&1") == 0;
}

// The output of a Python snippet run with the file's path as its one argument.
std::string Python(const std::string& code, const std::filesystem::path& file) {
    // The snippet sits inside double quotes for the shell, so it must use single quotes for its
    // own strings and hold no double quote or dollar sign. Error output is merged in, so a Python
    // traceback shows up in the failed comparison.
    const std::string cmd = "/usr/bin/python3 -c \"" + code + "\" '" + file.string() + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    // Stays empty when the pipe cannot be opened; the snippet's exit status is not looked at.
    return out;
}

// A grid of three columns (no fixed column), all 64 pixels wide, titled A, B, C in row 0.
struct TThreeColumns : ZOzeVuzuroVize {
    // The titles travel with their columns, so after a move a test can read row 0 to see which
    // column stands where.
    TThreeColumns() : ZOzeVuzuroVize(nullptr) {
        SetFixedCols(0);
        SetColCount(3);
        SetDefaultColWidth(64);
        SetCells(0, 0, "A");
        SetCells(1, 0, "B");
        SetCells(2, 0, "C");
    }
};

// The string has four fields parted by #: the column count, the widths, the order and the visible
// flags. Hiding column 1 only turns its flag to 0; the count stays 3 and the column keeps its
// place in the other lists.
TEST(ColumnStates, WrittenWithHiddenAndMovedColumns) {
    TThreeColumns g;
    EXPECT_EQ(g.ColumnStatesToString(), "3#64,64,64#0,1,2#1,1,1");
    g.HideColumn(1);
    EXPECT_EQ(g.ColumnStatesToString(), "3#64,64,64#0,1,2#1,0,1");
}

TEST(ColumnStates, ReadBackHidesAndSizesByDisplayPosition) {
    TThreeColumns g;
    g.StringToColumnStates("3#50,60,70#0,1,2#1,0,1");
    EXPECT_EQ(g.AllColCount(), 3);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_TRUE(g.IsHiddenColumn(1));
    EXPECT_EQ(g.ColWidths(0), 50);
    // With column 1 hidden, the second column on show is the former column 2, yet it gets 60 and
    // not 70: widths are handed out by display position, not by column number.
    EXPECT_EQ(g.ColWidths(1), 60);
}

TEST(ColumnStates, AStoredOrderMovesTheColumnsAndRoundTrips) {
    TThreeColumns g;
    // The order lists which column stands at a position: 2,0,1 puts C first, then A, then B. The
    // widths 10,20,30 belong to the positions, so they are written back in the same sequence.
    g.StringToColumnStates("3#10,20,30#2,0,1#1,1,1");
    EXPECT_EQ(g.Cells(0, 0), "C");
    EXPECT_EQ(g.Cells(1, 0), "A");
    EXPECT_EQ(g.Cells(2, 0), "B");
    EXPECT_EQ(g.ColumnStatesToString(), "3#10,20,30#2,0,1#1,1,1");
}

// A text with no # at all is ignored without an error, unlike the malformed texts of the next
// test, which throw.
TEST(ColumnStates, ATextWithoutFieldsLeavesTheGrid) {
    TThreeColumns g;
    g.StringToColumnStates("3,64,64");
    EXPECT_EQ(g.ColumnStatesToString(), "3#64,64,64#0,1,2#1,1,1");
}

TEST(ColumnStates, ABadTextIsRefusedWholeBeforeAnythingChanges) {
    const char* bad[] = {
        "4#50,60,70,80#0,1,2,3",   // three fields
        "x#50,60,70#0,1,2#1,1,1",  // count not a number
        "0###",                    // no columns
        "3#50,60#0,1,2#1,1,1",     // a width missing
        "3#50,6x,70#0,1,2#1,1,1",  // a width not a number
        "3#50,-1,70#0,1,2#1,1,1",  // a negative width
        "3#50,60,70#0,1,1#1,1,1",  // the order repeats a column
        "3#50,60,70#0,1,3#1,1,1",  // the order names a column the grid lacks
        "3#50,60,70#0,1#1,1,1",    // the order short of a column
        "3#50,60,70#0,1,2#1,2,1",  // a flag other than 0 or 1
        "3#50,60,70#0,1,2#1,1",    // a flag missing
    };
    for (const char* text : bad) {
        TThreeColumns g;
        // A hidden column and an odd width take the grid out of its initial state, so a
        // half-applied text and a reset to the defaults would both show up in the comparison.
        g.HideColumn(2);
        g.SetColWidths(0, 33);
        const QString before = g.ColumnStatesToString();
        // The whole text has to be checked before the first change is made; otherwise a fault in
        // the last field would surface after widths or order were already applied.
        EXPECT_THROW(g.StringToColumnStates(text), VEvuDiraVeduz) << text;
        EXPECT_EQ(g.ColumnStatesToString(), before) << text;
        EXPECT_EQ(g.Cells(0, 0), "A") << text;
    }
}

// Gives a test its own folder, so no stored layout leaks from one test to the next. Ini is
// initialised from Dir and must stay declared after it.
class ColumnStore : public ::testing::Test {
protected:
    os::testing::TTempFolder Dir{"colstore"};
    std::filesystem::path Ini = Dir.Path() / "layout.ini";
    // Points a grid at one of the two stores. Key means a file path for the INI store and a key
    // path for the registry store; the section is the same in both.
    void Name(ZOzeVuzuroVize& g, TColumnSizeLocation where = clIniFile) {
        g.ColumnSize().Location = where;
        g.ColumnSize().Key =
            where == clIniFile ? QString::fromStdString(Ini.string()) : "Software\\Zelto\\Tests";
        g.ColumnSize().Section = "Grid1";
    }
};

// Key is left unset here, so saving and loading must both return quietly without storing anything.
TEST_F(ColumnStore, SizesNeedAKeyAndASection) {
    TThreeColumns g;
    g.ColumnSize().Location = clIniFile;
    g.ColumnSize().Section = "Grid1";
    g.SaveColSizes();
    g.LoadColSizes();
    EXPECT_FALSE(std::filesystem::exists(Ini));
}

TEST_F(ColumnStore, SizesRoundTripAndLoadingCreatesTheFile) {
    TThreeColumns a;
    Name(a);
    a.LoadColSizes();  // nothing stored: the widths stay and the file is written
    EXPECT_EQ(a.ColWidths(1), 64);
    ASSERT_TRUE(std::filesystem::exists(Ini));
    a.SetColWidths(1, 91);
    a.SaveColSizes();
    // A fresh grid, whose widths start at 64, so the 91 can only have come from the file.
    TThreeColumns b;
    Name(b);
    b.LoadColSizes();
    EXPECT_EQ(b.ColWidths(0), 64);
    EXPECT_EQ(b.ColWidths(1), 91);

    // The skip comes after the grid's own checks, so those run on machines without Python too.
    if (!HavePython()) GTEST_SKIP() << "python3 is missing";
    // configparser lower-cases option names, which is why the snippet asks for col0 where the grid
    // uses Col0. Switching interpolation off keeps percent signs in values literal.
    EXPECT_EQ(Python("import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
                     "c.read(sys.argv[1]); print(c['Grid1']['col0'], c['Grid1']['col1'], c['Grid1']['col2'])",
                     Ini),
              "64 91 64\n");
}

TEST_F(ColumnStore, SizesAreLoadedWhenTheWindowIsMadeWithSaveOn) {
    {
        // The file must be complete on disk before the grid's window is made; UpdateFile writes it
        // out.
        os::TMemIniFile ini(Ini);
        ini.WriteInteger(u"Grid1", u"Col2", 77);
        ini.UpdateFile();
    }
    ui::TForm form(nullptr);
    auto* g = new TThreeColumns();
    form.InsertComponent(g);
    Name(*g);
    // Location, key, section and Save have to be set before HandleNeeded, because making the
    // window is what triggers the load. No test line calls LoadColSizes.
    g->ColumnSize().Save = true;
    g->SetParent(&form);
    g->HandleNeeded();
    EXPECT_EQ(g->ColWidths(2), 77);
}

TEST_F(ColumnStore, PositionsRoundTripInBothStores) {
    // The variable sends the registry store to a file in the test's folder, away from the user's
    // real settings.
    os::testing::TSavedEnvironment env({"ZELTO_SETTINGS_FILE"});
    ::setenv("ZELTO_SETTINGS_FILE", (Dir.Path() / "settings.reg").c_str(), 1);
    for (TColumnSizeLocation where : {clIniFile, clRegistry}) {
        TThreeColumns a;
        Name(a, where);
        // The order 1,2,0 is not its own inverse. Reading positions as columns would give 2,0,1
        // and show C, A, B instead of B, C, A, so a mix-up of the two directions cannot pass.
        a.StringToColumnStates("3#64,64,64#1,2,0#1,1,1");
        a.SaveColPositions();
        TThreeColumns b;
        Name(b, where);
        b.LoadColPositions();
        EXPECT_EQ(b.Cells(0, 0), "B") << where;
        EXPECT_EQ(b.Cells(1, 0), "C") << where;
        EXPECT_EQ(b.Cells(2, 0), "A") << where;
        EXPECT_EQ(b.ColumnStatesToString(), "3#64,64,64#1,2,0#1,1,1") << where;
    }
}

// A save of a grid of thousands of columns into the settings store writes its file once, not
// once a column; loading writes nothing and reads what was saved.
TEST_F(ColumnStore, ASaveIntoTheSettingsStoreWritesTheFileOnce) {
    os::testing::TSavedEnvironment env({"ZELTO_SETTINGS_FILE"});
    ::setenv("ZELTO_SETTINGS_FILE", (Dir.Path() / "settings.reg").c_str(), 1);
    constexpr int kColumns = 3000;
    ZOzeVuzuroVize a(nullptr);
    a.SetFixedCols(0);
    a.SetColCount(kColumns);
    Name(a, clRegistry);
    a.SaveColSizes();  // the key exists before the watch begins
    // Widths run from 20 to 69 and neighbours differ, so a shift by one column would be noticed.
    // Column 1 gets 21 and column 2999 gets 20 + 49 = 69.
    for (int c = 0; c < kColumns; ++c) a.SetColWidths(c, 20 + c % 50);
    os::testing::TRenameWatch watch(Dir.Path());
    a.SaveColSizes();
    // The count covers the time since the previous call, as the later expectations of 1 and then 0
    // show. Saving 3000 widths must replace the file a single time.
    EXPECT_EQ(watch.Count("settings.reg"), 1);
    // Moving the first column to the end shifts all the others down by one, so no column keeps its
    // old position and the whole order has to be stored.
    a.MoveColumn(0, kColumns - 1);
    a.SaveColPositions();
    EXPECT_EQ(watch.Count("settings.reg"), 1);

    ZOzeVuzuroVize b(nullptr);
    b.SetFixedCols(0);
    b.SetColCount(kColumns);
    Name(b, clRegistry);
    // The sizes were saved before the move, so they are loaded first and the positions second; the
    // columns then take their widths along just as in the first grid.
    b.LoadColSizes();
    EXPECT_EQ(b.ColWidths(1), 21);
    EXPECT_EQ(b.ColWidths(kColumns - 1), 20 + (kColumns - 1) % 50);
    b.LoadColPositions();
    // Covers both loads above: reading must not rewrite the settings file.
    EXPECT_EQ(watch.Count("settings.reg"), 0);
    EXPECT_EQ(b.ColumnStatesToString(), a.ColumnStatesToString());
}

TEST_F(ColumnStore, PositionsThatAreNoOrderOfTheColumnsAreRefused) {
    // A repeated column, a missing third position and a position beyond the last column.
    const std::vector<std::vector<int>> bad = {{0, 0, 1}, {0, 1}, {0, 1, 5}};
    for (const auto& values : bad) {
        // Without this, Pos2 from the first case would remain in the file and fill the gap that
        // the two-value case is about.
        std::filesystem::remove(Ini);
        {
            os::TMemIniFile ini(Ini);
            for (std::size_t i = 0; i < values.size(); ++i)
                ini.WriteInteger(u"Grid1", u"Pos" + QString::number(i).toStdU16String(), values[i]);
            ini.UpdateFile();
        }
        TThreeColumns g;
        Name(g);
        // The hidden column must still be hidden after the refusal, so un-hiding columns before
        // checking the positions would be caught.
        g.HideColumn(1);
        EXPECT_THROW(g.LoadColPositions(), VEvuDiraVeduz);
        EXPECT_EQ(g.ColumnStatesToString(), "3#64,64,64#0,1,2#1,0,1");
        EXPECT_EQ(g.Cells(0, 0), "A");
    }
}

// Having no positions at all is not an error, whereas an incomplete set is refused in the test
// above.
TEST_F(ColumnStore, NoStoredPositionsLeaveTheOrder) {
    TThreeColumns g;
    Name(g);
    g.LoadColPositions();
    EXPECT_EQ(g.ColumnStatesToString(), "3#64,64,64#0,1,2#1,1,1");
}

class VisualProps : public ::testing::Test {
protected:
    os::testing::TTempFolder Dir{"visprops"};
    std::filesystem::path File = Dir.Path() / "grid.props";
    QString Name() const { return QString::fromStdString(File.string()); }
    // Rewrites the saved file with the line of `key` replaced (or dropped when line is empty).
    void Edit(const std::string& key, const std::string& line) {
        // The file is read completely before it is opened for writing below, since opening it
        // there empties it.
        std::istringstream in(ReadAll(File));
        std::string out, l;
        while (std::getline(in, l)) {
            // A starts-with test. The equals sign belongs to the match, so a key that is merely
            // the beginning of a longer one leaves the longer one alone.
            if (l.rfind(key + "=", 0) == 0) {
                if (!line.empty()) out += line + "\r\n";
                continue;
            }
            // getline removes only the \n, so a kept line still carries its \r and needs just the
            // \n back, while a replacement line gets both.
            out += l + "\n";
        }
        // The temporary stream closes at the end of this statement, so the new text is on disk
        // before the test loads it.
        std::ofstream(File, std::ios::binary) << out;
    }
};

TEST_F(VisualProps, SettingsRoundTripIntoAnotherGrid) {
    ZOzeVuzuroVize a(nullptr);
    a.SetLook(glWin7);
    a.SetSelectionColor(0x102030);
    a.SetSelectionTextColor(ui::clHighlightText);
    a.Font().SetStyle(ui::fsBold | ui::fsUnderline);
    // The accented letter is outside ASCII and proves the file's encoding, which the Python check
    // reads as windows-1252.
    a.Font().SetName("Caf\u00e9 Sans");
    a.ControlLook().SetControlStyle(csVUD);
    a.Grouping().SummaryLineWidth = 5;
    a.BackGround().SetDisplay(bdGradientVert);
    a.Bands().SetActive(true);
    a.SaveVisualProps(Name());

    ZOzeVuzuroVize b(nullptr);
    b.LoadVisualProps(Name());
    EXPECT_EQ(b.Look(), glWin7);
    // Setting the Windows 7 look writes its own selection colour, 0xEACAB6, so the stored colour
    // must be applied after the look or it would be lost.
    EXPECT_EQ(b.SelectionColor(), 0x102030u) << "applied again after the look";
    EXPECT_EQ(b.SelectionTextColor(), ui::clHighlightText);
    EXPECT_EQ(b.Font().Style(), ui::fsBold | ui::fsUnderline);
    EXPECT_EQ(b.Font().Name(), "Caf\u00e9 Sans");
    EXPECT_EQ(b.ControlLook().ControlStyle(), csVUD);
    EXPECT_EQ(b.Grouping().SummaryLineWidth, 5);
    EXPECT_EQ(b.BackGround().Display(), bdGradientVert);
    EXPECT_TRUE(b.Bands().Active());
    // Never set by the test itself: the value comes from the look.
    EXPECT_EQ(b.VUDGradientMirrorFrom(), a.VUDGradientMirrorFrom());
    EXPECT_EQ(b.SelectionStyle(), ssWin7);

    if (!HavePython()) GTEST_SKIP() << "python3 is missing";
    // Colours that have a name are stored by name and others as $ with eight hex digits, so
    // 0x102030 becomes $00102030. Splitting at the first equals sign only keeps one inside a value
    // intact.
    EXPECT_EQ(Python("import sys; d=dict(l.split('=',1) for l in open(sys.argv[1],encoding='windows-1252')"
                     ".read().splitlines()); print(d['Font.Name'], d['Font.Style'], d['SelectionColor'], "
                     "d['SelectionTextColor'], d['Look'], d['ControlLook.ControlStyle'])",
                     File),
              "Caf\u00e9 Sans fsBold,fsUnderline $00102030 clHighlightText glWin7 csVUD\n");
}

TEST_F(VisualProps, TheLookIsFoundWithoutCaseAndTheCustomLookIsEmpty) {
    ZOzeVuzuroVize custom(nullptr);
    custom.SetLook(glCustom);
    custom.SaveVisualProps(Name());
    // The custom look is stored with an empty value, and loading that leaves the grid's present
    // look, here glSoft, as it is.
    EXPECT_NE(ReadAll(File).find("\r\nLook=\r\n"), std::string::npos);
    ZOzeVuzuroVize keeps(nullptr);
    keeps.SetLook(glSoft);
    keeps.LoadVisualProps(Name());
    EXPECT_EQ(keeps.Look(), glSoft);

    Edit("Look", "Look=glvista");
    ZOzeVuzuroVize vista(nullptr);
    vista.LoadVisualProps(Name());
    EXPECT_EQ(vista.Look(), glVista);
}

TEST_F(VisualProps, WithoutTheFixedGradientLinesTheFixedLookStays) {
    ZOzeVuzuroVize a(nullptr);
    a.SaveVisualProps(Name());
    // Drops these lines from a complete file; the second grid, given values of its own beforehand,
    // must keep them instead of taking defaults.
    for (const char* key :
         {"VUDGradFrom", "VUDGradTo", "VUDGradMirrorFrom", "VUDGradMirrorTo", "SelectionStyle"})
        Edit(key, "");
    ZOzeVuzuroVize b(nullptr);
    b.SetVUDGradientMirrorTo(0x0A0B0C);
    b.SetSelectionStyle(ssWin7);
    b.LoadVisualProps(Name());
    EXPECT_EQ(b.VUDGradientMirrorTo(), 0x0A0B0Cu);
    EXPECT_EQ(b.SelectionStyle(), ssWin7);
}

TEST_F(VisualProps, FilesThatCannotBeUsedAndBadValues) {
    ZOzeVuzuroVize g(nullptr);
    const QString missing = QString::fromStdString((Dir.Path() / "none.props").string());
    // A try block is used because the message with the file name is checked too; FAIL ends the
    // test if nothing is thrown.
    try {
        g.LoadVisualProps(missing);
        FAIL() << "no error";
    } catch (const VEvuDiraVeduz& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing.toStdString());
    }
    // The folder "no" does not exist, so the file cannot be created.
    const QString unwritable = QString::fromStdString((Dir.Path() / "no" / "x.props").string());
    try {
        g.SaveVisualProps(unwritable);
        FAIL() << "no error";
    } catch (const VEvuDiraVeduz& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot Create " + unwritable.toStdString());
    }
    g.SaveVisualProps(Name());
    Edit("Font.Size", "Font.Size=large");
    // A number that cannot be read raises the conversion error, not the grid's own exception used
    // for files that cannot be opened.
    EXPECT_THROW(g.LoadVisualProps(Name()), rtl::EConvertError);
}

class PrintSettingsFile : public ::testing::Test {
protected:
    os::testing::TTempFolder Dir{"printini"};
    std::filesystem::path File = Dir.Path() / "print.ini";
    QString Name() const { return QString::fromStdString(File.string()); }
};

TEST_F(PrintSettingsFile, AMissingFileGivesTheDefaultsAndIsCreated) {
    ZOzeVuzuroVize g(nullptr);
    // Set away from the default on purpose: loading from a missing file puts Centered back to
    // true, so absent entries overwrite the current settings with defaults.
    g.PrintSettings().Centered = false;
    g.PrintSettings().Font().SetStyle(ui::fsItalic);
    g.LoadPrintSettings(Name(), "Print");
    const TPrintSettings& p = g.PrintSettings();
    EXPECT_EQ(p.ColumnSpacing, 20);
    EXPECT_TRUE(p.Centered);
    EXPECT_FALSE(p.UseDisplayFont);
    EXPECT_EQ(p.FooterSize, 100);
    EXPECT_EQ(p.Font().Name(), "Arial");
    EXPECT_EQ(p.Font().Size(), 10);
    // The font's name and size are reset to the defaults, but its style falls back to what the
    // font already has.
    EXPECT_EQ(p.Font().Style(), ui::fsItalic) << "a style the font has is kept";
    EXPECT_EQ(p.HeaderFont().Name(), "Arial");
    EXPECT_EQ(p.Borders, pbNoborder);
    EXPECT_TRUE(std::filesystem::exists(File));
}

TEST_F(PrintSettingsFile, SettingsRoundTripAndPythonReadsThem) {
    ZOzeVuzuroVize a(nullptr);
    TPrintSettings& p = a.PrintSettings();
    p.ColumnSpacing = 7;
    p.Centered = false;
    p.Borders = pbDouble;
    p.BorderStyle = ui::psDot;
    p.PageNr = ppBottomRight;
    p.FitToPage = fpShrink;
    p.Orientation = poLandscape;
    p.TitleText = "Harvest";
    // The lines share one INI value, in which a line is ended by a backslash and an n as two
    // characters, not by a real line break.
    p.SetTitleLines({"first", "second"});
    p.HeaderFont().SetStyle(ui::fsBold);
    p.HeaderFont().SetName("Courier");
    a.SavePrintSettings(Name(), "Print");

    ZOzeVuzuroVize b(nullptr);
    b.LoadPrintSettings(Name(), "Print");
    const TPrintSettings& q = b.PrintSettings();
    EXPECT_EQ(q.ColumnSpacing, 7);
    EXPECT_FALSE(q.Centered);
    EXPECT_EQ(q.Borders, pbDouble);
    EXPECT_EQ(q.BorderStyle, ui::psDot);
    EXPECT_EQ(q.PageNr, ppBottomRight);
    EXPECT_EQ(q.FitToPage, fpShrink);
    EXPECT_EQ(q.Orientation, poLandscape);
    EXPECT_EQ(q.TitleText, "Harvest");
    EXPECT_EQ(q.TitleLines(), QStringList({"first", "second"}));
    EXPECT_EQ(q.HeaderFont().Style(), ui::fsBold);
    EXPECT_EQ(q.HeaderFont().Name(), "Courier");

    if (!HavePython()) GTEST_SKIP() << "python3 is missing";
    // Booleans are stored as letters, N here, and the orientation as its ordinal, 1 for landscape.
    EXPECT_EQ(Python("import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
                     "c.read(sys.argv[1]); s=c['Print']; print(s['columnspacing'], s['centered'], "
                     "s['titlelines'], s['headerfontname'], s['orientation'])",
                     File),
              "7 N first\\nsecond\\n Courier 1\n");
}

TEST_F(PrintSettingsFile, ValuesOutsideTheirRangesAreNotTaken) {
    {
        os::TMemIniFile ini(File);
        ini.WriteInteger(u"Print", u"Borders", 9);
        ini.WriteInteger(u"Print", u"BorderStyle", 7);
        ini.WriteInteger(u"Print", u"Date", 7);
        ini.WriteInteger(u"Print", u"FitToPage", 5);
        ini.WriteInteger(u"Print", u"Orientation", 2);
        ini.WriteString(u"Print", u"ColumnSpacing", u"wide");
        ini.WriteString(u"Print", u"Centered", u"y");
        ini.UpdateFile();
    }
    ZOzeVuzuroVize g(nullptr);
    // A reference to the grid's live settings, so the expectations below see what the load
    // changed.
    TPrintSettings& p = g.PrintSettings();
    p.Borders = pbAround;
    p.BorderStyle = ui::psDash;
    p.Date = ppTopLeft;
    p.FitToPage = fpGrow;
    p.Orientation = poLandscape;
    g.LoadPrintSettings(Name(), "Print");
    EXPECT_EQ(p.Borders, pbAround);
    EXPECT_EQ(p.BorderStyle, ui::psDash);
    // Date is the exception among the enumerations: an ordinal outside its range resets it to
    // ppNone, while the others keep the value set before the load.
    EXPECT_EQ(p.Date, ppNone);
    EXPECT_EQ(p.FitToPage, fpGrow);
    EXPECT_EQ(p.Orientation, poLandscape);
    // A text that is no number counts as absent and gives the default spacing of 20.
    EXPECT_EQ(p.ColumnSpacing, 20);
    EXPECT_FALSE(p.Centered) << "only \"Y\" is yes";
}

}  // namespace
}  // namespace grid
