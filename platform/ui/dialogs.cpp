#include "platform/ui/dialogs.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/hints.h"
#include "platform/ui/popups.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace ui {

// ---- the installed dialogs -------------------------------------------------------------------------

namespace {

IDialogs*& Installed() {
    static IDialogs* installed = nullptr;
    return installed;
}

}  // namespace

IDialogs& Dialogs() {
    static TQtDialogs qt;
    IDialogs* installed = Installed();
    return installed ? *installed : qt;
}

TDialogsScope::TDialogsScope(IDialogs& dialogs) : FPrevious(Installed()) {
    Installed() = &dialogs;
}

TDialogsScope::~TDialogsScope() {
    Installed() = FPrevious;
}

// ---- the filter ----------------------------------------------------------------------------------------

QString QtNameFilter(const QString& filter) {
    if (filter.trimmed().isEmpty()) return {};
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        QStringList patterns;
        if (i + 1 < parts.size()) {
            for (const QString& piece : parts[i + 1].split(QLatin1Char(';'))) {
                const QString pattern = piece.trimmed();
                if (!pattern.isEmpty()) patterns << pattern;
            }
        }
        if (name.isEmpty() && patterns.isEmpty()) continue;  // a blank entry (a trailing "|")
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        const QString list = patterns.join(QLatin1Char(' '));
        if (name.isEmpty()) name = list;
        entries << name + QStringLiteral(" (") + list + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

// ---- Qt's dialogs ----------------------------------------------------------------------------------------

namespace {

// The window the dialog is modal over: the kernel's active form, or the form a pop-up chain ends
// at, or else the form the window system has active; none without a window.
QWidget* DialogParent() {
    TForm* form = PopupRoot(ActiveForm());
    if (!form) form = WindowSystemActiveForm();
    if (!form || !form->HandleAllocated()) return nullptr;
    return form->Widget();
}

// Deletes a dialog when the call ends, unless its parent window took it along meanwhile.
template <class T>
class TOwnedDialog {
public:
    explicit TOwnedDialog(T* dialog) : FDialog(dialog) {}
    ~TOwnedDialog() { delete FDialog.data(); }
    TOwnedDialog(const TOwnedDialog&) = delete;
    TOwnedDialog& operator=(const TOwnedDialog&) = delete;
    T* operator->() const { return FDialog.data(); }
    T* get() const { return FDialog.data(); }
    explicit operator bool() const { return !FDialog.isNull(); }

private:
    QPointer<T> FDialog;
};

// Runs a dialog application-modal in Qt's nested event loop. The kernel's active form is left
// active and keeps its focus; what the dialog takes from our windows meanwhile (a button release
// that would end a capture, key releases) is settled before and after. The window the dialog was
// modal over gets the window system's activation back, as an owner does when its modal dialog
// ends (Qt leaves no window active when a dialog closes without a window manager).
int RunModal(QDialog* dialog) {
    if (TControl* capture = GetCapture()) SendMessage(capture, WM_CANCELMODE);
    CancelHint();
    const QPointer<QWidget> owner = dialog->parentWidget();
    dialog->setWindowModality(Qt::ApplicationModal);
    const int result = dialog->exec();
    for (int vk = 1; vk < 256; ++vk)
        if (GetKeyState(vk) < 0) SetKeyState(vk, false);
    if (QWidget* w = owner.data(); w && w->isVisible() && !w->isMinimized()) w->activateWindow();
    return result;
}

// The open-file dialog, taking a typed ".." as the system does. Qt finds a typed name in its list
// by cleaning it as text and answers with what the list then selects, so "deep/../x.ztsx" gives
// x.ztsx of the dialog's folder even where deep is a link and the system would open x.ztsx beside
// the link's target. When a typed name holds a "..", every typed name is joined to the dialog's
// folder as it stands (only "." and empty parts dropped, which name nothing) and checked on the
// system as Qt checks its own: a name that names nothing is refused with Qt's message, a folder is
// opened in the dialog. Otherwise, and for names picked from the list, Qt's answer stands.
class TOpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // The files the typed names give, when one holds a ".."; else empty (Qt's selection holds).
    QStringList Typed;

    void accept() override {
        Typed.clear();
        auto* line = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QStringList names = line ? TypedNames(line->text()) : QStringList();
        const auto upward = [](const QString& name) {
            return name.split(QLatin1Char('/')).contains(QStringLiteral(".."));
        };
        if (std::none_of(names.begin(), names.end(), upward)) {
            QFileDialog::accept();
            return;
        }
        QStringList files;
        for (const QString& name : names) {
            const QString file = Whole(name);
            const QFileInfo info(file);
            if (!info.exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                         .arg(info.fileName()));
                return;
            }
            if (info.isDir()) {
                // Qt cleans a folder it is given as text too: hand it the folder the system found.
                setDirectory(info.canonicalFilePath());
                line->clear();
                return;
            }
            files << file;
        }
        Typed = files;
        QDialog::accept();
    }

private:
    // The names in the file-name box as Qt reads them: the whole text, or each name in quotes.
    static QStringList TypedNames(const QString& text) {
        if (!text.contains(QLatin1Char('"'))) return text.isEmpty() ? QStringList() : QStringList{text};
        QStringList names;
        const QStringList tokens = text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < tokens.size(); i += 2) names << tokens[i];
        return names;
    }

    // A typed name made whole against the dialog's folder, its ".." kept; "~" is the home folder
    // where the folder holds no such name, as in Qt's own reading.
    QString Whole(QString name) const {
        const QString folder = directory().absolutePath();
        if ((name == QLatin1String("~") || name.startsWith(QStringLiteral("~/"))) &&
            !QFileInfo::exists(folder + QLatin1Char('/') + name))
            name = QDir::homePath() + name.mid(1);
        const QString joined = name.startsWith(QLatin1Char('/')) ? name : folder + QLatin1Char('/') + name;
        QStringList parts;
        for (const QString& part : joined.split(QLatin1Char('/')))
            if (!part.isEmpty() && part != QLatin1String(".")) parts << part;
        return QLatin1Char('/') + parts.join(QLatin1Char('/'));
    }
};

// A start folder as the system finds it where it holds a "..", which Qt would clean as text (a
// Load started from the folder of a file typed as "deep/../x.ztsx").
QString SystemFolder(const QString& folder) {
    if (!QDir::fromNativeSeparators(folder).split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return folder;
    const QString found = QFileInfo(folder).canonicalFilePath();
    return found.isEmpty() ? folder : found;
}

QString WithoutTrailingSeparator(QString path) {
    while (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) &&
           !path.endsWith(QStringLiteral(":/")) && !path.endsWith(QStringLiteral(":\\")))
        path.chop(1);
    return path;
}

QString CaptionOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::Warning: return QStringLiteral("Warning");
        case TMsgDlgType::Error: return QStringLiteral("Error");
        case TMsgDlgType::Information: return QStringLiteral("Information");
        case TMsgDlgType::Confirmation: return QStringLiteral("Confirm");
        case TMsgDlgType::Custom: break;
    }
    return QGuiApplication::applicationDisplayName();
}

// The width a window manager's title bar needs to show the title whole: the title in a bold font
// a size larger than the box's (as title bars are drawn), beside the window's icon and its close,
// maximise and minimise buttons, each about a square of the bar's height, and the bar's margins.
int TitleBarWidth(const QString& title, const QFont& boxFont) {
    QFont font = boxFont;
    font.setBold(true);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.25);
    const QFontMetrics metrics(font);
    const int square = metrics.height() + 12;
    return metrics.horizontalAdvance(title) + 4 * square + 2 * square;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
        case TMsgDlgType::Warning: return QMessageBox::Warning;
        case TMsgDlgType::Error: return QMessageBox::Critical;
        case TMsgDlgType::Information: return QMessageBox::Information;
        case TMsgDlgType::Confirmation: return QMessageBox::Question;
        case TMsgDlgType::Custom: break;
    }
    return QMessageBox::NoIcon;
}

struct TButtonMap {
    TMsgDlgButton Button;
    QMessageBox::StandardButton Qt;
    int Result;
};

constexpr TButtonMap ButtonMap[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
};

}  // namespace

bool TQtDialogs::OpenFiles(const TOpenDialogOptions& options, QStringList& files) {
    files.clear();
    TOwnedDialog<TOpenFileDialog> dialog(
        new TOpenFileDialog(DialogParent(), options.Title.isEmpty() ? QStringLiteral("Open") : options.Title,
                            SystemFolder(options.InitialDir)));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(options.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QString filter = QtNameFilter(options.Filter);
    if (!filter.isEmpty()) dialog->setNameFilter(filter);
    dialog->setSizeGripEnabled(options.Resizable);
    if (!options.Resizable) dialog->setFixedSize(dialog->sizeHint());
    if (RunModal(dialog.get()) != QDialog::Accepted) return false;
    const TOpenFileDialog* ended = dialog.get();
    if (!ended) return false;
    const QStringList chosen = ended->Typed.isEmpty() ? ended->selectedFiles() : ended->Typed;
    for (const QString& file : chosen) files << QDir::toNativeSeparators(file);
    return !files.isEmpty();
}

bool TQtDialogs::PickFolder(const QString& title, const QString& initialDir, QString& folder) {
    TOwnedDialog<QFileDialog> dialog(new QFileDialog(
        DialogParent(), title.isEmpty() ? QStringLiteral("Select Folder") : title, initialDir));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    if (RunModal(dialog.get()) != QDialog::Accepted || !dialog) return false;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) return false;
    folder = QDir::toNativeSeparators(WithoutTrailingSeparator(chosen.first()));
    return true;
}

int TQtDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore)) == 0) buttons = mbOK;
    TOwnedDialog<QMessageBox> box(new QMessageBox(DialogParent()));
    box->setWindowTitle(CaptionOf(type));
    box->setIcon(IconOf(type));
    box->setText(text);
    QMessageBox::StandardButtons standard;
    for (const TButtonMap& b : ButtonMap)
        if (buttons & b.Button) standard |= b.Qt;
    box->setStandardButtons(standard);
    // A short text makes a narrow box, whose title a window manager then cuts to a letter or two
    // beside the frame's buttons ("C…m"): a row as wide as the title bar needs keeps it whole. The
    // box takes its layout's minimum width when it shows.
    const QMessageBox* made = box.get();
    if (auto* grid = made ? qobject_cast<QGridLayout*>(made->layout()) : nullptr)
        grid->addItem(new QSpacerItem(TitleBarWidth(made->windowTitle(), made->font()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Enter: OK, else Yes, else the first button the box shows.
    if (buttons & mbOK)
        box->setDefaultButton(QMessageBox::Ok);
    else if (buttons & mbYes)
        box->setDefaultButton(QMessageBox::Yes);
    else
        for (const TButtonMap& b : ButtonMap)
            if (buttons & b.Button) {
                box->setDefaultButton(b.Qt);
                break;
            }
    // Esc and closing: Cancel, else No, else OK; otherwise Qt's choice (Abort, its reject button).
    if (buttons & mbCancel)
        box->setEscapeButton(QMessageBox::Cancel);
    else if (buttons & mbNo)
        box->setEscapeButton(QMessageBox::No);
    else if (buttons & mbOK)
        box->setEscapeButton(QMessageBox::Ok);
    RunModal(box.get());
    if (!box) return mrCancel;
    const QMessageBox::StandardButton chosen = box->standardButton(box->clickedButton());
    for (const TButtonMap& b : ButtonMap)
        if (b.Qt == chosen) return b.Result;
    return mrCancel;
}

bool TQtDialogs::OpenDocument(const QString& fileName) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

QUrl AddressUrl(const QString& address) {
    QUrl url(address.trimmed(), QUrl::StrictMode);
    // A bare name or path would be taken for a local file, which may be a program.
    if (!url.isValid() || url.scheme().isEmpty() || url.scheme().size() == 1) return {};
    // A browser would run these as script; a local file named by a file: address may be a
    // program or a launcher that the desktop runs when opened, like a bare path.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("javascript") || scheme == QLatin1String("vbscript") ||
        scheme == QLatin1String("data") || scheme == QLatin1String("file"))
        return {};
    return url;
}

bool TQtDialogs::OpenAddress(const QString& address) {
    const QUrl url = AddressUrl(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

// ---- the scripted dialogs ----------------------------------------------------------------------------

namespace {

std::string KindName(TDialogRequest::Kind kind) {
    switch (kind) {
        case TDialogRequest::OpenFiles: return "open-file dialog";
        case TDialogRequest::PickFolder: return "folder picker";
        case TDialogRequest::Message: return "message box";
        case TDialogRequest::OpenDocument: return "file to open";
        case TDialogRequest::OpenAddress: return "address to open";
    }
    return "dialog";
}

}  // namespace

void TScriptedDialogs::ExpectOpenFiles(QStringList files) {
    FScript.push_back({TDialogRequest::OpenFiles, std::move(files), mrOk});
}

void TScriptedDialogs::ExpectPickFolder(QString folder) {
    TAnswer answer{TDialogRequest::PickFolder, {}, mrOk};
    if (!folder.isEmpty()) answer.files << folder;
    FScript.push_back(std::move(answer));
}

void TScriptedDialogs::ExpectMessage(int modalResult) {
    FScript.push_back({TDialogRequest::Message, {}, modalResult});
}

TScriptedDialogs::TAnswer TScriptedDialogs::Next(TDialogRequest::Kind kind, const QString& what) {
    const std::string request = "Unexpected " + KindName(kind) + " \"" + what.toStdString() + "\": ";
    if (FScript.empty()) throw rtl::Exception(request + "no answer is scripted");
    if (FScript.front().kind != kind)
        throw rtl::Exception(request + "the script expects a " + KindName(FScript.front().kind) + " next");
    TAnswer answer = std::move(FScript.front());
    FScript.pop_front();
    return answer;
}

bool TScriptedDialogs::OpenFiles(const TOpenDialogOptions& options, QStringList& files) {
    TDialogRequest request;
    request.kind = TDialogRequest::OpenFiles;
    request.open = options;
    FRequests.push_back(request);
    files.clear();
    const QString what =
        options.Title.isEmpty() ? options.Filter : options.Title + QStringLiteral(", ") + options.Filter;
    files = Next(TDialogRequest::OpenFiles, what).files;
    return !files.isEmpty();
}

bool TScriptedDialogs::PickFolder(const QString& title, const QString& initialDir, QString& folder) {
    TDialogRequest request;
    request.kind = TDialogRequest::PickFolder;
    request.title = title;
    request.initialDir = initialDir;
    FRequests.push_back(request);
    const TAnswer answer = Next(TDialogRequest::PickFolder, title);
    if (answer.files.isEmpty()) return false;
    folder = answer.files.first();
    return true;
}

int TScriptedDialogs::MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
    TDialogRequest request;
    request.kind = TDialogRequest::Message;
    request.type = type;
    request.text = text;
    request.buttons = buttons;
    FRequests.push_back(request);
    return Next(TDialogRequest::Message, text).result;
}

bool TScriptedDialogs::OpenDocument(const QString& fileName) {
    TDialogRequest request;
    request.kind = TDialogRequest::OpenDocument;
    request.fileName = fileName;
    FRequests.push_back(request);
    return OpenDocumentResult;
}

bool TScriptedDialogs::OpenAddress(const QString& address) {
    TDialogRequest request;
    request.kind = TDialogRequest::OpenAddress;
    request.address = address;
    FRequests.push_back(request);
    return AddressUrl(address).isValid();
}

}  // namespace ui
