#pragma once
// The kernel's text clipboard: the one door to the system clipboard for controls (the edit's
// WM_COPY, WM_CUT and WM_PASTE go through it). The clipboard layer adds more formats (HTML, RTF,
// the grid's cells) on top of the same object, so callers hold a TClipboard& and never QClipboard.
#include <QByteArray>
#include <QString>

namespace ui {

class TClipboard {
public:
    virtual ~TClipboard() = default;
    // True when the clipboard holds text (an empty text counts as none).
    virtual bool HasText() const;
    // The clipboard's text, or an empty string.
    virtual QString AsText() const;
    // Replaces the whole clipboard content with the text.
    virtual void SetAsText(const QString& text);
    virtual void Clear();
    // Rich text: the clipboard's "Rich Text Format" (MIME type text/rtf) next to its text.
    // SetAsTextAndRtf replaces the whole content with both in one change; AsRtf is empty when
    // the clipboard holds no rich text.
    virtual void SetAsTextAndRtf(const QString& text, const QByteArray& rtf);
    virtual QByteArray AsRtf() const;
};

// The MIME type the clipboard keeps "Rich Text Format" under.
inline constexpr const char* RtfMimeType = "text/rtf";

// The process's clipboard object (over QGuiApplication's clipboard).
TClipboard& Clipboard();

}  // namespace ui
