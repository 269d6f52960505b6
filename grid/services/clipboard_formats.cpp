/*
 * Ties copy and paste together by format name and turns rich text into bytes and back. No id is
 * kept here: each format function registers its literal again on every call.
 */
#include "grid/services/clipboard_formats.h"

#include "platform/os/codepages.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/messages.h"

namespace grid {

std::uint32_t CF_RTF() {
    return ui::RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
}
std::uint32_t CF_GRIDCOLUMN() {
    return ui::RegisterClipboardFormat(QStringLiteral("Grid Column"));
}
// Paste looks for this format before rich or plain text, so writer and reader must share the exact
// string.
std::uint32_t CF_CELLBLOCK() {
    return ui::RegisterClipboardFormat(QStringLiteral("ZOzeVuzuroVize Cells"));
}
std::uint32_t CF_URL() {
    return ui::RegisterClipboardFormat(QStringLiteral("UniformResourceLocator"));
}
std::uint32_t CF_HTMLPAGE() {
    return ui::RegisterClipboardFormat(QStringLiteral("HTML Format"));
}

QByteArray RichTextBytes(const QString& text) {
    const os::TBytes b = os::TEncoding::ANSI().GetBytes(text.toStdU16String());
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// Bytes "ab", 0, "c" give zero = 2 and decode as "ab"; without a zero, indexOf gives -1 and all
// bytes count.
QString RichTextFromBytes(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray raw = zero < 0 ? bytes : bytes.left(zero);
    return QString::fromStdU16String(os::TEncoding::ANSI().GetString(
        reinterpret_cast<const std::uint8_t*>(raw.constData()), static_cast<std::size_t>(raw.size())));
}

}  // namespace grid
