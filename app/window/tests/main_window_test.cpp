// The window driven as a user drives it: real clicks on its buttons, the dialogs answered from a
// script, the real model running the bundled example.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "app/batch_session_model.h"
#include "app/file_utils.h"
#include "app/window/ispin_edit.h"
#include "app/window/main_window.h"
#include "grid/core/string_grid.h"
#include "platform/office/workbook.h"
#include "platform/os/testing/environment.h"
#include "platform/os/testing/process_io.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/ui/buttons.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/graphics.h"
#include "platform/ui/hints.h"
#include "platform/ui/label.h"
#include "platform/ui/testing/harness.h"
#include "testdata/testdata.h"

namespace {

namespace fs = std::filesystem;
using app::TFrmZeltoBatch;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The window with what a test wants to watch: every status line it showed, and a hook into the
// run's once-a-day message processing.
class TWatchedWindow : public TFrmZeltoBatch {
public:
    using TFrmZeltoBatch::TFrmZeltoBatch;
    void SetStatusLine(const std::string& text) override {
        StatusLines.push_back(text);
        TFrmZeltoBatch::SetStatusLine(text);
    }
    void ProcessMessages() override {
        ++Processed;
        if (OnProcess) OnProcess(Processed);
        TFrmZeltoBatch::ProcessMessages();
    }
    std::vector<std::string> StatusLines;
    int Processed = 0;
    std::function<void(int)> OnProcess;
};

// The sheets of a workbook, read with our own reader.
std::vector<std::string> SheetNames(const fs::path& workbook) {
    office::Application app;
    office::Workbook& book = app.GetWorkbooks().Open(workbook.string());
    std::vector<std::string> names;
    for (int i = 1; i <= book.WorksheetCount(); ++i) names.push_back(book.Worksheets(i).Name());
    book.Close();
    return names;
}

// What a label says whole: its hint when its caption is cut short.
QString Whole(ui::TLabel* label) {
    return label->Hint().isEmpty() ? label->Caption() : label->Hint();
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ZELTO_SETTINGS_FILE", (Folder.Path() / "settings.reg").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (Folder.Path() / "data").c_str(), 1);
        ::setenv("XDG_DOCUMENTS_DIR", (Folder.Path() / "documents").c_str(), 1);
        fs::create_directories(Folder.Path() / "documents");
        fs::create_directories(Output());
        app::TMainWindowSetup setup;
        // The examples are written with day/month/year dates and '.' decimals.
        setup.Format = rtl::FormatSettings::FromLocale("C");
        setup.OutputDir = Output().string();
        Window = std::make_unique<TWatchedWindow>(nullptr, std::move(setup));
        Window->Show();
        ui::ActivateForm(Window.get());
    }
    void TearDown() override { EXPECT_EQ(0u, Dialogs.Pending()) << "scripted answers left unasked"; }

    fs::path Output() const { return Folder.Path() / "out"; }

    // A copy of the bundled example (with its climate) in a folder of the test's own.
    std::string Example(const std::string& name, const std::string& sub = "runs") {
        const fs::path examples = fs::path(ZELTO_SOURCE_DIR) / "examples";
        const fs::path dir = Folder.Path() / sub;
        fs::create_directories(dir);
        fs::copy_file(examples / "ruakura.silo.txt", dir / "ruakura.silo.txt",
                      fs::copy_options::skip_existing);
        WriteFile(dir / name, ReadFile(examples / "dairy_farm.ztsx"));
        return (dir / name).string();
    }
    std::string Variant(const std::string& name, const std::string& from, const std::string& to) {
        const std::string path = Example(name);
        WriteFile(path, Replace(ReadFile(path), from, to));
        return path;
    }

    void Click(ui::TControl* c) {
        uitest::MouseDown(c, 4, 4);
        uitest::MouseUp(c, 4, 4);
    }
    // Loads the files through the dialog; `messages` boxes are expected on the way.
    void Load(const std::vector<std::string>& files, int messages = 0) {
        QStringList list;
        for (const std::string& f : files) list << QString::fromStdString(f);
        Dialogs.ExpectOpenFiles(list);
        for (int k = 0; k < messages; ++k) Dialogs.ExpectMessage();
        Click(Window->Btn_Load);
    }
    std::string Cell(int col, int row) { return Window->GetCellEx(col, row); }
    std::vector<std::string> Column(int col) {
        std::vector<std::string> texts;
        for (int r = 1; r < Window->RowCount(); ++r) texts.push_back(Cell(col, r));
        return texts;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const ui::TDialogRequest& r : Dialogs.Requests())
            if (r.kind == ui::TDialogRequest::Message) texts.push_back(r.text.toStdString());
        return texts;
    }
    // What a name column shows of a path: the whole when it fits, else the longest end from a
    // separator on that fits after "...".
    std::string Shown(const std::string& path, int col) {
        const std::string shown = app::ShortenToMyDocuments(path);
        const int room = Window->TextRoom(col);
        if (Window->TextWidth(shown) <= room) return shown;
        for (std::size_t at = shown.find('/', 1); at != std::string::npos; at = shown.find('/', at + 1))
            if (Window->TextWidth("..." + shown.substr(at)) <= room || at == shown.rfind('/'))
                return "..." + shown.substr(at);
        return shown;
    }
    std::string OutputCellFor(const std::string& workbook) { return Shown(workbook, 2); }
    void ChooseRow(int row) {
        const ui::TRect r = Window->ZVG_SimInfo->CellRect(1, row);
        uitest::MouseDown(Window->ZVG_SimInfo, r.Left + 4, r.Top + 4);
        uitest::MouseUp(Window->ZVG_SimInfo, r.Left + 4, r.Top + 4);
    }

    os::testing::TTempFolder Folder{"window"};
    os::testing::TSavedEnvironment Environment{"ZELTO_SETTINGS_FILE", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"};
    ui::TScriptedDialogs Dialogs;
    ui::TDialogsScope DialogsScope{Dialogs};
    std::unique_ptr<TWatchedWindow> Window;
};

TEST_F(MainWindowTest, CreationShowsTheEmptyListWithItsHeadings) {
    TFrmZeltoBatch& w = *Window;
    EXPECT_EQ(974, w.ClientWidth());
    EXPECT_EQ(698, w.ClientRect().Height());
    EXPECT_TRUE(w.Caption().startsWith(QStringLiteral("Harvello Batch (")));
    EXPECT_TRUE(w.Caption().endsWith(QStringLiteral(").  Model version:  5.8.2")));
    EXPECT_EQ(QStringLiteral("Compiled with model version 5.8.2"), w.Lbl_Main_2->Caption());
    for (ui::TLabel* l : {w.Lbl_Main_1, w.Lbl_Main_2}) {
        EXPECT_GT(l->Width(), 100);
        EXPECT_EQ((974 - l->Width()) / 2, l->Left());
    }
    EXPECT_EQ(std::vector<std::string>({"", "File name", "Output file", "Model", "Status"}),
              std::vector<std::string>({Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(3, 0), Cell(4, 0)}));
    EXPECT_EQ(2, w.RowCount());
    EXPECT_EQ("1", Cell(0, 1));
    EXPECT_EQ(QString(), w.Lbl_Status->Caption());
    EXPECT_EQ(QString::fromStdString(Output().string() + "/"), Whole(w.Lbl_OutputFolder));

    // The five widths: the number column fits "00000", model and status a tenth more than 9 and 14
    // M, the two name columns share what is left of the list's width with its vertical scroll bar.
    const int cw = w.ListWidth();
    const int bar = w.ZVG_SimInfo->WindowScrollBars().BarWidth();
    EXPECT_GT(bar, 0);
    EXPECT_EQ(w.ZVG_SimInfo->Width() - bar - w.ZVG_SimInfo->BorderWidth() * 2, cw);
    const int w0 = w.TextWidth("00000");
    const int w3 = static_cast<int>(1.1 * w.TextWidth("MMMMMMMMM"));
    const int w4 = static_cast<int>(1.1 * w.TextWidth("MMMMMMMMMMMMMM"));
    const int w1 = (cw - (w0 + 2)) / 2 - (w3 + w4) / 2 - 2;
    EXPECT_GT(w0, 20);
    EXPECT_EQ(std::vector<int>({w0, w1, w1, w3, w4}),
              std::vector<int>({w.ColWidth(0), w.ColWidth(1), w.ColWidth(2), w.ColWidth(3), w.ColWidth(4)}));
    EXPECT_EQ(1, w.ZVG_SimInfo->FixedRows());
    EXPECT_EQ(1, w.ZVG_SimInfo->FixedCols());
    EXPECT_EQ(5, w.ZVG_SimInfo->ColCount());
}

// The heading's notes, each on one line in its own place. The last says what a run does to a file
// already in a workbook's place: it replaces only its own workbook as it wrote it and keeps any
// other (RunRefusesAWorkbookThatWouldReplaceAFileNotOfItsKind shows the window keeping one); it is no
// wider than the note above it, so it never sets the window's smallest width.
TEST_F(MainWindowTest, TheHeadingNotesSayWhatTheProgramDoes) {
    TFrmZeltoBatch& w = *Window;
    EXPECT_EQ("\u2022 Single or multiple files can be loaded", w.Label104->Caption().toStdString());
    EXPECT_EQ(
        "\u2022 The Excel output file is saved either in the same folder as the simulation file or in the "
        "specified folder, depending on your selection",
        w.Label1->Caption().toStdString());
    EXPECT_EQ(
        "\u2022 A workbook of the same name is replaced only if this program wrote it and it was not changed "
        "since; any other file is kept",
        w.Label2->Caption().toStdString());
    ui::TMeasuringCanvas measure;
    measure.Font.Assign(w.Label2->Font());
    EXPECT_LE(measure.TextWidth(w.Label2->Caption()), w.Label2->Width()) << "cut";
    EXPECT_LE(w.Label2->Width(), w.Label1->Width());
    for (ui::TLabel* l : {w.Label104, w.Label1, w.Label2}) EXPECT_EQ(w.Label104->Height(), l->Height());
    EXPECT_LE(w.Label104->Top() + w.Label104->Height(), w.Label1->Top());
    EXPECT_LE(w.Label1->Top() + w.Label1->Height(), w.Label2->Top());
    EXPECT_LE(w.Label2->Top() + w.Label2->Height(), w.Btn_Load->Top());
}

// A settings file that does not read is told on the status line of the shown window, and the
// window starts on the defaults.
TEST_F(MainWindowTest, AnUnreadableSettingsFileIsToldOnTheStatusLine) {
    const fs::path settings = Folder.Path() / "settings.reg";
    WriteFile(settings, "ZeltoSettings 1\n[\\Software\n");
    app::TMainWindowSetup setup;
    setup.OutputDir = Output().string();
    TFrmZeltoBatch w(nullptr, std::move(setup));
    w.Show();
    ui::ProcessMessages();
    const QString whole = w.Lbl_Status->Hint().isEmpty() ? w.Lbl_Status->Caption() : w.Lbl_Status->Hint();
    EXPECT_EQ(QString::fromStdString("Settings file " + settings.string() +
                                     " not read (line 2: not a key): the defaults are used and the file is "
                                     "left as it is"),
              whole);
    EXPECT_TRUE(w.Lbl_Status->Caption().startsWith(QStringLiteral("Settings file ")))
        << w.Lbl_Status->Caption().toStdString();
    EXPECT_EQ("ZeltoSettings 1\n[\\Software\n", ReadFile(settings));
    // The window's own store (read at SetUp, before the damage) was read whole.
    EXPECT_EQ(QString(), Window->Lbl_Status->Caption());
}

TEST_F(MainWindowTest, LoadingShowsEachFileWithItsModelAndLoadError) {
    const std::string a = Example("a.ztsx");
    const std::string b = Variant("b.ztsx", "<QXsim>", "<NotASimulation>");
    const std::string c = Example("c.ztsx");
    WriteFile(b, Replace(ReadFile(b), "</QXsim>", "</NotASimulation>"));
    Load({a, b, c});

    ASSERT_EQ(1u, Dialogs.Requests().size());
    const ui::TOpenDialogOptions& asked = Dialogs.Requests()[0].open;
    EXPECT_EQ(QStringLiteral("Zelto|*.hvsx; *.krtx; *.ztsx"), asked.Filter);
    EXPECT_TRUE(asked.MultiSelect);
    EXPECT_EQ(std::vector<std::string>({"1", "2", "3"}), Column(0));
    EXPECT_EQ(std::vector<std::string>({"Harvello", "Error", "Harvello"}), Column(3));
    EXPECT_EQ(std::vector<std::string>({"", "File error: 3", ""}), Column(4));
    EXPECT_EQ(QString(), Window->Lbl_Status->Caption());
    EXPECT_EQ(std::vector<std::string>({"Loading simulations", ""}), Window->StatusLines);
    EXPECT_EQ(std::vector<std::string>({OutputCellFor((Output() / "a.xlsx").string()),
                                        OutputCellFor((Output() / "b.xlsx").string()),
                                        OutputCellFor((Output() / "c.xlsx").string())}),
              Column(2));

    // A file of the pasture-only edition: one box, then its row.
    const std::string k = Variant("k.ztsx", "Program=\"Harvello\"", "Program=\"KRT 4\"");
    Load({k}, 1);
    EXPECT_EQ(std::vector<std::string>({"KRT Pasture Model no longer supported"}), Messages());
    EXPECT_EQ("KRT", Cell(3, 4));
    EXPECT_EQ("File error: 99", Cell(4, 4));

    // A path too wide for its column shows shortened.
    const std::string deep =
        Example("a_simulation_file_with_a_rather_long_name.ztsx",
                "runs/a/folder/nested/deep/below/the/test/folder/so/that/its/path/is/wider/than/the/column");
    Load({deep});
    EXPECT_GT(Window->TextWidth(deep), Window->ColWidth(1));
    // As much of its end as fits: one folder more would not.
    const std::string shown = Cell(1, 5);
    ASSERT_EQ("...", shown.substr(0, 3)) << shown;
    EXPECT_EQ(deep.substr(deep.size() - (shown.size() - 3)), shown.substr(3));
    EXPECT_LE(Window->TextWidth(shown), Window->TextRoom(1));
    const std::size_t before = deep.rfind('/', deep.size() - (shown.size() - 3) - 1);
    EXPECT_GT(Window->TextWidth("..." + deep.substr(before)), Window->TextRoom(1));
    // A file below the documents folder is shown from there, whole when it fits.
    Load({Example("m.ztsx", "documents")});
    EXPECT_EQ("My Documents/m.ztsx", Cell(1, 6));

    // A cancelled dialog adds nothing.
    Dialogs.ExpectOpenFiles({});
    Click(Window->Btn_Load);
    EXPECT_EQ(7, Window->RowCount());
}

TEST_F(MainWindowTest, RemoveAndClearKeepTheListNumbered) {
    const std::string a = Example("a.ztsx"), b = Example("b.ztsx"), c = Example("c.ztsx");
    Load({a, b, c});
    EXPECT_EQ(3, Window->ISE_Remove->MaxValue());

    Window->ISE_Remove->SetValue(2);
    Click(Window->Btn_remove);
    EXPECT_EQ(std::vector<std::string>({"1", "2"}), Column(0));
    EXPECT_EQ(std::vector<std::string>({a, c}), Window->Session().SimFileNames());
    EXPECT_EQ(std::vector<std::string>({Shown(a, 1), Shown(c, 1)}), Column(1));
    EXPECT_EQ(std::vector<std::string>({OutputCellFor((Output() / "a.xlsx").string()),
                                        OutputCellFor((Output() / "c.xlsx").string())}),
              Column(2));

    // The box keeps its maximum from the last Load: a number past the list is refused.
    Window->ISE_Remove->SetValue(3);
    Dialogs.ExpectMessage();
    Click(Window->Btn_remove);
    EXPECT_EQ(std::vector<std::string>({"Remove what??"}), Messages());
    EXPECT_EQ(3, Window->RowCount());

    Click(Window->Btn_Clear);
    EXPECT_EQ(2, Window->RowCount());
    EXPECT_EQ(std::vector<std::string>({"1", "", "", "", ""}),
              std::vector<std::string>({Cell(0, 1), Cell(1, 1), Cell(2, 1), Cell(3, 1), Cell(4, 1)}));
    Dialogs.ExpectMessage();
    Click(Window->Btn_Clear);
    EXPECT_EQ("Looks pretty clear already...", Messages().back());

    // Removing the only file leaves one empty row numbered 1.
    Load({b});
    Window->ISE_Remove->SetValue(1);
    Click(Window->Btn_remove);
    EXPECT_EQ(2, Window->RowCount());
    EXPECT_EQ(std::vector<std::string>({"1", "", "", "", ""}),
              std::vector<std::string>({Cell(0, 1), Cell(1, 1), Cell(2, 1), Cell(3, 1), Cell(4, 1)}));
    EXPECT_EQ(0, Window->Session().FileCount());
}

// An emptied "Simulation number:" names no file: Remove says so and removes nothing; a pasted
// word never gets into the box.
TEST_F(MainWindowTest, RemoveWithoutANumberSaysSoAndRemovesNothing) {
    const std::string a = Example("a.ztsx"), b = Example("b.ztsx"), c = Example("c.ztsx");
    Load({a, b, c});
    app::TISpinEdit* box = Window->ISE_Remove;
    box->SetValue(3);
    box->SetFocus();
    box->SelectAll();
    ui::Clipboard().SetAsText("three");
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(QStringLiteral("3"), box->Text());
    box->SelectAll();
    uitest::PressKey(Qt::Key_Delete, Qt::NoModifier, QString());
    ASSERT_EQ(QString(), box->Text());
    Dialogs.ExpectMessage();
    Click(Window->Btn_remove);
    EXPECT_EQ(
        std::vector<std::string>({"Remove what?? \"Simulation number:\" holds no number; type the number "
                                  "of the file to remove, 1 to 3."}),
        Messages());
    EXPECT_EQ(std::vector<std::string>({a, b, c}), Window->Session().SimFileNames());
    // A number typed in its place removes that file.
    box->SetFocus();
    uitest::PressKey(Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    Click(Window->Btn_remove);
    EXPECT_EQ(std::vector<std::string>({a, c}), Window->Session().SimFileNames());
}

// Pressing Remove takes the focus from "Simulation number:", which then shows a number beyond
// its limits clamped ("0" as 1, "9" as 3); Remove still takes the number typed, and one that
// names no loaded file removes nothing.
TEST_F(MainWindowTest, RemoveTakesTheNumberAsTyped) {
    const std::string a = Example("a.ztsx"), b = Example("b.ztsx"), c = Example("c.ztsx");
    struct Case {
        const char* typed;
        std::vector<std::string> left;  // the files left; all three: refused
    };
    const Case cases[] = {
        {"0", {a, b, c}}, {"9", {a, b, c}}, {"4", {a, b, c}}, {"-1", {a, b, c}},
        {"1", {b, c}},    {"3", {a, b}},    {"+2", {a, c}},
    };
    app::TISpinEdit* box = Window->ISE_Remove;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        if (Window->Session().FileCount() > 0) Click(Window->Btn_Clear);
        Load({a, b, c});
        box->SetFocus();
        box->SelectAll();
        for (const char ch : std::string(k.typed)) {
            const int key = ch == '-' ? Qt::Key_Minus : ch == '+' ? Qt::Key_Plus : Qt::Key_0 + (ch - '0');
            uitest::PressKey(key, Qt::NoModifier, QString(QChar(ch)));
        }
        const bool refused = k.left.size() == 3;
        const std::size_t asked = Messages().size();
        if (refused) Dialogs.ExpectMessage();
        Click(Window->Btn_remove);
        EXPECT_EQ(k.left, Window->Session().SimFileNames());
        if (refused) {
            ASSERT_EQ(asked + 1, Messages().size());
            EXPECT_EQ("Remove what??", Messages().back());
            // The box shows what Remove was refused for, and refuses it again.
            EXPECT_EQ(QString(k.typed), box->Text());
            Dialogs.ExpectMessage();
            Click(Window->Btn_remove);
            EXPECT_EQ(k.left, Window->Session().SimFileNames());
        }
    }

    // A number clamped on leaving the box, then a Load that takes the limit past it: Remove takes
    // the number the box shows, not the one typed before the list grew.
    Click(Window->Btn_Clear);
    Load({a, b, c});
    box->SetFocus();
    box->SelectAll();
    uitest::PressKey(Qt::Key_5, Qt::NoModifier, "5");
    Window->Btn_Run->SetFocus();
    EXPECT_EQ("3", box->Text());
    const std::string d = Example("d.ztsx"), e = Example("e.ztsx");
    Load({d, e});
    Click(Window->Btn_remove);
    EXPECT_EQ(std::vector<std::string>({a, b, d, e}), Window->Session().SimFileNames());
}

// Each file is read with its climate, a noticeable while: the status line counts the files, and
// between them (and inside a file's read that takes a while) the window repaints and answers, with
// the buttons that change the list off.
TEST_F(MainWindowTest, LoadCountsTheFilesAndAnswersBetweenThem) {
    const std::string a = Example("a.ztsx"), b = Example("b.ztsx"), c = Example("c.ztsx");
    // At each first answer under a new status line: the line and the files listed so far.
    std::vector<std::pair<std::string, int>> seen;
    std::vector<bool> enabled;
    Window->OnProcess = [&](int) {
        const std::string status = Window->Lbl_Status->Caption().toStdString();
        if (!seen.empty() && seen.back().first == status) return;
        seen.emplace_back(status, Window->Session().FileCount());
        if (seen.size() != 2) return;
        enabled = {Window->Btn_Load->Enabled(),         Window->Btn_remove->Enabled(),
                   Window->ISE_Remove->Enabled(),       Window->Btn_Clear->Enabled(),
                   Window->Btn_OutputFolder->Enabled(), Window->ChB_SaveToSimFileDir->Enabled(),
                   Window->Btn_Run->Enabled(),          Window->Btn_Cancel->Enabled()};
        // What reaches the handlers meanwhile does nothing (no message is scripted).
        Window->Btn_ClearClick();
        Window->Btn_removeClick();
        Window->Btn_RunClick();
    };
    Load({a, b, c});
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                  {"Loading 1 of 3 ...", 0}, {"Loading 2 of 3 ...", 1}, {"Loading 3 of 3 ...", 2}}),
              seen);
    EXPECT_EQ(std::vector<bool>({false, false, false, false, false, false, false, true}), enabled);
    EXPECT_EQ(std::vector<std::string>({a, b, c}), Window->Session().SimFileNames());
    EXPECT_EQ(QString(), Window->Lbl_Status->Caption());
    EXPECT_TRUE(Window->Btn_Load->Enabled());
    EXPECT_TRUE(Window->ISE_Remove->Enabled());
    EXPECT_TRUE(fs::is_empty(Output()));

    // Closed while the files are read: the window goes at once, the reading stops, the file about
    // to be read is not, and the window closes once the load has returned. The box a load gives
    // for a file of the pasture-only edition read before the close is not shown: it would stand
    // alone where the window was.
    int closed = 0;
    bool hiddenAtOnce = false;
    Window->OnClosed = [&] { ++closed; };
    Window->OnProcess = [&](int) {
        if (closed == 0 && Window->Showing() &&
            Window->Lbl_Status->Caption() == QStringLiteral("Loading 2 of 3 ...")) {
            Window->Close();
            hiddenAtOnce = !Window->Showing() && closed == 0;
        }
    };
    const std::string pastureOnly = Variant("d.ztsx", "Program=\"Harvello\"", "Program=\"KRT 4\"");
    Load({pastureOnly, Example("e.ztsx"), Example("f.ztsx")});
    EXPECT_TRUE(hiddenAtOnce) << "the window stayed shown until the load had ended";
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(Window->Showing());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(6, Window->Session().FileCount());
    EXPECT_EQ(std::vector<std::string>({"Harvello", "Harvello", "Harvello", "KRT", "", ""}), Column(3));
    EXPECT_EQ(std::vector<std::string>({"", "", "", "File error: 99", "", ""}), Column(4));
}

// Cancel while the files are read stops the reading where it is: the files read before keep their
// model, the file about to be read and those after it are listed unread, with neither a model nor
// a status, and none is told as a file error. The status line says "Cancelled". The cancel ends
// with that load: the next Run and the next Load read every file.
TEST_F(MainWindowTest, CancelWhileLoadingLeavesTheRestUnreadAndEndsWithTheLoad) {
    const std::string a = Example("a.ztsx"), b = Example("b.ztsx"), c = Example("c.ztsx"),
                      d = Example("d.ztsx");
    std::vector<std::string> seen;
    Window->OnProcess = [&](int) {
        const std::string status = Window->Lbl_Status->Caption().toStdString();
        if (status.rfind("Loading ", 0) != 0 || (!seen.empty() && seen.back() == status)) return;
        seen.push_back(status);
        if (status == "Loading 2 of 4 ...") Click(Window->Btn_Cancel);
    };
    Load({a, b, c, d});
    EXPECT_EQ(std::vector<std::string>({"Loading 1 of 4 ...", "Loading 2 of 4 ..."}), seen);
    EXPECT_EQ(std::vector<std::string>({a, b, c, d}), Window->Session().SimFileNames());
    EXPECT_EQ(std::vector<std::string>({"1", "2", "3", "4"}), Column(0));
    EXPECT_EQ(std::vector<std::string>({"Harvello", "", "", ""}), Column(3));
    EXPECT_EQ(std::vector<std::string>(4, ""), Column(4));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ("", Window->Session().Note(i)) << "file " << i;
    EXPECT_EQ(QStringLiteral("Cancelled"), Window->Lbl_Status->Caption());
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Window->Btn_Load->Enabled());
    EXPECT_TRUE(Window->Btn_Run->Enabled());

    // Run reads each file again, one left unread too, and runs it: b alone is kept.
    Window->OnProcess = nullptr;
    Window->ISE_Remove->SetText(QStringLiteral("1"));
    Window->Btn_removeClick();
    Window->ISE_Remove->SetText(QStringLiteral("2"));
    Window->Btn_removeClick();
    Window->ISE_Remove->SetText(QStringLiteral("2"));
    Window->Btn_removeClick();
    ASSERT_EQ(std::vector<std::string>({b}), Window->Session().SimFileNames());
    Click(Window->Btn_Run);
    EXPECT_EQ(std::vector<std::string>({"Done"}), Column(4));
    EXPECT_EQ(QString(), Window->Lbl_Status->Caption());

    // The next Load reads every file it is given (Run leaves the Model column as Load wrote it).
    Load({c, d});
    EXPECT_EQ(std::vector<std::string>({"", "Harvello", "Harvello"}), Column(3));
    EXPECT_EQ(QString(), Window->Lbl_Status->Caption());
}

// A large file's read is no stretch the window cannot answer in: Cancel clicked, or a close asked
// for, while the second file (120 MB of elements before its farm, seconds to parse) is read is taken
// in inside that read. That file and the one after it are listed unread, with neither a model nor a
// status, none as a file error; the file read before keeps its model; the status line says
// "Cancelled" (a closed window then closes). The click is posted from another thread once the
// program has read 8 MB past the start of the large file's read, and reaches the window only
// through its event queue, as a user's does. The bound is on the processor time the window's
// thread spends after the click was posted, which a loaded machine does not stretch.
TEST_F(MainWindowTest, CancelOrCloseInsideALargeFilesReadIsTakenInThereAndEndsTheLoadSoon) {
    const std::string a = Example("a.ztsx"), large = Example("large.ztsx");
    {
        const std::string pad = "<Pad a=\"" + std::string(88, 'x') + "\"/>\n";
        std::string padding;
        padding.reserve(pad.size() * 1200000);
        for (int i = 0; i < 1200000; ++i) padding += pad;
        WriteFile(large, Replace(ReadFile(large), "<QXsim>", padding + "<QXsim>"));
    }
    ASSERT_GE(os::testing::ProcessReadBytes(::getpid()), 0) << "no count of the bytes read in /proc";
    clockid_t window{};
    ASSERT_EQ(0, pthread_getcpuclockid(pthread_self(), &window));
    int closed = 0;
    Window->OnClosed = [&] { ++closed; };
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // The close last: the window is gone after it.
    const Case cases[] = {{"Cancel", [&] { Click(Window->Btn_Cancel); }},
                          {"close", [&] { Window->Close(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (Window->Session().FileCount() > 0) Click(Window->Btn_Clear);
        const std::string after = Example(std::string("after_") + c.what + ".ztsx");
        // Measured from the start of the large file's read: the first file is read whole.
        std::atomic<long long> readFrom{-1};
        Window->OnProcess = [&](int) {
            if (readFrom.load() < 0 && Window->Lbl_Status->Caption() == QStringLiteral("Loading 2 of 3 ..."))
                readFrom.store(os::testing::ProcessReadBytes(::getpid()));
        };
        std::atomic<bool> loaded{false};
        bool acted = false;
        double clicked = -1;
        std::thread user([&] {
            while (!loaded.load() && (readFrom.load() < 0 || os::testing::ProcessReadBytes(::getpid()) <
                                                                 readFrom.load() + (8ll << 20)))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            clicked = os::testing::ThreadCpuSeconds(window);
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    acted = true;
                    c.act();
                },
                Qt::QueuedConnection);
        });
        Load({a, large, after});
        const double finished = os::testing::ThreadCpuSeconds(window);
        loaded.store(true);
        user.join();
        Window->OnProcess = nullptr;
        ASSERT_TRUE(acted) << "the click was not handled during the load";
        std::printf("%s: %.3f s of processor time after it\n", c.what, finished - clicked);
        EXPECT_LT(finished - clicked, 1.0);
        EXPECT_EQ(std::vector<std::string>({a, large, after}), Window->Session().SimFileNames());
        EXPECT_EQ(std::vector<std::string>({"Harvello", "", ""}), Column(3));
        EXPECT_EQ(std::vector<std::string>(3, ""), Column(4));
        for (int i = 2; i <= 3; ++i) EXPECT_EQ("", Window->Session().Note(i)) << "file " << i;
        EXPECT_EQ(QStringLiteral("Cancelled"), Window->Lbl_Status->Caption());
        EXPECT_TRUE(Messages().empty());
    }
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(Window->Showing());
}

// A path is shown whole only where the cell paints it whole: around the width a cell paints its
// text in, a name never ends cut at the cell's edge ("...") but loses its start instead.
TEST_F(MainWindowTest, ANameIsShownWholeOnlyWhereTheCellPaintsItWhole) {
    grid::ZOzeVuzuroVize& list = *Window->ZVG_SimInfo;
    // The text a cell paints and the width it paints it in.
    const auto painted = [&](int col, int row) {
        ui::TRecordingCanvas canvas(1200, 100);
        QStringList log;
        canvas.SetLog(&log);
        list.PaintCell(canvas, col, row, list.CellRect(col, row), 0);
        // The first text drawn is the cell's (a measurement may follow).
        for (const QString& l : log) {
            if (!l.startsWith(QStringLiteral("DrawText "))) continue;
            const QStringList r = l.section(u' ', 1, 1).split(u',');
            return std::pair<std::string, int>{l.section(u' ', 3).toStdString(), r[2].toInt() - r[0].toInt()};
        }
        return std::pair<std::string, int>{"", 0};
    };
    // In the documents folder, which a name shows from: "My Documents/...".
    const std::string probe = Example("probe.ztsx", "documents");
    Load({probe});
    const int room = painted(1, 1).second;
    ASSERT_GT(room, 100);

    // Paths from a pixel or three narrower than that width to a pixel or three wider.
    std::map<int, std::string> byWidth;
    for (int wide = 0; wide < 60; ++wide)
        for (int mid = 0; mid < 3; ++mid)
            for (int narrow = 0; narrow < 8; ++narrow) {
                const std::string name = "sheep_bad_climate" + std::string(wide, 'm') +
                                         std::string(mid, 'a') + std::string(narrow, 'i') + ".ztsx";
                const std::string path = (fs::path(probe).parent_path() / name).string();
                byWidth.emplace(Window->TextWidth(app::ShortenToMyDocuments(path)), path);
            }
    std::vector<std::string> paths;
    for (int excess = -3; excess <= 3; ++excess) {
        ASSERT_TRUE(byWidth.count(room + excess)) << "no path " << excess << " pixels wider than the cell";
        paths.push_back(byWidth[room + excess]);
        WriteFile(paths.back(), ReadFile(probe));
    }
    Click(Window->Btn_Clear);
    Load(paths);
    for (int row = 1; row <= static_cast<int>(paths.size()); ++row) {
        const std::string shown = app::ShortenToMyDocuments(paths[static_cast<std::size_t>(row - 1)]);
        const auto [text, width] = painted(1, row);
        SCOPED_TRACE(std::to_string(Window->TextWidth(shown) - width) +
                     " pixels wider than the cell: " + text);
        EXPECT_EQ(room, width);
        EXPECT_LE(Window->TextWidth(text), width);
        if (Window->TextWidth(shown) <= width) {
            EXPECT_EQ(shown, text);
        } else {
            EXPECT_EQ("..." + shown.substr(shown.rfind('/')), text);
        }
    }
}

// The columns are sized in the list's own font from the start: its first paint and a resize
// there and back leave them as they were.
TEST_F(MainWindowTest, TheColumnsKeepTheirWidthsWhenTheListFirstPaints) {
    app::TMainWindowSetup setup;
    setup.Format = rtl::FormatSettings::FromLocale("C");
    setup.OutputDir = Output().string();
    TFrmZeltoBatch w(nullptr, std::move(setup));
    const auto widths = [&] {
        std::vector<int> all;
        for (int col = 0; col < 5; ++col) all.push_back(w.ColWidth(col));
        return all;
    };
    const std::vector<int> created = widths();
    ui::TMeasuringCanvas listFont;
    listFont.Font.Assign(w.ZVG_SimInfo->Font());
    EXPECT_EQ(listFont.TextWidth(QStringLiteral("00000")), created[0]);
    w.Show();
    w.ZVG_SimInfo->Repaint();
    ui::ProcessMessages();
    w.SetBounds(w.Left(), w.Top(), w.Width() + 40, w.Height());
    w.SetBounds(w.Left(), w.Top(), w.Width() - 40, w.Height());
    EXPECT_EQ(created, widths());
}

TEST_F(MainWindowTest, SameFolderBoxAndOutputFolderRewriteTheOutputColumn) {
    const std::string a = Example("a.ztsx", "one"), b = Example("b.ztsx", "two");
    Load({a, b});
    Click(Window->ChB_SaveToSimFileDir);
    EXPECT_TRUE(Window->ChB_SaveToSimFileDir->Checked());
    EXPECT_FALSE(Window->Lbl_OutputFolder->Enabled());
    EXPECT_EQ(std::vector<std::string>({OutputCellFor((Folder.Path() / "one" / "a.xlsx").string()),
                                        OutputCellFor((Folder.Path() / "two" / "b.xlsx").string())}),
              Column(2));
    Click(Window->ChB_SaveToSimFileDir);
    EXPECT_TRUE(Window->Lbl_OutputFolder->Enabled());
    EXPECT_EQ(std::vector<std::string>({OutputCellFor((Output() / "a.xlsx").string()),
                                        OutputCellFor((Output() / "b.xlsx").string())}),
              Column(2));

    // The folder picker starts at the output folder; a chosen folder becomes it.
    const fs::path other = Folder.Path() / "elsewhere";
    fs::create_directories(other);
    Dialogs.ExpectPickFolder(QString::fromStdString(other.string()));
    Click(Window->Btn_OutputFolder);
    EXPECT_EQ(QString::fromStdString(Output().string()), Dialogs.Requests().back().initialDir);
    EXPECT_EQ(QString::fromStdString(other.string() + "/"), Whole(Window->Lbl_OutputFolder));
    EXPECT_EQ(OutputCellFor((other / "b.xlsx").string()), Cell(2, 2));
    // Cancelled: nothing changes.
    Dialogs.ExpectPickFolder(QString());
    Click(Window->Btn_OutputFolder);
    EXPECT_EQ(QString::fromStdString(other.string() + "/"), Whole(Window->Lbl_OutputFolder));
}

TEST_F(MainWindowTest, RunWritesTheWorkbookAndTellsEachStep) {
    const std::string a = Example("a.ztsx");
    Load({a});
    Window->StatusLines.clear();
    Click(Window->Btn_Run);
    EXPECT_EQ("Done", Cell(4, 1));
    const std::string workbook = (Output() / "a.xlsx").string();
    EXPECT_EQ(std::vector<std::string>({"", "Running:  " + app::ShortenToMyDocuments(a),
                                        "Exporting to:  " + app::ShortenToMyDocuments(workbook),
                                        "Saving:  " + app::ShortenToMyDocuments(workbook), ""}),
              Window->StatusLines);
    EXPECT_TRUE(Window->Btn_Load->Enabled());
    EXPECT_TRUE(Window->Btn_Run->Enabled());

    // An outside reader opens it.
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import openpyxl,sys; wb=openpyxl.load_workbook(sys.argv[1], read_only=True); "
                        "print(','.join(wb.sheetnames))"),
         QString::fromStdString(workbook)});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString sheets = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    EXPECT_EQ(0, python.exitCode()) << python.readAllStandardError().toStdString();
    EXPECT_TRUE(sheets.startsWith(QStringLiteral("Info,"))) << sheets.toStdString();
    EXPECT_TRUE(sheets.contains(QStringLiteral("Animal 1, data"))) << sheets.toStdString();

    // With nothing to export the run is refused.
    for (ui::TCheckBox* box : {Window->ChB_exGHG, Window->ChB_exStock, Window->ChB_exPaddock,
                               Window->ChB_exSWC, Window->ChB_exSoilN})
        Click(box);
    Dialogs.ExpectMessage();
    Click(Window->Btn_Run);
    EXPECT_EQ(std::vector<std::string>({"No point in running with nothing to export!"}), Messages());
    EXPECT_EQ("Done", Cell(4, 1));
}

TEST_F(MainWindowTest, CancelOnADayEndsTheBatchAndClicksMeanwhileDoNothing) {
    const std::string a = Example("a.ztsx"), b = Example("b.ztsx");
    Load({a, b});
    std::vector<bool> enabled;
    Window->OnProcess = [&](int n) {
        if (n == 50) {
            enabled = {Window->Btn_Load->Enabled(),         Window->Btn_remove->Enabled(),
                       Window->ISE_Remove->Enabled(),       Window->Btn_Clear->Enabled(),
                       Window->Btn_OutputFolder->Enabled(), Window->ChB_SaveToSimFileDir->Enabled(),
                       Window->Btn_Run->Enabled(),          Window->Btn_Cancel->Enabled()};
            Click(Window->Btn_Load);  // no dialog may open: none is scripted
        }
        if (n == 100) Click(Window->Btn_Cancel);
    };
    Window->Processed = 0;
    Click(Window->Btn_Run);
    EXPECT_EQ(std::vector<bool>({false, false, false, false, false, false, false, true}), enabled);
    EXPECT_EQ(QStringLiteral("Cancelled"), Window->Lbl_Status->Caption());
    EXPECT_EQ(std::vector<std::string>({"", ""}), Column(4));
    EXPECT_FALSE(fs::exists(Output() / "a.xlsx"));
    EXPECT_FALSE(fs::exists(Output() / "b.xlsx"));
    // The run ended near the day of the click, and the buttons are back.
    EXPECT_LT(Window->Processed, 110);
    EXPECT_TRUE(Window->Btn_Load->Enabled());
    EXPECT_TRUE(Window->ISE_Remove->Enabled());
}

TEST_F(MainWindowTest, ClosingDuringARunCancelsItAndClosesAfterwards) {
    Load({Example("a.ztsx")});
    int closed = 0;
    bool busyWhenClosed = true;
    Window->OnClosed = [&] {
        ++closed;
        busyWhenClosed = Window->Session().Busy();
    };
    bool hiddenAtOnce = false;
    Window->OnProcess = [&](int n) {
        if (n != 30) return;
        Window->Close();
        hiddenAtOnce = !Window->Showing() && closed == 0;
    };
    Window->Processed = 0;
    Click(Window->Btn_Run);
    EXPECT_TRUE(hiddenAtOnce) << "the window stayed shown until the run had ended";
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(busyWhenClosed);
    EXPECT_EQ("", Cell(4, 1));
    EXPECT_FALSE(fs::exists(Output() / "a.xlsx"));
    EXPECT_FALSE(Window->Showing());
}

TEST_F(MainWindowTest, ChoosingARowTellsItsNote) {
    const std::string a = Example("a.ztsx");
    const std::string b = Variant("b.ztsx", "ruakura.silo.txt", "nowhere.silo.txt");
    Load({a, b});
    EXPECT_EQ("File error: 5", Cell(4, 2));
    const ui::TRect r = Window->ZVG_SimInfo->CellRect(1, 2);
    uitest::MouseDown(Window->ZVG_SimInfo, r.Left + 4, r.Top + 4);
    uitest::MouseUp(Window->ZVG_SimInfo, r.Left + 4, r.Top + 4);
    const QString shown = Window->Lbl_Status->Caption();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("File 2: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("nowhere.silo.txt"))) << shown.toStdString();
    // A row without a note takes the note away.
    const ui::TRect first = Window->ZVG_SimInfo->CellRect(1, 1);
    uitest::MouseDown(Window->ZVG_SimInfo, first.Left + 4, first.Top + 4);
    uitest::MouseUp(Window->ZVG_SimInfo, first.Left + 4, first.Top + 4);
    EXPECT_EQ(QString(), Window->Lbl_Status->Caption());
}

// What a file's management sets aside of its animal systems is its note from the moment it is
// loaded, before any run, and stays its note after the run.
TEST_F(MainWindowTest, ChoosingARowTellsTheAnimalSystemsItsManagementSetsAside) {
    const std::string crop = Example("crop.ztsx");
    WriteFile(crop, Replace(Replace(ReadFile(crop), "<ManOption>1</ManOption>", "<ManOption>3</ManOption>"),
                            "<dt_End>30/06/2010</dt_End>", "<dt_End>30/06/2006</dt_End>"));
    const std::string told =
        "File 1: animal system 1 set aside: a crop on the single paddock (QXsim/Management/ManOption is 3) "
        "runs no animals";
    Load({crop});
    ChooseRow(1);
    EXPECT_EQ(QString::fromStdString(told), Whole(Window->Lbl_Status));
    Click(Window->Btn_Run);
    EXPECT_EQ("Done", Cell(4, 1));
    ChooseRow(1);
    EXPECT_EQ(QString::fromStdString(told), Whole(Window->Lbl_Status));
    EXPECT_FALSE(Has(SheetNames(Output() / "crop.xlsx"), "Animal 1, data"));
}

// A note longer than the status line holds ends in "..." and is whole in the label's hint; the
// note of a file goes when the file is removed or the list cleared, and follows a file that moves
// up.
TEST_F(MainWindowTest, NotesAreReadableWholeAndGoWithTheirFiles) {
    const std::string a = Example("a.ztsx");
    const std::string longName = std::string(300, 'w') + ".silo.txt";
    const std::string b = Variant("b.ztsx", "ruakura.silo.txt", "nowhere.silo.txt");
    const std::string c = Variant("c.ztsx", "ruakura.silo.txt", longName);
    Load({a, b, c});
    ui::TLabel* status = Window->Lbl_Status;
    ChooseRow(3);
    EXPECT_TRUE(status->Caption().startsWith(QStringLiteral("File 3: "))) << status->Caption().toStdString();
    EXPECT_TRUE(status->Caption().endsWith(QStringLiteral("..."))) << status->Caption().toStdString();
    EXPECT_EQ(QStringLiteral("File 3: ") + QString::fromStdString(Window->Session().Note(3)), status->Hint());
    EXPECT_TRUE(status->Hint().contains(QString::fromStdString(longName)));
    // What is shown fits the label: its lines, measured as it draws them, are within its bounds.
    {
        ui::TMeasuringCanvas measure;
        measure.Font.Assign(status->Font());
        ui::TRect r{0, 0, status->Width(), 0};
        measure.DrawText(status->Caption(), r, status->DrawTextFlags() | ui::DT_CALCRECT);
        EXPECT_LE(r.Height(), status->Height());
        EXPECT_LE(status->Left() + status->Width(), Window->ClientWidth());
    }

    Window->ISE_Remove->SetValue(1);
    Click(Window->Btn_remove);
    EXPECT_TRUE(status->Caption().startsWith(QStringLiteral("File 2: "))) << status->Caption().toStdString();
    Click(Window->Btn_remove);  // file 1 (b): not the note's file
    EXPECT_TRUE(status->Caption().startsWith(QStringLiteral("File 1: "))) << status->Caption().toStdString();
    Load({b});
    ChooseRow(2);
    EXPECT_TRUE(status->Caption().startsWith(QStringLiteral("File 2: ")));
    EXPECT_TRUE(status->Hint().isEmpty()) << "a note that fits needs no hint";
    Window->ISE_Remove->SetValue(2);
    Click(Window->Btn_remove);
    EXPECT_EQ(QString(), status->Caption());
    ChooseRow(1);
    EXPECT_TRUE(status->Caption().startsWith(QStringLiteral("File 1: ")));
    Click(Window->Btn_Clear);
    EXPECT_EQ(QString(), status->Caption());
    EXPECT_EQ(QString(), status->Hint());
}

// Before a run the window checks what the command line checks, names the files and the folder or
// workbook, and runs nothing.
TEST_F(MainWindowTest, RunRefusesUnwritableFoldersAndSharedWorkbooksBeforeRunning) {
    const std::string a = Example("farm.ztsx", "one");
    const std::string b = Example("farm.ztsx", "two");
    Load({a, b});
    Dialogs.ExpectMessage();
    Window->Processed = 0;
    Click(Window->Btn_Run);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[0].find("files 1 and 2 would write the same workbook " +
                                                    (Output() / "farm.xlsx").string()))
        << Messages()[0];
    EXPECT_NE(std::string::npos, Messages()[0].find("Nothing was run")) << Messages()[0];
    EXPECT_NE(std::string::npos, Messages()[0].find("save each workbook in the same folder"))
        << Messages()[0];
    EXPECT_EQ(0, Window->Processed) << "a day was simulated";

    // Each beside its simulation file, into a folder that has gone meanwhile.
    Click(Window->ChB_SaveToSimFileDir);
    fs::rename(Folder.Path() / "two", Folder.Path() / "gone");
    Dialogs.ExpectMessage();
    Click(Window->Btn_Run);
    ASSERT_EQ(2u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[1].find("file 2 cannot write its workbook to " +
                                                    (Folder.Path() / "two").string() + ": it does not exist"))
        << Messages()[1];
    EXPECT_EQ(0, Window->Processed);
    EXPECT_FALSE(fs::exists(Folder.Path() / "one" / "farm.xlsx"));
    EXPECT_EQ(std::vector<std::string>({"", ""}), Column(4));
}

// A workbook replaces only a results workbook of the program: the window's Run refuses, as the
// command line does, a batch whose workbook would replace anything else (the user's notes under
// the workbook's name), naming the file and what it is, and leaves the file as it was.
TEST_F(MainWindowTest, RunRefusesAWorkbookThatWouldReplaceAFileNotOfItsKind) {
    const std::string farm = Example("farm.ztsx");
    const fs::path notes = Output() / "farm.xlsx";
    WriteFile(notes, "the user's notes");
    Load({farm});
    Dialogs.ExpectMessage();
    Window->Processed = 0;
    Click(Window->Btn_Run);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(
        "Nothing was run:\n\nfile 1 would write its workbook over " + notes.string() +
            ", which is not a results workbook of this program (not a workbook)\n\nMove or delete the files "
            "the workbooks would replace, or choose another output folder.",
        Messages()[0]);
    EXPECT_EQ(0, Window->Processed) << "a day was simulated";
    EXPECT_EQ("the user's notes", ReadFile(notes));
    EXPECT_EQ(std::vector<std::string>({""}), Column(4));

    // Beside the simulation file, with the notes there too: the way out offered is the output
    // folder, and renaming the simulation file, which would leave the notes beside a new workbook,
    // is not offered.
    const fs::path beside = fs::path(farm).parent_path() / "farm.xlsx";
    WriteFile(beside, "more notes");
    Click(Window->ChB_SaveToSimFileDir);
    Dialogs.ExpectMessage();
    Click(Window->Btn_Run);
    ASSERT_EQ(2u, Messages().size());
    EXPECT_EQ("Nothing was run:\n\nfile 1 would write its workbook over " + beside.string() +
                  ", which is not a results workbook of this program (not a workbook)\n\nMove or delete the "
                  "files the workbooks would replace, or save the workbooks in an output folder.",
              Messages()[1]);
    EXPECT_EQ(0, Window->Processed) << "a day was simulated";
    EXPECT_EQ("more notes", ReadFile(beside));
}

// A Run refused by its checks after a run that left its statuses (one workbook "Done" and edited by
// the user since, which the refusal names; one "Simulation error"; a file that did not load): the
// rows keep what they showed, as a Run refused for nothing to export keeps it, and the message, which
// says nothing was run, says the statuses are those of the earlier run. Nothing is simulated and the
// edited workbook stays as the user saved it. A refusal over a list that shows no run's status says
// nothing of one.
TEST_F(MainWindowTest, ARunRefusedAfterARunSaysTheStatusesShownAreFromThatRun) {
    const std::string a = Example("a.ztsx");
    const std::string b = Variant("b.ztsx", "30/06/2010", "30/06/2031");  // past the climate's end
    const std::string c = Variant("c.ztsx", "ruakura.silo.txt", "nowhere.silo.txt");
    Load({a, b, c});
    Click(Window->Btn_Run);
    ASSERT_EQ(std::vector<std::string>({"Done", "Simulation error", "File error: 5"}), Column(4));
    // The user edits the workbook and saves it.
    const fs::path workbook = Output() / "a.xlsx";
    {
        office::Application app;
        office::Workbook& book = app.GetWorkbooks().Open(workbook.string());
        book.Worksheets(1).SetCell(1, 1, office::Variant{std::string("checked by hand")});
        book.Save();
        book.Close();
    }
    const std::string edited = ReadFile(workbook);
    const std::string earlier = "\n\nThe statuses in the list are those of the earlier run.";
    Dialogs.ExpectMessage();
    Window->Processed = 0;
    Click(Window->Btn_Run);
    ASSERT_EQ(1u, Messages().size());
    const std::string text = Messages()[0];
    EXPECT_EQ(0u, text.find("Nothing was run:\n\nfile 1 would write its workbook over " + workbook.string()))
        << text;
    EXPECT_EQ(text.size() - earlier.size(), text.rfind(earlier)) << text;
    EXPECT_EQ(std::vector<std::string>({"Done", "Simulation error", "File error: 5"}), Column(4));
    EXPECT_EQ(0, Window->Processed) << "a day was simulated";
    EXPECT_EQ(edited, ReadFile(workbook));

    // The same refusal over statuses Load wrote alone.
    Click(Window->Btn_Clear);
    Load({a, c});
    ASSERT_EQ(std::vector<std::string>({"", "File error: 5"}), Column(4));
    Dialogs.ExpectMessage();
    Click(Window->Btn_Run);
    ASSERT_EQ(2u, Messages().size());
    EXPECT_EQ(std::string::npos, Messages()[1].find("earlier run")) << Messages()[1];
    EXPECT_EQ(std::vector<std::string>({"", "File error: 5"}), Column(4));
}

// The message offers only what the user has not done already: with each workbook beside its
// simulation file, not that again, and a workbook that would replace a file the batch reads
// (a simulation file named like a workbook) asks for another folder; files that would clash beside
// each other too are not offered that way out.
TEST_F(MainWindowTest, RunsRefusalOffersWhatTheUserHasNotDoneAlready) {
    const std::string ztsx = Example("farm.ztsx", "one");
    fs::copy_file(ztsx, Folder.Path() / "one" / "farm.hvsx");
    fs::copy_file(ztsx, Folder.Path() / "one" / "other.xlsx");
    Load({ztsx, (Folder.Path() / "one" / "farm.hvsx").string(),
          (Folder.Path() / "one" / "other.xlsx").string()});
    // farm.ztsx and farm.hvsx lie in one folder: beside their files they would still clash.
    Dialogs.ExpectMessage();
    Window->Processed = 0;
    Click(Window->Btn_Run);
    ASSERT_EQ(1u, Messages().size());
    EXPECT_NE(std::string::npos, Messages()[0].find("Rename such files.")) << Messages()[0];
    EXPECT_EQ(std::string::npos, Messages()[0].find("same folder as its simulation file")) << Messages()[0];

    Click(Window->ChB_SaveToSimFileDir);
    Dialogs.ExpectMessage();
    Click(Window->Btn_Run);
    ASSERT_EQ(2u, Messages().size());
    const std::string text = Messages()[1];
    EXPECT_NE(std::string::npos, text.find("Rename such files.")) << text;
    EXPECT_EQ(std::string::npos, text.find("same folder as its simulation file")) << text;
    EXPECT_NE(std::string::npos, text.find("save the workbooks in an output folder")) << text;
    EXPECT_EQ(0, Window->Processed);
}

// Run takes the export choices once: during the batch the boxes and "Export paddock no:" are off,
// a click on them changes nothing, and every file exports what Run was pressed with (unticking
// every box during a run must not leave a workbook holding only its Info sheet).
TEST_F(MainWindowTest, ExportChoicesAreTakenAtRunAndCannotChangeDuringIt) {
    Load({Example("a.ztsx"), Example("b.ztsx")});
    Window->ISE_L_pdkNo->SetValue(1);
    const std::vector<ui::TControl*> choices = {Window->ChB_exGHG, Window->ChB_exStock, Window->ChB_exPaddock,
                                                Window->ChB_exSWC, Window->ChB_exSoilN, Window->ISE_L_pdkNo};
    bool clicked = false;
    Window->OnProcess = [&](int n) {
        if (n != 20) return;
        clicked = true;
        for (ui::TControl* c : choices) {
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
            if (c != Window->ISE_L_pdkNo) Click(c);
        }
    };
    // Counted from Run: the load's answers while it read (more the slower the machine) are not
    // the run's days.
    Window->Processed = 0;
    Click(Window->Btn_Run);
    ASSERT_TRUE(clicked);
    EXPECT_EQ("Done", Cell(4, 1));
    EXPECT_EQ("Done", Cell(4, 2));
    for (ui::TControl* c : choices) EXPECT_TRUE(c->Enabled()) << c->Name().toStdString();
    for (ui::TCheckBox* box : {Window->ChB_exGHG, Window->ChB_exStock, Window->ChB_exPaddock,
                               Window->ChB_exSWC, Window->ChB_exSoilN})
        EXPECT_TRUE(box->Checked()) << box->Name().toStdString();
    for (const char* book : {"a.xlsx", "b.xlsx"}) {
        const std::vector<std::string> sheets = SheetNames(Output() / book);
        EXPECT_TRUE(Has(sheets, "Animal 1, data")) << book;
        EXPECT_TRUE(Has(sheets, "Pdk 1, data")) << book;
    }
}

// A multi-paddock farm whose "Export paddock no:" it does not have: the workbook has no profile
// sheets of that paddock and the file's note says so.
TEST_F(MainWindowTest, AMissingProfilePaddockIsToldInTheFilesNote) {
    const fs::path dir = Folder.Path() / "rotation";
    fs::create_directories(dir);
    fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
    fs::copy_file(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_rotation.ztsx", dir / "rotation.ztsx");
    Load({(dir / "rotation.ztsx").string()});
    Window->ISE_L_pdkNo->SetValue(7);
    Click(Window->Btn_Run);
    EXPECT_EQ("Done", Cell(4, 1));
    const std::string& note = Window->Session().Note(1);
    EXPECT_NE(std::string::npos, note.find("Export paddock no: 7 is not a paddock of this farm")) << note;
    EXPECT_NE(std::string::npos, note.find("1, 2, 3, 4")) << note;
    EXPECT_NE(std::string::npos, note.find("soil profile sheets were left out")) << note;
    const std::vector<std::string> sheets = SheetNames(Output() / "rotation.xlsx");
    EXPECT_TRUE(Has(sheets, "Soil water, whole farm"));
    for (const std::string& name : sheets) EXPECT_EQ(std::string::npos, name.find("pdk 7")) << name;
    // A paddock the farm has: its sheets, and no note.
    Window->ISE_L_pdkNo->SetValue(2);
    Click(Window->Btn_Run);
    EXPECT_EQ("", Window->Session().Note(1));
    EXPECT_TRUE(Has(SheetNames(Output() / "rotation.xlsx"), "Soil water, pdk 2"));
}

// The Load dialog opens in the documents folder, then in the folder loaded from last.
TEST_F(MainWindowTest, LoadDialogOpensWhereTheLastFilesCameFrom) {
    const std::string a = Example("a.ztsx", "somewhere/else");
    Load({a});
    Dialogs.ExpectOpenFiles({});
    Click(Window->Btn_Load);
    ASSERT_EQ(2u, Dialogs.Requests().size());
    EXPECT_EQ(QString::fromStdString((Folder.Path() / "documents").string()),
              Dialogs.Requests()[0].open.InitialDir);
    EXPECT_EQ(QString::fromStdString((Folder.Path() / "somewhere" / "else").string() + "/"),
              Dialogs.Requests()[1].open.InitialDir);
}

// Every control of the panel inside the window and clear of the others; the headings centred.
void ExpectEveryControlWhole(TFrmZeltoBatch& w, const char* when) {
    SCOPED_TRACE(when);
    const auto name = [](ui::TControl* c) {
        return (c->Name() + QLatin1Char(' ') + c->Caption()).toStdString();
    };
    for (int i = 0; i < w.Pnl_Top->ControlCount(); ++i) {
        ui::TControl* c = w.Pnl_Top->Controls(i);
        EXPECT_LE(c->Left() + c->Width(), w.Pnl_Top->ClientWidth()) << name(c);
        EXPECT_GE(c->Left(), 0) << name(c);
        for (int j = i + 1; j < w.Pnl_Top->ControlCount(); ++j) {
            ui::TControl* d = w.Pnl_Top->Controls(j);
            const bool apart = c->Left() + c->Width() <= d->Left() || d->Left() + d->Width() <= c->Left() ||
                               c->Top() + c->Height() <= d->Top() || d->Top() + d->Height() <= c->Top();
            EXPECT_TRUE(apart) << name(c) << " overlaps " << name(d);
        }
    }
    for (ui::TLabel* l : {w.Lbl_Main_1, w.Lbl_Main_2})
        EXPECT_EQ((w.ClientWidth() - l->Width()) / 2, l->Left());
}

// No smaller than what shows every control; the list's columns follow the width, with the
// vertical scroll bar counted, and a name never wraps to a second line. A long output folder is
// cut in its middle to its place, whole in its hint, at any size.
TEST_F(MainWindowTest, MinimumSizeAndColumnsThatFollowTheWidth) {
    TFrmZeltoBatch& w = *Window;
    // A folder outside the documents folder, far longer than the label's place.
    const fs::path deep = Folder.Path() / "a" / "rather" / "long" / "chain" / "of" / "folders" / "holding" /
                          "the" / "workbooks" / "of" / "this" / "batch" / "of" / "farm" / "simulations";
    fs::create_directories(deep);
    Dialogs.ExpectPickFolder(QString::fromStdString(deep.string()));
    Click(w.Btn_OutputFolder);
    const QString whole = QString::fromStdString(deep.string() + "/");
    ui::TLabel* folder = w.Lbl_OutputFolder;
    EXPECT_EQ(whole, folder->Hint());
    EXPECT_TRUE(folder->Caption().contains(QStringLiteral("..."))) << folder->Caption().toStdString();
    EXPECT_TRUE(folder->Caption().startsWith(QString::fromStdString(Folder.Path().string().substr(0, 5))))
        << folder->Caption().toStdString();
    EXPECT_TRUE(folder->Caption().endsWith(QStringLiteral("simulations/")))
        << folder->Caption().toStdString();
    ui::TMeasuringCanvas measure;
    measure.Font.Assign(folder->Font());
    EXPECT_LE(measure.TextWidth(folder->Caption()), folder->Width());
    EXPECT_GT(measure.TextWidth(folder->Caption()),
              folder->Width() - 2 * measure.TextWidth(QStringLiteral("W")))
        << "cut more than needed";
    ExpectEveryControlWhole(w, "at the window's first size");
    // A short one is shown whole, with no hint.
    Dialogs.ExpectPickFolder(QStringLiteral("/"));
    Click(w.Btn_OutputFolder);
    EXPECT_EQ(QStringLiteral("/"), folder->Caption());
    EXPECT_EQ(QString(), folder->Hint());
    Dialogs.ExpectPickFolder(QString::fromStdString(deep.string()));
    Click(w.Btn_OutputFolder);

    w.SetBounds(w.Left(), w.Top(), 300, 200);
    const ui::TSizeConstraints limits = w.Constraints();
    EXPECT_EQ(limits.MinWidth, w.Width());
    EXPECT_EQ(limits.MinHeight, w.Height());
    ExpectEveryControlWhole(w, "at the smallest size");
    EXPECT_GE(w.ZVG_SimInfo->ClientHeight(), 3 * 22);
    const auto fits = [&] {
        int total = 0;
        for (int c = 0; c < 5; ++c) total += w.ColWidth(c) + w.ZVG_SimInfo->GridLineWidth();
        return total <= w.ListWidth();
    };
    EXPECT_TRUE(fits());
    const int narrow = w.ColWidth(1);
    w.SetBounds(w.Left(), w.Top(), 1400, 800);
    ExpectEveryControlWhole(w, "at a larger size");
    EXPECT_EQ(whole, folder->Hint());
    EXPECT_TRUE(fits());
    EXPECT_GT(w.ColWidth(1), narrow + 200);  // each name column takes half of what the window gained
    EXPECT_FALSE(w.ZVG_SimInfo->WordWrap());
    // Enough files for the vertical bar: still no horizontal one.
    std::vector<std::string> many;
    for (int k = 0; k < 40; ++k) many.push_back(Example("f" + std::to_string(k) + ".ztsx"));
    Load(many);
    EXPECT_TRUE(w.ZVG_SimInfo->WindowScrollBars().Visible(ui::SB_VERT));
    EXPECT_FALSE(w.ZVG_SimInfo->WindowScrollBars().Visible(ui::SB_HORZ));
}

// Cancel pressed while the workbook is saved (the window handles its messages meanwhile): no
// workbook and no temporary file, the file's status empty, "Cancelled", and the batch ends.
// Closing the window during the save cancels it the same way, and ends as soon: the window goes at
// once (it is no longer shown once the close request is handled; it stayed until the save had wound
// up), and closes once the save has stopped. Both come at the same point of the same save (the
// first message the window handles while it saves), and are timed from there to the batch's end and
// to the window's close: the close ends within a second, or, on a machine so loaded that the Cancel
// took longer than half a second, within twice the Cancel's time.
TEST_F(MainWindowTest, CancelOrCloseDuringTheSaveLeavesNoWorkbookAndEndsAsSoon) {
    using Clock = std::chrono::steady_clock;
    const auto secondsSince = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    Load({Example("a.ztsx"), Example("b.ztsx")});
    int duringSave = 0;
    Clock::time_point cancelled;
    Window->OnProcess = [&](int) {
        if (Window->StatusLines.empty() || Window->StatusLines.back().rfind("Saving:  ", 0) != 0) return;
        if (++duringSave != 1) return;
        cancelled = Clock::now();
        Click(Window->Btn_Cancel);
    };
    Window->StatusLines.clear();
    Click(Window->Btn_Run);
    const double cancelSeconds = secondsSince(cancelled);
    EXPECT_GE(duringSave, 1) << "the window handled no message during the save";
    EXPECT_EQ(QStringLiteral("Cancelled"), Window->Lbl_Status->Caption());
    // While the save winds up after the Cancel, the status line says it is cancelling.
    const std::string workbook = app::ShortenToMyDocuments((Output() / "a.xlsx").string());
    const std::vector<std::string>& lines = Window->StatusLines;
    const auto saving = std::find(lines.begin(), lines.end(), "Saving:  " + workbook);
    ASSERT_LE(3, lines.end() - saving) << "no save was told";
    EXPECT_EQ(std::vector<std::string>({"Cancelling:  " + workbook, "Cancelled"}),
              std::vector<std::string>(saving + 1, saving + 3));
    EXPECT_EQ(std::vector<std::string>({"", ""}), Column(4));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Output())) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_TRUE(Window->Btn_Run->Enabled());

    int closed = 0;
    double closeSeconds = -1;
    Clock::time_point asked;
    Window->OnClosed = [&] {
        ++closed;
        closeSeconds = secondsSince(asked);
    };
    duringSave = 0;
    bool hiddenAtOnce = false;
    Window->OnProcess = [&](int) {
        if (Window->StatusLines.back().rfind("Saving:  ", 0) != 0 || ++duringSave != 1) return;
        asked = Clock::now();
        Window->Close();
        hiddenAtOnce = !Window->Showing() && closed == 0;
    };
    Click(Window->Btn_Run);
    EXPECT_GE(duringSave, 1);
    EXPECT_TRUE(hiddenAtOnce) << "the window stayed shown while the save wound up";
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(Window->Showing());
    EXPECT_TRUE(fs::is_empty(Output()));
    EXPECT_EQ(std::vector<std::string>({"", ""}), Column(4));
    std::printf("the save cancelled in %.3f s, closed on in %.3f s\n", cancelSeconds, closeSeconds);
    EXPECT_LE(closeSeconds, std::max(1.0, 2 * cancelSeconds));
}

// The real model, whose DiscardWorkbook raises once it has discarded: an error that escapes the
// batch.
class TDiscardRaisingModel final : public app::IBatchModel {
public:
    explicit TDiscardRaisingModel(const app::TZTFrmOptions& options)
        : inner_(options, rtl::FormatSettings::FromLocale("C")) {}
    app::TLoadCode LoadSimFile(const std::string& f, std::string& m) override {
        return inner_.LoadSimFile(f, m);
    }
    app::TRunOutcome RunSimulation(const std::function<bool()>& dayDone) override {
        return inner_.RunSimulation(dayDone);
    }
    bool ExportResults(const std::string& sim, const app::TExportChoices& c,
                       const app::TRunOutcome& o) override {
        return inner_.ExportResults(sim, c, o);
    }
    void SaveWorkbook(const std::string& f, const std::atomic<bool>* cancel) override {
        inner_.SaveWorkbook(f, cancel);
    }
    void DiscardWorkbook() override {
        inner_.DiscardWorkbook();
        throw std::runtime_error("the discarded workbook raised");
    }

private:
    app::TBatchModel inner_;
};

// A close during the save whose batch then ends in an error that escapes it: the error is told,
// and the window, hidden for the close, still closes, so that the program does not go on unseen.
TEST_F(MainWindowTest, AWindowClosedOnABatchThatRaisesStillCloses) {
    app::TZTFrmOptions options(0);
    options.ReadFromReg();
    app::TMainWindowSetup setup;
    setup.OutputDir = Output().string();
    setup.Model = std::make_unique<TDiscardRaisingModel>(options);
    Window = std::make_unique<TWatchedWindow>(nullptr, std::move(setup));
    Window->Show();
    ui::ActivateForm(Window.get());
    Load({Example("a.ztsx")});
    std::vector<QString> told;
    ui::SetExceptionHandler([&](const QString& message, std::exception_ptr) { told.push_back(message); });
    int closed = 0;
    Window->OnClosed = [&] { ++closed; };
    Window->OnProcess = [&](int) {
        if (closed == 0 && Window->Showing() && Window->StatusLines.back().rfind("Saving:  ", 0) == 0)
            Window->Close();
    };
    Click(Window->Btn_Run);
    ui::SetExceptionHandler(nullptr);
    EXPECT_EQ(std::vector<QString>({QStringLiteral("the discarded workbook raised")}), told);
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(Window->Showing());
    EXPECT_TRUE(fs::is_empty(Output()));
    Window.reset();  // before the options it reads
}

// The real model, whose export waits until the window has handled a message during it: an export
// on the window's own thread never sees one, and gives up after two minutes (a bound no loaded
// machine reaches) with Unanswered set.
class TExportWatchedModel final : public app::IBatchModel {
public:
    TExportWatchedModel(const app::TZTFrmOptions& options, std::atomic<bool>& answered)
        : inner_(options, rtl::FormatSettings::FromLocale("C")), answered_(answered) {}
    std::atomic<bool> Exporting{false};
    std::atomic<bool> Unanswered{false};

    app::TLoadCode LoadSimFile(const std::string& f, std::string& m) override {
        return inner_.LoadSimFile(f, m);
    }
    std::string LoadProblem() const override { return inner_.LoadProblem(); }
    std::string LoadNotice() const override { return inner_.LoadNotice(); }
    app::TRunOutcome RunSimulation(const std::function<bool()>& dayDone) override {
        return inner_.RunSimulation(dayDone);
    }
    bool ExportResults(const std::string& sim, const app::TExportChoices& c,
                       const app::TRunOutcome& o) override {
        answered_.store(false);
        Exporting.store(true);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!answered_.load() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!answered_.load()) Unanswered.store(true);
        const bool exported = inner_.ExportResults(sim, c, o);
        Exporting.store(false);
        return exported;
    }
    void SaveWorkbook(const std::string& f, const std::atomic<bool>* cancel) override {
        inner_.SaveWorkbook(f, cancel);
    }
    void DiscardWorkbook() override { inner_.DiscardWorkbook(); }
    bool SimDates(double& first, double& last) const override { return inner_.SimDates(first, last); }
    std::string ExportNote() const override { return inner_.ExportNote(); }

private:
    app::TBatchModel inner_;
    std::atomic<bool>& answered_;
};

// While the sheets are filled the window goes on handling what the user does, with "Exporting
// to:" on its status line; a Cancel then leaves the workbook unsaved and ends the batch.
TEST_F(MainWindowTest, TheWindowAnswersWhileTheSheetsAreFilled) {
    app::TZTFrmOptions options(0);
    options.ReadFromReg();
    std::atomic<bool> answered{false};
    auto model = std::make_unique<TExportWatchedModel>(options, answered);
    TExportWatchedModel& watched = *model;
    app::TMainWindowSetup setup;
    setup.OutputDir = Output().string();
    setup.Model = std::move(model);
    Window = std::make_unique<TWatchedWindow>(nullptr, std::move(setup));
    Window->Show();
    ui::ActivateForm(Window.get());
    Load({Example("a.ztsx"), Example("b.ztsx")});

    std::vector<QString> shownDuringExport;
    bool cancel = false;
    Window->OnProcess = [&](int) {
        if (!watched.Exporting.load() || answered.load()) return;
        shownDuringExport.push_back(Window->Lbl_Status->Caption());
        answered.store(true);
        if (cancel) Click(Window->Btn_Cancel);
    };
    Click(Window->Btn_Run);
    ASSERT_FALSE(watched.Unanswered.load()) << "the window handled nothing while the sheets were filled";
    const std::string a = app::ShortenToMyDocuments((Output() / "a.xlsx").string());
    const std::string b = app::ShortenToMyDocuments((Output() / "b.xlsx").string());
    EXPECT_EQ(std::vector<QString>({QString::fromStdString("Exporting to:  " + a),
                                    QString::fromStdString("Exporting to:  " + b)}),
              shownDuringExport);
    EXPECT_EQ(std::vector<std::string>({"Done", "Done"}), Column(4));

    // Cancel while the first file's sheets are filled.
    fs::remove(Output() / "a.xlsx");
    fs::remove(Output() / "b.xlsx");
    shownDuringExport.clear();
    Window->StatusLines.clear();
    cancel = true;
    Click(Window->Btn_Run);
    ASSERT_FALSE(watched.Unanswered.load()) << "the window handled nothing while the sheets were filled";
    EXPECT_EQ(1u, shownDuringExport.size());
    EXPECT_EQ(
        std::vector<std::string>({"", "Running:  " + app::ShortenToMyDocuments(Example("a.ztsx")),
                                  "Exporting to:  " + a, "Cancelling:  " + a, "Cancelled", "Cancelled"}),
        Window->StatusLines);
    EXPECT_EQ(std::vector<std::string>({"", ""}), Column(4));
    EXPECT_TRUE(fs::is_empty(Output()));
    EXPECT_TRUE(Window->Btn_Run->Enabled());
    Window.reset();  // before the options it reads
}

// A file refused for want of memory shows "Simulation error" as any refused run does; the status
// line then names it with the memory it asked, with no row chosen. A run refused for a fault of
// the farm's (dates the climate does not cover) is not counted among them, and a batch without
// such a file leaves the line empty.
TEST_F(MainWindowTest, FilesRefusedForMemoryAreNamedOnTheStatusLine) {
    app::TZTFrmOptions options(0);
    options.ReadFromReg();
    auto owned = std::make_unique<app::TBatchModel>(options, rtl::FormatSettings::FromLocale("C"));
    app::TBatchModel& model = *owned;
    app::TMainWindowSetup setup;
    setup.Format = rtl::FormatSettings::FromLocale("C");
    setup.OutputDir = Output().string();
    setup.Model = std::move(owned);
    Window = std::make_unique<TWatchedWindow>(nullptr, std::move(setup));
    Window->Show();
    ui::ActivateForm(Window.get());
    const std::string a = Example("a.ztsx");
    const std::string late = Variant("late.ztsx", "30/06/2010", "30/06/2031");
    const std::string c = Example("c.ztsx");
    Load({a, late, c});

    // A limit of the store's own stands for the memory the process may use.
    constexpr uint64_t kLimit = uint64_t{3} << 20;
    model.Storage().SetMemoryLimit(kLimit);
    Click(Window->Btn_Run);
    EXPECT_EQ(std::vector<std::string>({"Simulation error", "Simulation error", "Simulation error"}),
              Column(4));
    const auto whole = [&] {
        return Window->Lbl_Status->Hint().isEmpty() ? Window->Lbl_Status->Caption()
                                                    : Window->Lbl_Status->Hint();
    };
    const QString shown = whole();
    const std::string need = " MiB of memory for its results and their workbook, 3 MiB available";
    const std::regex told("Not enough memory: file 1 \\(a\\.ztsx\\) needs about (\\d+)" + need +
                          "; file 3 \\(c\\.ztsx\\) needs about (\\d+)" + need);
    std::smatch m;
    const std::string text = shown.toStdString();
    ASSERT_TRUE(std::regex_match(text, m, told)) << text;
    EXPECT_GT(std::stoull(m[1]), kLimit >> 20);
    EXPECT_EQ(m[1].str(), m[2].str());
    EXPECT_EQ(std::string::npos, text.find("late.ztsx")) << text;
    // The row's own note says the same.
    ChooseRow(1);
    EXPECT_TRUE(whole().startsWith(QStringLiteral("File 1: the run from "))) << whole().toStdString();
    EXPECT_TRUE(whole().endsWith(QString::fromStdString(need))) << whole().toStdString();

    model.Storage().SetMemoryLimit(0);
    Click(Window->Btn_Run);
    EXPECT_EQ(std::vector<std::string>({"Done", "Simulation error", "Done"}), Column(4));
    EXPECT_EQ(QString(), Window->Lbl_Status->Caption());
    Window.reset();  // before the options it reads
}

// The pointer resting on a name shows the whole path in the cell's hint; on the status line cut
// short, its whole text.
TEST_F(MainWindowTest, HintsTellWholeNamesAndNotes) {
    const std::string deep =
        Example("a_simulation_file_with_a_name_far_wider_than_its_column_in_the_list.ztsx",
                "runs/a/folder/nested/deep/below");
    Load({deep});
    ASSERT_NE(deep, Cell(1, 1));
    const ui::TRect r = Window->ZVG_SimInfo->CellRect(1, 1);
    uitest::MouseMove(Window->ZVG_SimInfo, r.Left + 10, r.Top + 5);
    uitest::FakeClock().Advance(ui::HintPause() + 100);
    uitest::Flush();
    ui::THintWindow* shown = ui::ShownHintWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(QString::fromStdString(deep), shown->Caption());
}

}  // namespace
