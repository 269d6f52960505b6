#pragma once
// The kernel's clipboard: the one door to the system clipboard for controls (the edit's WM_COPY,
// WM_CUT and WM_PASTE go through it) and for the grid's formats (HTML, RTF, its cells). Callers
// hold a TClipboard& and never QClipboard.
//
// Formats are numbered as in the window system: CF_TEXT and CF_UNICODETEXT for text, CF_HDROP for
// file lists, and registered names (RegisterClipboardFormat, numbers from 0xC000). Each number
// stands for a MIME type (FormatMimeType). Everything set between Open and the matching Close
// lands on the system clipboard as one set of formats; a set outside an open is its own
// transaction.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QMimeData;

namespace ui {

inline constexpr std::uint32_t CF_TEXT = 1;
inline constexpr std::uint32_t CF_UNICODETEXT = 13;
inline constexpr std::uint32_t CF_HDROP = 15;

// The MIME type the clipboard keeps "Rich Text Format" under.
inline constexpr const char* RtfMimeType = "text/rtf";

// The MIME type of a format: text/plain for the text formats, text/uri-list for file lists,
// text/html for "HTML Format", text/rtf for "Rich Text Format", and for any other registered
// name a type of ours ("application/x-zelto-" and the name in lower case with '-' for blanks).
// Empty for a number that is neither a text format nor registered.
QString FormatMimeType(std::uint32_t format);

class TClipboard {
public:
    TClipboard();
    virtual ~TClipboard();

    // Opens a transaction: it starts from what the clipboard holds; Clear and the setters change
    // that copy, and the outermost Close puts it on the system clipboard at once. Opens nest.
    void Open();
    void Close();
    bool IsOpen() const { return FOpenCount > 0; }

    // True when the clipboard holds text (an empty text counts as none).
    virtual bool HasText() const;
    // The clipboard's text, or an empty string.
    virtual QString AsText() const;
    // Replaces the whole clipboard content with the text (inside an open: empties what was set so
    // far, as the text setter of the window system's clipboard object does).
    virtual void SetAsText(const QString& text);
    virtual void Clear();
    // SetAsTextAndRtf replaces the whole content with both in one change; AsRtf is empty when the
    // clipboard holds no rich text.
    virtual void SetAsTextAndRtf(const QString& text, const QByteArray& rtf);
    virtual QByteArray AsRtf() const;

    // Any format by number: adds (or replaces) that format without emptying the others.
    bool HasFormat(std::uint32_t format) const;
    QByteArray GetFormat(std::uint32_t format) const;
    void SetFormat(std::uint32_t format, const QByteArray& data);

private:
    const QMimeData* Current() const;
    int FOpenCount = 0;
    std::unique_ptr<QMimeData> FPending;
};

// The process's clipboard object (over QGuiApplication's clipboard).
TClipboard& Clipboard();

}  // namespace ui
