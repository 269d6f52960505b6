/*
 * Reads and writes clipboard formats through a private working copy. The outermost Open copies the
 * system content into FPending, setters change that copy, and the outermost Close hands it over in
 * one step. Each setter wraps itself in Open and Close, so alone it is a full transaction and
 * inside a caller's Open it just edits the pending set. Reads go through Current, so within a
 * transaction they see what has been set so far.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/ui/messages.h"

namespace ui {

namespace {
// QClipboard needs a running QGuiApplication; without one this is null, reads come back empty and
// Close drops the pending data.
QClipboard* System() {
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

// A real copy is needed because the system clipboard owns its data object and replaces it when new
// data is set.
std::unique_ptr<QMimeData> CopyOf(const QMimeData* data) {
    auto copy = std::make_unique<QMimeData>();
    if (data)
        for (const QString& type : data->formats()) copy->setData(type, data->data(type));
    return copy;
}
}  // namespace

QString FormatMimeType(std::uint32_t format) {
    if (format == CF_TEXT || format == CF_UNICODETEXT) return QStringLiteral("text/plain");
    if (format == CF_HDROP) return QStringLiteral("text/uri-list");
    const QString name = GetClipboardFormatName(format);
    if (name.isEmpty()) return {};
    if (name.compare(QLatin1String("HTML Format"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("text/html");
    if (name.compare(QLatin1String("Rich Text Format"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(RtfMimeType);
    QString type = QStringLiteral("application/x-zelto-");
    // A registered name "My Cells 2" becomes "application/x-zelto-my-cells-2". Names that differ
    // only in case or punctuation share a type.
    for (QChar c : name.toLower()) type += c.isLetterOrNumber() ? c : QLatin1Char('-');
    return type;
}

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

void TClipboard::Open() {
    if (FOpenCount++ == 0) {
        QClipboard* c = System();
        FPending = CopyOf(c ? c->mimeData() : nullptr);
    }
}

void TClipboard::Close() {
    // A Close without an Open is ignored, so the count cannot go below zero.
    if (FOpenCount == 0) return;
    if (--FOpenCount == 0) {
        if (QClipboard* c = System()) c->setMimeData(FPending.release());  // the clipboard owns it
        // Frees the pending data when there was no clipboard to take it; otherwise the pointer is
        // already empty.
        FPending.reset();
    }
}

const QMimeData* TClipboard::Current() const {
    if (FOpenCount > 0) return FPending.get();
    QClipboard* c = System();
    return c ? c->mimeData() : nullptr;
}

bool TClipboard::HasText() const {
    const QMimeData* data = Current();
    return data && data->hasText() && !data->text().isEmpty();
}

QString TClipboard::AsText() const {
    const QMimeData* data = Current();
    return data ? data->text() : QString();
}

void TClipboard::SetAsText(const QString& text) {
    Open();
    // A fresh object drops the formats Open copied, which makes this a replacement rather than an
    // addition.
    FPending = std::make_unique<QMimeData>();
    FPending->setText(text);
    Close();
}

void TClipboard::Clear() {
    Open();
    FPending = std::make_unique<QMimeData>();
    Close();
}

void TClipboard::SetAsTextAndRtf(const QString& text, const QByteArray& rtf) {
    Open();
    FPending = std::make_unique<QMimeData>();
    FPending->setText(text);
    FPending->setData(QString::fromLatin1(RtfMimeType), rtf);
    Close();
}

QByteArray TClipboard::AsRtf() const {
    const QMimeData* data = Current();
    return data ? data->data(QString::fromLatin1(RtfMimeType)) : QByteArray();
}

bool TClipboard::HasFormat(std::uint32_t format) const {
    // Goes through HasText so that an empty text counts as no text here too.
    if (format == CF_TEXT || format == CF_UNICODETEXT) return HasText();
    const QString type = FormatMimeType(format);
    const QMimeData* data = Current();
    return !type.isEmpty() && data && data->hasFormat(type);
}

QByteArray TClipboard::GetFormat(std::uint32_t format) const {
    const QString type = FormatMimeType(format);
    const QMimeData* data = Current();
    if (type.isEmpty() || !data) return {};
    if (format == CF_TEXT || format == CF_UNICODETEXT) return data->text().toUtf8();
    return data->data(type);
}

void TClipboard::SetFormat(std::uint32_t format, const QByteArray& data) {
    const QString type = FormatMimeType(format);
    if (type.isEmpty()) return;
    Open();
    // Changes the pending copy in place, so the other formats survive. Text crosses this interface
    // as UTF-8 for both text formats, matching GetFormat.
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        FPending->setText(QString::fromUtf8(data));
    else
        FPending->setData(type, data);
    Close();
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

}  // namespace ui
