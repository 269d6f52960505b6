// Dialogs and message boxes: the scripted fake, the filter conversion, and Qt's own dialogs run
// modally on the offscreen platform, answered by keys a timer sends to the modal widget. While a
// dialog runs, the kernel's active form stays active and keeps its focus.
#include "platform/ui/dialogs.h"
#include "harness.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/window_messages.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

using namespace ui;
using uitest::TLogControl;

namespace {

// ---- the scripted dialogs --------------------------------------------------------------------------

TEST(ScriptedDialogsTest, AnswersInOrderAndRecordsEveryRequestWithItsOptions) {
    TScriptedDialogs script;
    script.ExpectOpenFiles({"/data/a.hvsx", "/data/b.ztsx"});
    script.ExpectMessage(mrYes);
    script.ExpectPickFolder("/out");
    script.ExpectOpenFiles({});   // cancelled
    script.ExpectPickFolder("");  // cancelled
    EXPECT_EQ(script.Pending(), 5u);

    TOpenDialogOptions options;
    options.Title = "Load";
    options.Filter = "Zelto|*.hvsx; *.krtx; *.ztsx";
    options.InitialDir = "/data";
    options.MultiSelect = true;
    QStringList files;
    EXPECT_TRUE(script.OpenFiles(options, files));
    EXPECT_EQ(files, QStringList({"/data/a.hvsx", "/data/b.ztsx"}));
    EXPECT_EQ(script.MessageDlg("Remove what??", TMsgDlgType::Confirmation, mbOK), mrYes);
    QString folder = "unchanged";
    EXPECT_TRUE(script.PickFolder("Output folder", "/home", folder));
    EXPECT_EQ(folder, "/out");
    EXPECT_FALSE(script.OpenFiles(TOpenDialogOptions{}, files));
    EXPECT_TRUE(files.isEmpty());
    folder = "unchanged";
    EXPECT_FALSE(script.PickFolder("again", "/out", folder));
    EXPECT_EQ(folder, "unchanged");
    EXPECT_EQ(script.Pending(), 0u);

    const std::vector<TDialogRequest>& r = script.Requests();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].kind, TDialogRequest::OpenFiles);
    EXPECT_EQ(r[0].open.Title, "Load");
    EXPECT_EQ(r[0].open.Filter, "Zelto|*.hvsx; *.krtx; *.ztsx");
    EXPECT_EQ(r[0].open.InitialDir, "/data");
    EXPECT_TRUE(r[0].open.MultiSelect);
    EXPECT_TRUE(r[0].open.HideReadOnly);
    EXPECT_TRUE(r[0].open.Resizable);
    EXPECT_EQ(r[1].kind, TDialogRequest::Message);
    EXPECT_EQ(r[1].text, "Remove what??");
    EXPECT_EQ(r[1].type, TMsgDlgType::Confirmation);
    EXPECT_EQ(r[1].buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(r[2].kind, TDialogRequest::PickFolder);
    EXPECT_EQ(r[2].title, "Output folder");
    EXPECT_EQ(r[2].initialDir, "/home");
    EXPECT_EQ(r[3].kind, TDialogRequest::OpenFiles);
    EXPECT_FALSE(r[3].open.MultiSelect);
    EXPECT_EQ(r[4].initialDir, "/out");
}

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

TEST(ScriptedDialogsTest, AnUnexpectedRequestRaisesNamingItsKindAndText) {
    TScriptedDialogs script;
    EXPECT_EQ(MessageOf([&] {
                  script.MessageDlg("Looks pretty clear already...", TMsgDlgType::Confirmation, mbOK);
              }),
              "Unexpected message box \"Looks pretty clear already...\": no answer is scripted");
    script.ExpectMessage();
    QStringList files;
    TOpenDialogOptions options;
    options.Filter = "Zelto|*.hvsx";
    EXPECT_EQ(MessageOf([&] { script.OpenFiles(options, files); }),
              "Unexpected open-file dialog \"Zelto|*.hvsx\": the script expects a message box next");
    QString folder;
    EXPECT_EQ(MessageOf([&] { script.PickFolder("Output folder", "", folder); }),
              "Unexpected folder picker \"Output folder\": the script expects a message box next");
    // The refused requests are recorded; the scripted answer waits for its own kind.
    EXPECT_EQ(script.Requests().size(), 3u);
    EXPECT_EQ(script.Pending(), 1u);
    EXPECT_EQ(script.MessageDlg("now", TMsgDlgType::Information, mbOK), mrOk);
    EXPECT_EQ(script.Pending(), 0u);
}

TEST(ScriptedDialogsTest, AScopeInstallsTheDialogsAndRestoresThePreviousOnes) {
    EXPECT_NE(dynamic_cast<TQtDialogs*>(&Dialogs()), nullptr);
    TScriptedDialogs outer, inner;
    {
        TDialogsScope a(outer);
        EXPECT_EQ(&Dialogs(), &outer);
        {
            TDialogsScope b(inner);
            EXPECT_EQ(&Dialogs(), &inner);
        }
        EXPECT_EQ(&Dialogs(), &outer);
        outer.ExpectMessage(mrNo);
        EXPECT_EQ(Dialogs().MessageDlg("?", TMsgDlgType::Confirmation, mbYes | mbNo), mrNo);
    }
    EXPECT_NE(dynamic_cast<TQtDialogs*>(&Dialogs()), nullptr);
}

TEST(ScriptedDialogsTest, OpeningAFileIsRecordedWithoutAScript) {
    TScriptedDialogs script;
    EXPECT_TRUE(script.OpenDocument(QStringLiteral("/tmp/out/page.html")));
    script.OpenDocumentResult = false;
    EXPECT_FALSE(script.OpenDocument(QStringLiteral("/tmp/b.csv")));
    ASSERT_EQ(script.Requests().size(), 2u);
    EXPECT_EQ(script.Requests()[0].kind, TDialogRequest::OpenDocument);
    EXPECT_EQ(script.Requests()[0].fileName, QStringLiteral("/tmp/out/page.html"));
    EXPECT_EQ(script.Pending(), 0u);
}

// Qt's side hands the file's local URL to the desktop services. The offscreen platform has no
// desktop behind them: the request is refused and nothing starts.
TEST(QtDialogsOpenDocumentTest, TheOffscreenPlatformHasNoDesktopToOpenAFile) {
    TQtDialogs qt;
    EXPECT_FALSE(qt.OpenDocument(QStringLiteral("/tmp/none/page.html")));
}

// An address is handed over as an address: only a text with a scheme that reads strictly as a URL
// goes to the desktop; a command line, a bare program name or path is refused, whatever it holds.
TEST(OpenAddressTest, OnlyAddressesWithASchemeAreHandedOver) {
    struct Case {
        const char* address;
        const char* url;  // nullptr: refused
    };
    const Case cases[] = {
        {"http://www.example.com/a?b=1", "http://www.example.com/a?b=1"},
        {"  mailto:someone@example.com ", "mailto:someone@example.com"},
        {"https://example.com/x y", nullptr},
        {"calc.exe", nullptr},
        {"/bin/sh -c 'rm -rf ~'", nullptr},
        {"C:\\Windows\\system32\\cmd.exe", nullptr},
        {"file:///usr/share/applications/xterm.desktop", nullptr},
        {"FILE:///bin/sh", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url = AddressUrl(QString::fromUtf8(c.address));
        if (c.url)
            EXPECT_EQ(url.toString(), QString::fromUtf8(c.url));
        else
            EXPECT_FALSE(url.isValid());
    }
    TScriptedDialogs script;
    EXPECT_TRUE(script.OpenAddress(QStringLiteral("http://example.com")));
    EXPECT_FALSE(script.OpenAddress(QStringLiteral("calc.exe")));
    ASSERT_EQ(script.Requests().size(), 2u);
    EXPECT_EQ(script.Requests()[1].kind, TDialogRequest::OpenAddress);
    EXPECT_EQ(script.Requests()[1].address, QStringLiteral("calc.exe"));
    TQtDialogs qt;
    EXPECT_FALSE(qt.OpenAddress(QStringLiteral("notepad.exe")));
}

// ---- the filter -------------------------------------------------------------------------------------

TEST(DialogFilterTest, TheFrameworksFilterBecomesQtsNameFilters) {
    struct Case {
        const char* filter;
        const char* expected;
    };
    const Case cases[] = {
        {"Zelto|*.hvsx; *.krtx; *.ztsx", "Zelto (*.hvsx *.krtx *.ztsx)"},
        {"Zelto|*.hvsx;*.krtx", "Zelto (*.hvsx *.krtx)"},
        {"Text|*.txt|All files|*.*", "Text (*.txt);;All files (*.*)"},
        {"A|*.a|B|*.b;*.c|C|*.d", "A (*.a);;B (*.b *.c);;C (*.d)"},
        // blanks around names and patterns, empty patterns, a trailing bar
        {"  Zelto  |  *.hvsx ;  ; *.ztsx ;", "Zelto (*.hvsx *.ztsx)"},
        {"Text|*.txt|", "Text (*.txt)"},
        // an entry without a pattern lists every file; one without a name is named by its patterns
        {"Everything|", "Everything (*)"},
        {"Everything", "Everything (*)"},
        {"Text|*.txt|Everything", "Text (*.txt);;Everything (*)"},
        {"|*.csv", "*.csv (*.csv)"},
        {"", ""},
        {"   ", ""},
        {"|", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(QtNameFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.expected));
    }
}

// ---- Qt's dialogs ---------------------------------------------------------------------------------------

// Runs `act` on the modal widget as soon as it shows (the dialog's nested event loop runs the
// timers). A watchdog rejects a dialog still open after a few seconds, so a test that fails never
// hangs. Both timers die with the helper.
class TModalDriver {
public:
    explicit TModalDriver(std::function<void(QWidget*)> act) : FAct(std::move(act)) {
        FPoll.setInterval(5);
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            FPoll.stop();
            Seen = true;
            FAct(w);
        });
        FPoll.start();
        FWatchdog.setSingleShot(true);
        FWatchdog.setInterval(5000);
        QObject::connect(&FWatchdog, &QTimer::timeout, [this] {
            TimedOut = true;
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        FWatchdog.start();
    }
    bool Seen = false;
    bool TimedOut = false;

private:
    std::function<void(QWidget*)> FAct;
    QTimer FPoll, FWatchdog;
};

void SendKey(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(50, 50, 300, 200));
        edit = new TLogControl(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 100, 20);
        edit->SetFocus();
        edit->Watched = {WM_KILLFOCUS, CM_EXIT, WM_CANCELMODE};
        hook = AddCallWndProcHook([this](TWinControl* target, const TMessage& m) {
            if (!inDialog) return;
            switch (m.Msg) {
                case WM_ACTIVATE:
                case WM_NCACTIVATE:
                case WM_SETFOCUS:
                case WM_KILLFOCUS:
                case CM_ENTER:
                case CM_EXIT:
                case CM_ACTIVATE:
                case CM_DEACTIVATE:
                    activation.push_back(target->Name().toStdString() + ":" + uitest::Name(m.Msg));
                    break;
                default: break;
            }
        });
    }
    void TearDown() override {
        RemoveCallWndProcHook(hook);
        if (ActiveForm()) ActivateForm(nullptr);
        form.reset();
        uitest::Flush();
    }
    // Runs a message box answered by `key` once it shows; checks the kernel's state meanwhile.
    int Message(TMsgDlgButtons buttons, int key, const QString& keyText = QString()) {
        QMessageBox* seen = nullptr;
        TModalDriver driver([&](QWidget* w) {
            seen = qobject_cast<QMessageBox*>(w);
            EXPECT_EQ(ActiveForm(), form.get());
            EXPECT_EQ(GetFocus(), edit);
            SendKey(w, key, keyText);
        });
        inDialog = true;
        const int result = TQtDialogs().MessageDlg("Remove what??", TMsgDlgType::Confirmation, buttons);
        inDialog = false;
        EXPECT_TRUE(driver.Seen);
        EXPECT_FALSE(driver.TimedOut);
        EXPECT_NE(seen, nullptr);
        return result;
    }

    std::unique_ptr<TForm> form;
    TLogControl* edit = nullptr;
    int hook = 0;
    bool inDialog = false;
    std::vector<std::string> activation;
};

TEST_F(QtDialogsTest, AMessageBoxReturnsTheButtonAPostedKeyChose) {
    struct Case {
        TMsgDlgButtons buttons;
        int key;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {mbOK, Qt::Key_Return, "\r", mrOk},
        {mbOK, Qt::Key_Escape, "\x1b", mrOk},  // Esc chooses OK when there is neither Cancel nor No
        {mbYes | mbNo, Qt::Key_Return, "\r", mrYes},
        {mbYes | mbNo, Qt::Key_Escape, "\x1b", mrNo},
        {mbYes | mbNo, Qt::Key_N, "n", mrNo},  // the button's mnemonic
        {mbYes | mbNo | mbCancel, Qt::Key_Escape, "\x1b", mrCancel},
        {mbOK | mbCancel, Qt::Key_Escape, "\x1b", mrCancel},
        {mbOK | mbCancel, Qt::Key_Enter, "\r", mrOk},
        {mbAbort | mbRetry | mbIgnore, Qt::Key_Return, "\r", mrAbort},  // the first button is the default
        {0, Qt::Key_Return, "\r", mrOk},                                // no buttons: an OK box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.buttons) + " key " + std::to_string(c.key));
        EXPECT_EQ(Message(c.buttons, c.key, QString::fromLatin1(c.text)), c.expected);
    }
}

TEST_F(QtDialogsTest, AMessageBoxIsModalOverTheActiveFormAndLeavesItActiveWithItsFocus) {
    QMessageBox* box = nullptr;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    TModalDriver driver([&](QWidget* w) {
        box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        parent = box->parentWidget();
        modality = box->windowModality();
        EXPECT_EQ(box->text(), "Looks pretty clear already...");
        EXPECT_EQ(box->windowTitle(), "Warning");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        SendKey(w, Qt::Key_Return, "\r");
    });
    // A capture held when the box opens is cancelled: the box takes the button's release.
    SetCapture(edit);
    inDialog = true;
    EXPECT_EQ(TQtDialogs().MessageDlg("Looks pretty clear already...", TMsgDlgType::Warning, mbOK), mrOk);
    inDialog = false;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(parent, form->Widget());
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(edit->Of(WM_CANCELMODE).size(), 1u);
    // No activation or focus message while it ran, and none after: the form is still active and
    // the edit still focused.
    EXPECT_TRUE(activation.empty()) << activation.front();
    EXPECT_EQ(ActiveForm(), form.get());
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(edit->Of(WM_KILLFOCUS).empty());
    EXPECT_TRUE(edit->Of(CM_EXIT).empty());
}

// A short text makes a narrow box, and a window manager cut its title to a letter or two beside
// the frame's buttons: the box is as wide as its title needs in a title bar, however short its
// text. What a title bar needs is taken here as the title in bold a size larger, beside an icon and
// three buttons each a square of its line.
TEST_F(QtDialogsTest, AMessageBoxIsWideEnoughToShowItsWholeTitleInATitleBar) {
    for (const TMsgDlgType type :
         {TMsgDlgType::Confirmation, TMsgDlgType::Information, TMsgDlgType::Warning}) {
        QString title;
        int width = 0;
        QFont font;
        TModalDriver driver([&](QWidget* w) {
            title = w->windowTitle();
            width = w->width();
            font = w->font();
            SendKey(w, Qt::Key_Return, "\r");
        });
        EXPECT_EQ(TQtDialogs().MessageDlg("?", type, mbOK), mrOk);
        SCOPED_TRACE(title.toStdString());
        ASSERT_FALSE(title.isEmpty());
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.25);
        const QFontMetrics metrics(font);
        EXPECT_GE(width, metrics.horizontalAdvance(title) + 4 * 2 * metrics.height());
    }
}

// On an X server (ctest's ui_popups_xcb) the window system moves its focus to the box and back;
// the form's window sees WindowDeactivate / WindowActivate, and the kernel stays as it was.
TEST_F(QtDialogsTest, TheWindowSystemsFocusGoingToTheBoxAndBackLeavesTheKernelAlone) {
    form->Widget()->activateWindow();
    ASSERT_TRUE(uitest::WaitForFocusWindow(form->Widget()->windowHandle()));
    bool boxHadFocus = false;
    TModalDriver driver([&](QWidget* w) {
        boxHadFocus = uitest::WaitForFocusWindow(w->windowHandle());
        EXPECT_EQ(ActiveForm(), form.get());
        EXPECT_EQ(GetFocus(), edit);
        SendKey(w, Qt::Key_Return, "\r");
    });
    inDialog = true;
    EXPECT_EQ(TQtDialogs().MessageDlg("Saved", TMsgDlgType::Information, mbOK), mrOk);
    EXPECT_TRUE(boxHadFocus);
    EXPECT_TRUE(uitest::WaitForFocusWindow(form->Widget()->windowHandle()));
    uitest::SettleWindowSystem();
    inDialog = false;
    EXPECT_TRUE(activation.empty()) << activation.front();
    EXPECT_EQ(ActiveForm(), form.get());
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(QtDialogsTest, KernelMessagesRunDuringTheDialogInsideTheExceptionBoundary) {
    QStringList reported;
    SetExceptionHandler([&](const QString& message, std::exception_ptr) { reported << message; });
    const std::uint32_t failing = RegisterWindowMessage("DialogsTestFailing");
    int ran = 0;
    edit->Before = [&](TMessage& m) {
        if (m.Msg != failing) return;
        ++ran;
        throw rtl::Exception("posted handler broke");
    };
    TModalDriver driver([&](QWidget* w) {
        // A message posted while the box shows runs in the box's event loop; its exception stops
        // at the kernel's boundary and the box goes on.
        PostMessage(edit, failing);
        QTimer::singleShot(20, w, [w] { SendKey(w, Qt::Key_Return, "\r"); });
    });
    EXPECT_EQ(TQtDialogs().MessageDlg("Working", TMsgDlgType::Information, mbOK), mrOk);
    SetExceptionHandler(nullptr);
    edit->Before = nullptr;  // it refers to this test's locals
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(reported, QStringList{"posted handler broke"});
    EXPECT_FALSE(driver.TimedOut);
}

TEST_F(QtDialogsTest, TheKeyStateTableIsUpAfterADialogThatTookTheReleases) {
    SetKeyState(VK_RETURN, true);  // the key that opened the box; its release went to the box
    TModalDriver driver([](QWidget* w) { SendKey(w, Qt::Key_Escape, "\x1b"); });
    TQtDialogs().MessageDlg("Done", TMsgDlgType::Information, mbOK);
    EXPECT_GE(GetKeyState(VK_RETURN), 0);
}

class QtFileDialogsTest : public QtDialogsTest {
protected:
    void SetUp() override {
        QtDialogsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"a.hvsx", "b.ztsx", "notes.txt"}) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<QXsim/>");
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    }
    // Types `text` into the dialog's file-name box and presses Enter there.
    static void TypeAndEnter(QWidget* dialog, const QString& text) {
        auto* line = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(line, nullptr);
        line->setText(text);
        SendKey(line, Qt::Key_Return, "\r");
    }
    QString Path(const char* name) const { return QDir::toNativeSeparators(dir.filePath(name)); }
    QTemporaryDir dir;
};

TEST_F(QtFileDialogsTest, TheOpenDialogReturnsTheWholePathOfTheFileTypedIntoIt) {
    TOpenDialogOptions options;
    options.Title = "Load simulations";
    options.Filter = "Zelto|*.hvsx; *.krtx; *.ztsx";
    options.InitialDir = dir.path();
    options.MultiSelect = true;
    QFileDialog* seen = nullptr;
    TModalDriver driver([&](QWidget* w) {
        seen = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->parentWidget(), form->Widget());
        EXPECT_EQ(seen->windowTitle(), "Load simulations");
        EXPECT_TRUE(seen->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(seen->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(seen->nameFilters(), QStringList{"Zelto (*.hvsx *.krtx *.ztsx)"});
        EXPECT_EQ(QDir(seen->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        EXPECT_TRUE(seen->isSizeGripEnabled());
        EXPECT_EQ(ActiveForm(), form.get());
        TypeAndEnter(w, "a.hvsx");
    });
    QStringList files;
    inDialog = true;
    EXPECT_TRUE(TQtDialogs().OpenFiles(options, files));
    inDialog = false;
    EXPECT_FALSE(driver.TimedOut);
    EXPECT_EQ(files, QStringList{Path("a.hvsx")});
    EXPECT_TRUE(activation.empty());
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(QtFileDialogsTest, SeveralFilesInOneSelectionAndACancel) {
    TOpenDialogOptions options;
    options.Filter = "Zelto|*.hvsx; *.krtx; *.ztsx";
    options.InitialDir = dir.path();
    options.MultiSelect = true;
    QStringList files;
    {
        TModalDriver driver([](QWidget* w) { TypeAndEnter(w, "\"a.hvsx\" \"b.ztsx\""); });
        EXPECT_TRUE(TQtDialogs().OpenFiles(options, files));
        EXPECT_FALSE(driver.TimedOut);
    }
    EXPECT_EQ(files, QStringList({Path("a.hvsx"), Path("b.ztsx")}));
    {
        // One file at a time without MultiSelect; Esc cancels.
        options.MultiSelect = false;
        options.Resizable = false;
        TModalDriver driver([](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
            EXPECT_FALSE(d->isSizeGripEnabled());
            EXPECT_EQ(d->minimumSize(), d->maximumSize());
            SendKey(w, Qt::Key_Escape, "\x1b");
        });
        EXPECT_FALSE(TQtDialogs().OpenFiles(options, files));
        EXPECT_FALSE(driver.TimedOut);
    }
    EXPECT_TRUE(files.isEmpty());
}

// A ".." typed after a link goes where the system goes, to the parent of the link's target, not
// back over the link's name as a lexical clean of the text would: with deep a link to
// other/inner, deep/../x.ztsx is other/x.ztsx. The name comes back as typed, made whole against
// the dialog's folder; a name without ".." comes back as Qt gives it.
TEST_F(QtFileDialogsTest, ADotDotTypedAfterALinkOpensTheFileTheSystemOpens) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("other/inner"));
    ASSERT_TRUE(QFile::link(dir.filePath("other/inner"), dir.filePath("deep")));
    // x.ztsx on both sides of the link; y.ztsx only where the system looks.
    for (const char* name : {"x.ztsx", "other/x.ztsx", "other/y.ztsx"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    const QString other = QFileInfo(dir.filePath("other")).canonicalFilePath();
    TOpenDialogOptions options;
    options.Filter = "Zelto|*.hvsx; *.krtx; *.ztsx";
    options.InitialDir = dir.path();
    options.MultiSelect = true;
    const QString absolute = dir.path() + "/deep/../x.ztsx";
    struct Case {
        QStringList typed;     // each typed and entered in turn
        QStringList expected;  // none: the dialog stays open and is cancelled
        QString refusal;       // the message box shown on the way, if any
    };
    const QString notFound = "none.ztsx\nFile not found.\nPlease verify the correct file name was given.";
    for (const Case& c : std::vector<Case>{
             {{"deep/../x.ztsx"}, {Path("deep/../x.ztsx")}, ""},
             {{absolute}, {absolute}, ""},
             {{".//deep/./../x.ztsx"}, {Path("deep/../x.ztsx")}, ""},
             {{"deep/../y.ztsx"}, {Path("deep/../y.ztsx")}, ""},
             {{"\"deep/../x.ztsx\" \"a.hvsx\""}, {Path("deep/../x.ztsx"), Path("a.hvsx")}, ""},
             {{"\"x.ztsx\" \"deep/../x.ztsx\""}, {Path("x.ztsx"), Path("deep/../x.ztsx")}, ""},
             {{"x.ztsx"}, {Path("x.ztsx")}, ""},
             // A folder opens in the dialog, the one the system finds.
             {{"deep/..", "y.ztsx"}, {QDir::toNativeSeparators(other + "/y.ztsx")}, ""},
             {{"deep/../none.ztsx"}, {}, notFound},
         }) {
        SCOPED_TRACE(c.typed.join(", ").toStdString());
        QStringList files;
        QString refusal;
        TModalDriver driver([&](QWidget* w) {
            QTimer boxes;
            boxes.setInterval(5);
            QObject::connect(&boxes, &QTimer::timeout, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    refusal = box->text();
                    box->done(QMessageBox::Ok);
                }
            });
            boxes.start();
            // Typed as a person types, into the focused box: Qt rewrites an unfocused box to the
            // names its list selects.
            auto* line = w->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(line, nullptr);
            w->activateWindow();
            line->setFocus();
            while (!line->hasFocus() && w->isVisible()) QApplication::processEvents(QEventLoop::AllEvents, 5);
            ASSERT_TRUE(line->hasFocus());
            for (const QString& text : c.typed)
                if (w->isVisible()) TypeAndEnter(w, text);
            if (w->isVisible()) static_cast<QDialog*>(w)->reject();
        });
        EXPECT_EQ(TQtDialogs().OpenFiles(options, files), !c.expected.isEmpty());
        EXPECT_FALSE(driver.TimedOut);
        EXPECT_EQ(files.join(" | ").toStdString(), c.expected.join(" | ").toStdString());
        EXPECT_EQ(refusal.toStdString(), c.refusal.toStdString());
        for (const QString& file : files) {
            if (file.contains("..")) {
                EXPECT_EQ(QFileInfo(file).canonicalPath(), other) << file.toStdString();
            }
        }
    }
    // The next Load starts in the folder of the file so loaded, as the system finds it.
    options.InitialDir = dir.path() + "/deep/../";
    QStringList files;
    TModalDriver driver([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(QDir(d->directory()).canonicalPath().toStdString(), other.toStdString());
        d->reject();
    });
    EXPECT_FALSE(TQtDialogs().OpenFiles(options, files));
    EXPECT_FALSE(driver.TimedOut);
}

TEST_F(QtFileDialogsTest, TheFolderPickerReturnsTheFolderWithoutATrailingSeparator) {
    TModalDriver driver([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Output folder");
        EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(d->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
        TypeAndEnter(w, "out");
    });
    QString folder;
    EXPECT_TRUE(TQtDialogs().PickFolder("Output folder", dir.path(), folder));
    EXPECT_FALSE(driver.TimedOut);
    EXPECT_EQ(folder, Path("out"));
}

}  // namespace
