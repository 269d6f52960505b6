#pragma once
// The desktop's dialogs and message boxes behind one interface: the open-file dialog, the folder
// picker, the modal message box, and opening a file with the desktop's usual program for it. The program asks
// `Dialogs()`; production answers with Qt's dialogs, tests install a `TScriptedDialogs` that records each
// request and answers from its script, so a test drives a window through its buttons without a person at the
// screen.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstddef>
#include <deque>
#include <vector>

namespace ui {

class TWinControl;

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

// The buttons of a message box, as a set of bits; a box answers with a modal result.
enum TMsgDlgButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
};
using TMsgDlgButtons = unsigned;

// Modal results.
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                     mrNo = 7;

// What an open-file dialog shows and allows.
struct TOpenDialogOptions {
    QString Title;
    // Filter entries in the framework's form: "Name|pattern; pattern|Name2|pattern", each
    // pattern list separated by ";" (blanks around the patterns are ignored).
    QString Filter;
    QString InitialDir;
    bool MultiSelect = false;
    // Qt's widget dialog has no read-only check box: it is hidden whatever this says (kept so a
    // scripted dialog records what was asked).
    bool HideReadOnly = true;
    // False: the dialog keeps the size it opens with.
    bool Resizable = true;
};

// One request a dialog received, as a scripted dialog records it.
struct TDialogRequest {
    enum Kind { OpenFiles, PickFolder, Message, OpenDocument, OpenAddress };
    Kind kind = Message;
    TOpenDialogOptions open;                      // OpenFiles
    QString title;                                // PickFolder: the title; Message: unused
    QString initialDir;                           // PickFolder
    TMsgDlgType type = TMsgDlgType::Information;  // Message
    QString text;                                 // Message
    TMsgDlgButtons buttons = 0;                   // Message
    QString fileName;                             // OpenDocument
    QString address;                              // OpenAddress
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Runs the open-file dialog; true with the chosen files (whole paths, in the order the
    // dialog gives them), false when the user cancels.
    virtual bool OpenFiles(const TOpenDialogOptions& options, QStringList& files) = 0;
    // Runs the folder picker starting at initialDir; true with the chosen folder (no trailing
    // separator), false when cancelled.
    virtual bool PickFolder(const QString& title, const QString& initialDir, QString& folder) = 0;
    // A modal message box; answers the modal result of the button chosen. Enter chooses OK, else
    // Yes, else the first button; Esc or closing the box chooses Cancel, else No, else OK (else
    // Abort; a box with none of these cannot be closed without a choice). No buttons: an OK box.
    virtual int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    // Asks the desktop to open the file with its usual program (the shell's "open"); answers
    // whether the desktop took the request. Does not wait for the program.
    virtual bool OpenDocument(const QString& fileName) = 0;
    // Asks the desktop to open an address (a web or mail link) with its usual program; answers
    // whether the desktop took it. The address is handed over as an address, never run as a
    // command: one without a scheme, or that is no valid address, is refused (AddressUrl).
    virtual bool OpenAddress(const QString& address) = 0;
};

// The address OpenAddress hands to the desktop: the trimmed text read strictly as a URL; an
// invalid URL (the refusal) for a text without a scheme, with a script scheme ("javascript",
// "vbscript", "data") or that no URL reads.
QUrl AddressUrl(const QString& address);

// The dialogs the program uses: Qt's, unless a scope installed others.
IDialogs& Dialogs();

// The framework's filter ("Name|*.a; *.b|Name2|*.c") as Qt's name filters ("Name (*.a *.b);;Name2
// (*.c)"): blanks around names and patterns dropped, empty patterns skipped; an entry without a
// pattern (or a name without its "|") lists every file ("Name (*)"), an entry without a name is
// named after its patterns. An empty or blank filter gives an empty text (every file).
QString QtNameFilter(const QString& filter);

// Installs dialogs for its lifetime (a test's scripted dialogs), restoring the previous ones.
class TDialogsScope {
public:
    explicit TDialogsScope(IDialogs& dialogs);
    ~TDialogsScope();
    TDialogsScope(const TDialogsScope&) = delete;
    TDialogsScope& operator=(const TDialogsScope&) = delete;

private:
    IDialogs* FPrevious;
};

// Qt's own dialogs (the non-native widget dialogs, so that they work alike on every desktop and
// under Xvfb), application-modal over the kernel's active form (its pop-up root's window). While
// one runs the kernel's active form stays active and keeps its focus: no WM_ACTIVATE, WM_KILLFOCUS
// or CM_EXIT is sent (see platform/ui/README.md, "Dialogs and message boxes"). Before it runs the
// mouse capture gets WM_CANCELMODE and a shown hint is hidden; after it the key-state table marks
// every key up (the dialog took their releases).
// OpenDocument goes to QDesktopServices::openUrl with the file's local URL.
class TQtDialogs : public IDialogs {
public:
    bool OpenFiles(const TOpenDialogOptions& options, QStringList& files) override;
    bool PickFolder(const QString& title, const QString& initialDir, QString& folder) override;
    int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    bool OpenDocument(const QString& fileName) override;
    bool OpenAddress(const QString& address) override;
};

// Answers from a script and records every request. A request that the script has no answer
// for, or whose kind differs from the next answer's, raises rtl::Exception naming it, so a test
// never hangs on a dialog nobody expected. Opening a file shows no dialog and waits for nothing:
// it is recorded and answered with OpenDocumentResult, without a script.
class TScriptedDialogs : public IDialogs {
public:
    // Script the answers in the order the requests will come.
    void ExpectOpenFiles(QStringList files);  // an empty list answers "cancelled"
    void ExpectPickFolder(QString folder);    // an empty folder answers "cancelled"
    void ExpectMessage(int modalResult = mrOk);

    bool OpenFiles(const TOpenDialogOptions& options, QStringList& files) override;
    bool PickFolder(const QString& title, const QString& initialDir, QString& folder) override;
    int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    bool OpenDocument(const QString& fileName) override;
    bool OpenDocumentResult = true;
    // Recorded like OpenDocument; answers whether AddressUrl takes the address.
    bool OpenAddress(const QString& address) override;

    const std::vector<TDialogRequest>& Requests() const { return FRequests; }
    // Answers scripted but not yet asked for.
    std::size_t Pending() const { return FScript.size(); }

private:
    struct TAnswer {
        TDialogRequest::Kind kind;
        QStringList files;
        int result = mrOk;
    };
    TAnswer Next(TDialogRequest::Kind kind, const QString& what);
    std::deque<TAnswer> FScript;
    std::vector<TDialogRequest> FRequests;
};

}  // namespace ui
