#pragma once
// The rich edit: formatted text in a QTextDocument (Qt's text engine), driven by the kernel's
// keys, mouse, focus and surfaces like the edit engine, and drawn on the control's surface through
// the painter bridge. Text comes in and goes out as RTF (rtf.h) or plain text. Character positions
// count a paragraph break as one character; `Text` gives the paragraphs joined by CR LF.
// Every change sends EN_CHANGE (WM_COMMAND) and then EN_REQUESTRESIZE (WM_NOTIFY) with the size
// the content needs; every move of the selection sends EN_SELCHANGE (WM_NOTIFY). The parent
// reflects them to the control (CN_COMMAND, CN_NOTIFY), where `Change`, `RequestSize` and
// `SelectionChange` run and fire the events.
#include <QTextDocument>
#include <functional>
#include <memory>
#include <optional>

#include "platform/rtl/streams.h"
#include "platform/ui/edit.h"
#include "platform/ui/rtf.h"

namespace ui {

// The rich edit's own messages (the edit messages of edit.h serve it too).
enum : std::uint32_t {
    EM_FORMATRANGE = WM_USER + 57,
    EM_GETCHARFORMAT = WM_USER + 58,
    EM_REQUESTRESIZE = WM_USER + 65,
    EM_SETCHARFORMAT = WM_USER + 68,
};

// WM_NOTIFY codes of the rich edit.
enum : std::uint32_t {
    EN_REQUESTRESIZE = 0x0701,
    EN_SELCHANGE = 0x0702,
};

// EM_GETCHARFORMAT / EM_SETCHARFORMAT: which characters (WParam).
enum : std::uint32_t { SCF_DEFAULT = 0, SCF_SELECTION = 1, SCF_ALL = 4 };
// The valid fields (Mask) and the effects (Effects) of a character format.
enum : std::uint32_t {
    CFM_BOLD = 0x00000001,
    CFM_ITALIC = 0x00000002,
    CFM_UNDERLINE = 0x00000004,
    CFM_STRIKEOUT = 0x00000008,
    CFM_OFFSET = 0x10000000,
    CFM_FACE = 0x20000000,
    CFM_COLOR = 0x40000000,
    CFM_SIZE = 0x80000000,
    CFE_BOLD = 0x0001,
    CFE_ITALIC = 0x0002,
    CFE_UNDERLINE = 0x0004,
    CFE_STRIKEOUT = 0x0008,
    CFE_AUTOCOLOR = 0x40000000,
};

// A character format as the messages carry it (LParam points to one). Height and Offset are
// in twips; on reading a selection, a field that differs across it is left out of Mask.
struct TCharFormat {
    std::uint32_t Mask = 0;
    std::uint32_t Effects = 0;
    int Height = 0;
    int Offset = 0;
    TColor TextColor = clNone;
    QString FaceName;
};

struct TCharRange {
    int Min = 0;
    int Max = -1;  // -1: to the end
};

// EM_FORMATRANGE's LParam: draws the characters from Chrg.Min on, laid out at the width of Rc,
// into Rc on Canvas (96 pixels per inch); the rectangles are in twips.
struct TFormatRange {
    TCanvas* Canvas = nullptr;
    TCanvas* TargetCanvas = nullptr;
    TRect Rc;
    TRect RcPage;
    TCharRange Chrg;
};

// EN_REQUESTRESIZE's record: the rectangle the content needs (client pixels from the origin).
struct TReqResize {
    NMHDR Hdr;
    TRect Rc;
};

struct TSelChange {
    NMHDR Hdr;
    TCharRange Chrg;
};

class TCustomRichEdit;

// The character attributes of the selection (SelAttributes) or of the control's default text
// (DefAttributes), read and written through EM_GETCHARFORMAT / EM_SETCHARFORMAT.
class TTextAttributes {
public:
    enum TAttributeType : std::uint8_t { atSelected, atDefaultText };
    TTextAttributes(TCustomRichEdit* edit, TAttributeType type) : FEdit(edit), FType(type) {}
    QString Name() const;
    void SetName(const QString& v);
    int Size() const;  // points
    void SetSize(int points);
    TFontStyles Style() const;
    void SetStyle(TFontStyles v);
    TColor Color() const;  // clWindowText-like automatic colour: the control font's colour
    void SetColor(TColor v);
    int Offset() const;  // twips, positive raises
    void SetOffset(int twips);
    // The format as the messages give it (the fields that are the same over the range).
    TCharFormat Get() const;
    void Set(const TCharFormat& f);

private:
    TCustomRichEdit* FEdit;
    TAttributeType FType;
};

// The paragraph attributes of the paragraphs the selection touches.
class TParaAttributes {
public:
    explicit TParaAttributes(TCustomRichEdit* edit) : FEdit(edit) {}
    // A justified paragraph reads as taLeftJustify.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment v);

private:
    TCustomRichEdit* FEdit;
};

// The paragraphs of the rich edit as lines.
class TRichEditLines {
public:
    explicit TRichEditLines(TCustomRichEdit* edit) : FEdit(edit) {}
    int Count() const;
    QString Strings(int index) const;  // empty outside the range
    void Add(const QString& line);
    void Clear();
    QString Text() const;  // every paragraph ended by CR LF
    void SetText(const QString& text);
    // RTF when the data starts with "{\rtf" (and PlainText is off), plain text otherwise: UTF-8
    // after a UTF-8 byte-order mark, the ANSI code page without one; lines break at CR LF, CR or
    // LF. The caret goes to 0, the undo buffer is emptied, EN_CHANGE is sent.
    void LoadFromStream(rtl::TStream* stream);
    // RTF, or with PlainText the lines (each ended by CR LF) in the ANSI code page.
    void SaveToStream(rtl::TStream* stream) const;

private:
    TCustomRichEdit* FEdit;
};

class TCustomRichEdit : public TCustomControl {
public:
    explicit TCustomRichEdit(TComponent* owner);
    ~TCustomRichEdit() override;

    TRichEditLines& Lines() { return FLinesView; }
    // The text as plain text, paragraphs joined by CR LF (a line break inside one as well).
    // SetText replaces it as unformatted text in the default attributes.
    QString Text() const;
    void SetText(const QString& v) { TControl::SetText(v); }
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool v) { FPlainText = v; }

    int SelStart() const { return std::min(FCaret, FAnchor); }
    int SelLength() const { return std::abs(FCaret - FAnchor); }
    QString SelText() const;
    void SetSelStart(int v) { SetSel(v, v); }
    void SetSelLength(int v) { SetSel(SelStart(), SelStart() + v); }
    // Selects [start, end), the caret at `end`; clamped to the text.
    void SetSel(int start, int end);
    void SelectAll() { SetSel(0, TextLength()); }
    // Replaces the selection with unformatted text in the attributes at its start.
    void SetSelText(const QString& v);
    int TextLength() const;
    int CaretIndex() const { return FCaret; }

    TTextAttributes& SelAttributes() { return FSelAttributes; }
    TTextAttributes& DefAttributes() { return FDefAttributes; }
    TParaAttributes& Paragraph() { return FParagraph; }

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { Perform(EM_SETREADONLY, v ? 1 : 0); }
    // Without a background: neither painting nor EM_FORMATRANGE fills behind the text.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }

    void Clear() { SetText(QString()); }
    void CopyToClipboard() { Perform(WM_COPY); }
    void CutToClipboard() { Perform(WM_CUT); }
    void PasteFromClipboard() { Perform(WM_PASTE); }
    void Undo() { Perform(WM_UNDO); }
    bool CanUndo() const { return FCanUndo; }
    void ClearUndo();

    TRect EditRect() const { return FRect; }
    // The size the content needs, as EN_REQUESTRESIZE gives it.
    TRect RequiredRect();
    // Whether EM_FORMATRANGE keeps a laid-out copy of the text (released by a call with no range).
    bool FormatCacheHeld() const { return FFormatCache != nullptr; }

    const QTextDocument& Document() const { return *FDoc; }
    // The default format of the text (the control's font until DefAttributes change it).
    const TRichCharFormat& DefaultFormat() const { return FDefault; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChange;
    // EN_REQUESTRESIZE as reflected to the control: the rectangle the content needs.
    std::function<void(TControl* sender, const TRect& rect)> OnResizeRequest;

protected:
    virtual void Change();
    virtual void SelectionChange();
    virtual void RequestSize(const TRect& rect);

    void WndProc(TMessage& m) override;
    void DefaultHandler(TMessage& m) override;
    void WMLButtonDown(TMessage& m) override;
    void WMLButtonDblClk(TMessage& m) override;
    void WMLButtonUp(TMessage& m) override;
    void WMMouseMove(TMessage& m) override;
    void CMFontChanged(TMessage& m) override;
    void Paint() override;
    void Resize() override;

private:
    friend class TRichEditLines;
    friend class TTextAttributes;
    friend class TParaAttributes;

    void KeyDownDefault(TMessage& m);
    void CharDefault(TMessage& m);
    // Replaces the selection as the user would (ReadOnly applies); `rtf` non-empty inserts it
    // formatted. Returns whether the text changed.
    bool ReplaceSelection(const QString& s, bool typing, const QByteArray& rtf = QByteArray());
    void SaveUndo(bool typing);
    void DoUndo();
    // After a change: the layout, the caret in view, FText, EN_CHANGE and EN_REQUESTRESIZE.
    void Changed(bool byUser);
    // The document was replaced by the program.
    void DocumentLoaded();
    // After a change of formats only: the layout, Modified, EN_REQUESTRESIZE.
    void FormatChanged();
    // Replaces the document with unformatted text in the default format.
    void SetPlainDocument(const QString& text);
    void MoveCaret(int pos, bool extend);
    void NotifySelection();
    void Relayout();
    void ScrollCaretIntoView();
    int CharFromPoint(int x, int y);
    TPoint PosFromChar(int index);
    TRect Insets() const;
    void DefaultRect();
    LRESULT FormatRange(const TFormatRange* range, bool render);
    TCharFormat CharFormatOf(int from, int to) const;
    void ApplyCharFormat(int from, int to, const TCharFormat& f);
    void SendNotify(std::uint32_t code, NMHDR& hdr);
    QTextCursor CursorOf(int from, int to) const;

    std::unique_ptr<QTextDocument> FDoc;
    TRichCharFormat FDefault;
    TRichEditLines FLinesView{this};
    TTextAttributes FSelAttributes{this, TTextAttributes::atSelected};
    TTextAttributes FDefAttributes{this, TTextAttributes::atDefaultText};
    TParaAttributes FParagraph{this};
    int FCaret = 0, FAnchor = 0;
    int FNotifiedCaret = 0, FNotifiedAnchor = 0;
    TRect FRect;
    bool FRectSet = false;
    int FScrollX = 0, FScrollY = 0;
    bool FWordWrap = true, FHideSelection = true, FReadOnly = false, FPlainText = false;
    bool FTransparent = false, FModified = false;
    bool FSyncing = false;  // FText is being brought up to date, not set by the program
    bool FDragging = false;
    // One-level undo: the document and selection before the last change.
    bool FCanUndo = false, FTypingRun = false;
    std::unique_ptr<QTextDocument> FUndoDoc;
    int FUndoCaret = 0, FUndoAnchor = 0;
    // EM_FORMATRANGE's laid-out copy and the width it was laid out at.
    std::unique_ptr<QTextDocument> FFormatCache;
    double FFormatCacheWidth = -1;
    int FFormatCacheRevision = -1;
    // A format set on an empty selection: what typing at that position inserts with.
    std::optional<QTextCharFormat> FInsertFormat;
    int FInsertAt = -1;
};

class TRichEdit : public TCustomRichEdit {
public:
    explicit TRichEdit(TComponent* owner) : TCustomRichEdit(owner) {}
};

}  // namespace ui
