/*
 * Keeps formatted text in a QTextDocument and makes it behave as a message-driven edit control.
 * Input, edit messages and the attribute objects arrive through Perform or DefaultHandler and end
 * in ReplaceSelection, ApplyCharFormat or MoveCaret. Edits go in a fixed order: SaveUndo clones
 * the document, the document is changed, then Changed or FormatChanged lays it out again and
 * notifies. Character formats travel as masked TCharFormat records, measured against FDefault.
 * Caret, anchor and ranges are document positions, where a paragraph break counts as one
 * character. FormatRange prints from a separate cached clone, so the control's own layout stays as
 * it is.
 */
#include "platform/ui/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/os/codepages.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/edit_commands.h"
#include "platform/ui/keys.h"
#include "platform/ui/painter_bridge.h"
#include "platform/ui/printing.h"

namespace ui {

namespace {

// Paragraph and line separators as the text gives them.
QString WithLineBreaks(QString s) {
    // Each one-character separator becomes two characters, so a position in the document is not an
    // index into the string returned here.
    s.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    s.replace(QChar(QChar::LineSeparator), QStringLiteral("\r\n"));
    return s;
}

// CR LF, a lone CR and a lone LF all break a paragraph.
QString NormalizedBreaks(QString s) {
    // CR LF has to go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", with an
    // empty paragraph in between.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

TCharFormat ToMessageFormat(const TRichCharFormat& r) {
    TCharFormat f;
    // A single character format knows all of its fields, so the whole mask is set; CharFormatOf
    // later clears the bits of fields that vary over a range.
    f.Mask =
        CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_OFFSET | CFM_FACE | CFM_COLOR | CFM_SIZE;
    if (r.Style & fsBold) f.Effects |= CFE_BOLD;
    if (r.Style & fsItalic) f.Effects |= CFE_ITALIC;
    if (r.Style & fsUnderline) f.Effects |= CFE_UNDERLINE;
    if (r.Style & fsStrikeOut) f.Effects |= CFE_STRIKEOUT;
    // clNone is how TRichCharFormat stores the automatic colour. TextColor then holds clNone too,
    // so readers must test CFE_AUTOCOLOR first.
    if (r.Color == clNone) f.Effects |= CFE_AUTOCOLOR;
    f.TextColor = r.Color;
    // Half points to twips, 20 to the point: 12 pt is 24 half points and gives 240.
    f.Height = r.HalfPoints * 10;
    f.Offset = r.OffsetTwips;
    f.FaceName = r.Name;
    return f;
}

// The fields of `f` that its mask names, written over `r`.
void ApplyMasked(TRichCharFormat& r, const TCharFormat& f) {
    // A style changes only when the mask names it, and the effect bit then says whether it is set
    // or cleared. With bold and italic in r, a mask of CFM_BOLD and no effects leaves italic
    // alone.
    auto style = [&](std::uint32_t mask, std::uint32_t effect, TFontStyle bit) {
        if (!(f.Mask & mask)) return;
        r.Style = static_cast<TFontStyles>(f.Effects & effect ? r.Style | bit : r.Style & ~bit);
    };
    style(CFM_BOLD, CFE_BOLD, fsBold);
    style(CFM_ITALIC, CFE_ITALIC, fsItalic);
    style(CFM_UNDERLINE, CFE_UNDERLINE, fsUnderline);
    style(CFM_STRIKEOUT, CFE_STRIKEOUT, fsStrikeOut);
    if (f.Mask & CFM_COLOR) r.Color = f.Effects & CFE_AUTOCOLOR ? clNone : f.TextColor;
    // Twips back to half points, rounded down: 245 gives 24. Zero and negative heights end up as
    // 1, so a run never gets an empty size.
    if (f.Mask & CFM_SIZE) r.HalfPoints = std::clamp(f.Height / 10, 1, RtfMaxHalfPoints);
    if (f.Mask & CFM_OFFSET)
        r.OffsetTwips = std::clamp(f.Offset, -10 * RtfMaxHalfPoints, 10 * RtfMaxHalfPoints);
    // An empty face name is ignored even when the mask names it, so a run keeps the font name it
    // had.
    if ((f.Mask & CFM_FACE) && !f.FaceName.isEmpty()) r.Name = f.FaceName;
}

// The mask bits of the fields in which two formats differ.
std::uint32_t Differences(const TCharFormat& a, const TCharFormat& b) {
    std::uint32_t d = 0;
    const std::uint32_t effects = a.Effects ^ b.Effects;
    if (effects & CFE_BOLD) d |= CFM_BOLD;
    if (effects & CFE_ITALIC) d |= CFM_ITALIC;
    if (effects & CFE_UNDERLINE) d |= CFM_UNDERLINE;
    if (effects & CFE_STRIKEOUT) d |= CFM_STRIKEOUT;
    // The automatic flag is compared as well as the colour value, since either one changes what is
    // drawn.
    if ((effects & CFE_AUTOCOLOR) || a.TextColor != b.TextColor) d |= CFM_COLOR;
    if (a.Height != b.Height) d |= CFM_SIZE;
    if (a.Offset != b.Offset) d |= CFM_OFFSET;
    if (a.FaceName != b.FaceName) d |= CFM_FACE;
    return d;
}

// The caret's rectangle in document coordinates: the left edge of character `index`, one line high.
QRectF CaretRect(QTextDocument& doc, int index) {
    // An index past the end finds no block; the last one stands in, so there is still a rectangle
    // to scroll to.
    QTextBlock block = doc.findBlock(index);
    if (!block.isValid()) block = doc.lastBlock();
    const QRectF br = doc.documentLayout()->blockBoundingRect(block);  // lays the block out
    QTextLayout* layout = block.layout();
    // Without any laid-out line the block's own rectangle gives the caret its place and height.
    if (!layout || layout->lineCount() == 0) return QRectF(br.left(), br.top(), 1, br.height());
    // A block's length includes its separator, so "abc" has length 4 and offsets 0 to 3 are valid,
    // 3 being the place after the "c".
    const int rel = std::clamp(index - block.position(), 0, std::max(0, block.length() - 1));
    QTextLine line = layout->lineForTextPosition(rel);
    if (!line.isValid()) line = layout->lineAt(layout->lineCount() - 1);
    const qreal x = line.cursorToX(rel);
    // Line coordinates are relative to the block's layout, so the layout's position is added to
    // reach document coordinates.
    return QRectF(layout->position().x() + x, layout->position().y() + line.y(), 1, line.height());
}

}  // namespace

// ---- attributes and lines ---------------------------------------------------------------------

TCharFormat TTextAttributes::Get() const {
    // The record is filled in through its address while Perform runs, so it can live on the stack.
    TCharFormat f;
    FEdit->Perform(EM_GETCHARFORMAT, FType == atSelected ? SCF_SELECTION : SCF_DEFAULT,
                   reinterpret_cast<LPARAM>(&f));
    return f;
}
void TTextAttributes::Set(const TCharFormat& f) {
    FEdit->Perform(EM_SETCHARFORMAT, FType == atSelected ? SCF_SELECTION : SCF_DEFAULT,
                   reinterpret_cast<LPARAM>(&f));
}
QString TTextAttributes::Name() const {
    return Get().FaceName;
}
int TTextAttributes::Size() const {
    // Twips to whole points, rounded down: a 10.5 pt run has 210 twips and reads as 10.
    return Get().Height / 20;
}
TFontStyles TTextAttributes::Style() const {
    const std::uint32_t e = Get().Effects;
    return static_cast<TFontStyles>((e & CFE_BOLD ? fsBold : 0) | (e & CFE_ITALIC ? fsItalic : 0) |
                                    (e & CFE_UNDERLINE ? fsUnderline : 0) |
                                    (e & CFE_STRIKEOUT ? fsStrikeOut : 0));
}
TColor TTextAttributes::Color() const {
    const TCharFormat f = Get();
    // Automatic colour is answered as the control's current font colour, so a caller gets a colour
    // it can draw with.
    return f.Effects & CFE_AUTOCOLOR ? FEdit->Font().Color() : f.TextColor;
}
int TTextAttributes::Offset() const {
    return Get().Offset;
}
void TTextAttributes::SetName(const QString& v) {
    TCharFormat f;
    f.Mask = CFM_FACE;
    f.FaceName = v;
    Set(f);
}
void TTextAttributes::SetSize(int points) {
    TCharFormat f;
    f.Mask = CFM_SIZE;
    f.Height = points * 20;
    Set(f);
}
void TTextAttributes::SetStyle(TFontStyles v) {
    TCharFormat f;
    // All four styles are named in the mask, so those missing from v are switched off rather than
    // left as they were.
    f.Mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    const std::uint32_t none = 0;
    f.Effects = (v & fsBold ? CFE_BOLD : none) | (v & fsItalic ? CFE_ITALIC : none) |
                (v & fsUnderline ? CFE_UNDERLINE : none) | (v & fsStrikeOut ? CFE_STRIKEOUT : none);
    Set(f);
}
void TTextAttributes::SetColor(TColor v) {
    TCharFormat f;
    f.Mask = CFM_COLOR;
    // The window text colour is the automatic colour: it follows the control's font.
    if (v == clWindowText || v == clNone)
        f.Effects = CFE_AUTOCOLOR;
    else
        f.TextColor = v;
    Set(f);
}
void TTextAttributes::SetOffset(int twips) {
    TCharFormat f;
    f.Mask = CFM_OFFSET;
    f.Offset = twips;
    Set(f);
}

TAlignment TParaAttributes::Alignment() const {
    const QTextBlock b = FEdit->FDoc->findBlock(FEdit->SelStart());
    const Qt::Alignment a = TRichParaFormat::FromQt(b.blockFormat()).Align;
    // The answer is that of the paragraph holding the selection's start; any alignment other than
    // centred or right reads as left.
    return a == Qt::AlignHCenter ? taCenter : a == Qt::AlignRight ? taRightJustify : taLeftJustify;
}

void TParaAttributes::SetAlignment(TAlignment v) {
    QTextDocument& doc = *FEdit->FDoc;
    const int from = FEdit->SelStart(), to = from + FEdit->SelLength();
    // The snapshot must come before the first block is changed, or undo would bring back a partly
    // aligned text.
    FEdit->SaveUndo(false);
    // The end is inclusive: with "ab" at 0 and "cd" at 3, a selection from 0 to 3 aligns both
    // paragraphs. With no selection just the caret's paragraph is reached, as the next one starts
    // beyond it.
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        TRichParaFormat p = TRichParaFormat::FromQt(b.blockFormat());
        p.Align = v == taCenter ? Qt::AlignHCenter : v == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
        // The block's own format is the base that the paragraph settings are written over.
        QTextBlockFormat bf = b.blockFormat();
        p.ApplyTo(bf);
        QTextCursor c(b);
        c.setBlockFormat(bf);
    }
    FEdit->FormatChanged();
}

int TRichEditLines::Count() const {
    const QTextDocument& doc = *FEdit->FDoc;
    if (FEdit->TextLength() == 0) return 0;
    // An empty last paragraph is the end of the line before it and not a line of its own:
    // "a\r\nb\r\n" has three blocks and counts 2.
    return doc.blockCount() - (doc.lastBlock().length() <= 1 ? 1 : 0);
}

QString TRichEditLines::Strings(int index) const {
    // An index out of range answers an empty string, which looks the same as an empty line.
    if (index < 0 || index >= Count()) return QString();
    return WithLineBreaks(FEdit->FDoc->findBlockByNumber(index).text());
}

void TRichEditLines::Add(const QString& line) {
    const int n = Count();
    QTextCursor c(FEdit->FDoc.get());
    c.movePosition(QTextCursor::End);
    // A new paragraph is needed only when the last one holds text. After "a\r\n" the empty last
    // paragraph takes the line itself, so no blank line appears between.
    if (n > 0 && FEdit->FDoc->lastBlock().length() > 1) c.insertBlock();
    c.insertText(NormalizedBreaks(line));
    // The program added the line, so the modified flag stays as it was, though the change is still
    // notified.
    FEdit->Changed(false);
}

void TRichEditLines::Clear() {
    FEdit->SetText(QString());
}

QString TRichEditLines::Text() const {
    QString s;
    // Each line gets a break after it, the last one too, unlike the control's own Text, which puts
    // breaks only between paragraphs.
    for (int i = 0, n = Count(); i < n; ++i) s += Strings(i) + QStringLiteral("\r\n");
    return s;
}

void TRichEditLines::SetText(const QString& text) {
    // One closing break is dropped, the counterpart of the one Text adds: "a\r\nb\r\n" becomes two
    // paragraphs, not three. Only one goes, so "a\r\n\r\n" keeps its empty second paragraph.
    QString t = text;
    if (t.endsWith(QStringLiteral("\r\n")))
        t.chop(2);
    else if (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    FEdit->SetPlainDocument(t);
    // Caret, scroll offsets and undo still belong to the replaced document until this call resets
    // them.
    FEdit->DocumentLoaded();
}

void TRichEditLines::LoadFromStream(rtl::TStream* stream) {
    if (!stream) return;
    const std::vector<std::uint8_t> bytes = stream->ReadRest();
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // In plain-text mode RTF is not interpreted; its source is loaded as ordinary text.
    if (!FEdit->FPlainText && IsRtf(data)) {
        // Read into a fresh document: one that is laid out would lay out again at every run.
        auto doc = std::make_unique<QTextDocument>();
        ReadRtf(data, *doc, FEdit->FDefault);
        FEdit->FDoc = std::move(doc);
        FEdit->DocumentLoaded();
        return;
    }
    // A UTF-8 byte order mark selects UTF-8 and its three bytes are skipped; data without it is
    // read as ANSI.
    std::u16string text;
    if (data.startsWith("\xEF\xBB\xBF"))
        text = os::TEncoding::UTF8().GetString(bytes.data() + 3, bytes.size() - 3);
    else
        text = os::TEncoding::ANSI().GetString(bytes);
    SetText(QString::fromStdU16String(text));
}

void TRichEditLines::SaveToStream(rtl::TStream* stream) const {
    if (!stream) return;
    // Plain text is written as ANSI with no mark in front, the form LoadFromStream falls back to.
    // The view points into t, which has to stay alive until GetBytes returns.
    if (FEdit->FPlainText) {
        const QString t = Text();
        const os::TBytes b = os::TEncoding::ANSI().GetBytes(std::u16string_view(
            reinterpret_cast<const char16_t*>(t.utf16()), static_cast<std::size_t>(t.size())));
        stream->WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
        return;
    }
    const QByteArray rtf = WriteRtf(*FEdit->FDoc, FEdit->FDefault);
    stream->WriteBuffer(rtf.constData(), rtf.size());
}

// ---- the control ------------------------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* owner)
    : TCustomControl(owner), FDoc(std::make_unique<QTextDocument>()) {
    SetControlStyle(ControlStyle() | csOpaque);
    SetTabStop(true);
    SetColor(clWindow);
    // The default format is taken from the font before SetPlainDocument runs, because that call
    // builds the empty document with it.
    FDefault.Name = Font().Name();
    FDefault.HalfPoints = std::max(1, Font().Size() * 2);
    FDefault.Style = Font().Style();
    SetBounds(Left(), Top(), 185, 89);
    SetPlainDocument(QString());
    Relayout();
}

TCustomRichEdit::~TCustomRichEdit() = default;

QString TCustomRichEdit::Text() const {
    QString s;
    for (QTextBlock b = FDoc->begin(); b.isValid(); b = b.next()) {
        // Breaks go between paragraphs only. "a" and "b" give "a\r\nb", four characters, while
        // TextLength counts three, so caret positions must not be used to index this string.
        if (b != FDoc->begin()) s += QStringLiteral("\r\n");
        s += WithLineBreaks(b.text());
    }
    return s;
}

int TCustomRichEdit::TextLength() const {
    // Qt counts the final paragraph's separator as a character, so an empty document has 1 and
    // gives 0 here.
    return std::max(0, FDoc->characterCount() - 1);
}

QTextCursor TCustomRichEdit::CursorOf(int from, int to) const {
    QTextCursor c(FDoc.get());
    const int n = TextLength();
    // The first position becomes the cursor's anchor and the second its moving end. They may come
    // in either order, and both are held within the text, because QTextCursor refuses a position
    // outside the document.
    c.setPosition(std::clamp(from, 0, n));
    c.setPosition(std::clamp(to, 0, n), QTextCursor::KeepAnchor);
    return c;
}

QString TCustomRichEdit::SelText() const {
    return WithLineBreaks(CursorOf(FAnchor, FCaret).selectedText());
}

void TCustomRichEdit::SetSel(int start, int end) {
    const int n = TextLength();
    // The anchor is set first, then MoveCaret extends from it; an end before the start gives a
    // selection whose caret is at its front.
    FAnchor = std::clamp(start, 0, n);
    MoveCaret(end, true);
}

void TCustomRichEdit::SetSelText(const QString& v) {
    // The flag is put back to its earlier value afterwards, so a read-only control stays read-only
    // for the user.
    const bool ro = FReadOnly;
    FReadOnly = false;  // the program's replacement is not the user's typing
    ReplaceSelection(v, false);
    FReadOnly = ro;
}

void TCustomRichEdit::SetWordWrap(bool v) {
    if (FWordWrap == v) return;
    FWordWrap = v;
    // Wrapped text is not scrolled sideways, so an offset left from the unwrapped state would hide
    // the start of the lines.
    FScrollX = 0;
    Relayout();
    Invalidate();
}

void TCustomRichEdit::SetHideSelection(bool v) {
    FHideSelection = v;
    Invalidate();
}

void TCustomRichEdit::SetTransparent(bool v) {
    FTransparent = v;
    Invalidate();
}

void TCustomRichEdit::ClearUndo() {
    FCanUndo = false;
    FTypingRun = false;
    FUndoDoc.reset();
}

void TCustomRichEdit::SetPlainDocument(const QString& text) {
    // Only the document is replaced here. Unless the text was and stays empty, DocumentLoaded has
    // to follow, since caret, undo and the waiting insert format still refer to the old one.
    FDoc = std::make_unique<QTextDocument>();
    QTextCursor c(FDoc.get());
    const QTextCharFormat f = FDefault.ToQt();
    // An empty paragraph has no characters to carry a format, so the default is also set on the
    // block itself.
    c.setBlockCharFormat(f);
    c.insertText(NormalizedBreaks(text), f);
}

void TCustomRichEdit::DocumentLoaded() {
    // The state is reset before Changed, which scrolls to the caret and notifies. EN_CHANGE is
    // therefore sent for a load as well, but the text counts as unmodified.
    FCaret = FAnchor = 0;
    FScrollX = FScrollY = 0;
    ClearUndo();
    FInsertFormat.reset();
    FModified = false;
    Changed(false);
}

void TCustomRichEdit::DefaultRect() {
    // The default rectangle leaves one pixel free at the left and right edges.
    FRect = {1, 0, ClientWidth() - 1, ClientHeight()};
}

TRect TCustomRichEdit::Insets() const {
    // The set rectangle is turned into distances from the client edges: a client width of 185 and
    // a right edge of 180 give 5. A rectangle reaching outside the client area gives 0.
    if (!FRectSet) return {1, 0, 1, 0};
    return {std::max(0, FRect.Left), std::max(0, FRect.Top), std::max(0, ClientWidth() - FRect.Right),
            std::max(0, ClientHeight() - FRect.Bottom)};
}

void TCustomRichEdit::Relayout() {
    // Until a rectangle is set by message, the formatting rectangle follows the client size at
    // each layout.
    if (!FRectSet) DefaultRect();
    // Each setting lays the whole text out again, so only what differs is set.
    if (FDoc->documentMargin() != 0) FDoc->setDocumentMargin(0);
    QTextOption o = FDoc->defaultTextOption();
    const auto wrap = FWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
    if (o.wrapMode() != wrap) {
        o.setWrapMode(wrap);
        FDoc->setDefaultTextOption(o);
    }
    // The width is kept at 1 or more, because Qt takes a text width of -1 as no width at all.
    const int width = std::max(1, FRect.Width());
    if (FDoc->textWidth() != width) FDoc->setTextWidth(width);
}

TRect TCustomRichEdit::RequiredRect() {
    // The sizes below are read from the layout, so it has to be current first.
    Relayout();
    const TRect in = Insets();
    // Wrapped text takes the client's width; unwrapped text takes its natural width, rounded up.
    // An ideal width of 120.4 with insets of 1 and 1 asks for 123.
    const int w =
        FWordWrap ? ClientWidth() : static_cast<int>(std::ceil(FDoc->idealWidth())) + in.Left + in.Right;
    const int h = static_cast<int>(std::ceil(FDoc->size().height())) + in.Top + in.Bottom;
    return {0, 0, w, h};
}

void TCustomRichEdit::SendNotify(std::uint32_t code, NMHDR& hdr) {
    // Receivers cast the header's address back to the record that contains it, as WndProc does, so
    // the header must be that record's first field and the record must live until Perform returns.
    hdr.hwndFrom = HandleOf(this);
    hdr.idFrom = static_cast<std::uintptr_t>(ControlId());
    hdr.code = code;
    if (Parent())
        Parent()->Perform(WM_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&hdr));
    else
        Perform(CN_NOTIFY, static_cast<WPARAM>(ControlId()), reinterpret_cast<LPARAM>(&hdr));
}

void TCustomRichEdit::Changed(bool byUser) {
    Relayout();
    // The new text may be shorter than the old, so both ends are pulled inside it before the caret
    // is looked up for scrolling.
    FCaret = std::min(FCaret, TextLength());
    FAnchor = std::min(FAnchor, TextLength());
    ScrollCaretIntoView();
    // Setting the inherited text brings CM_TEXTCHANGED, whose handler would rebuild the document
    // from plain text and lose all formatting. The flag makes that handler do nothing.
    FSyncing = true;
    TControl::SetText(Text());
    FSyncing = false;
    if (byUser) FModified = true;
    Invalidate();
    // EN_CHANGE goes out after the document, caret and inherited text agree, so a handler reading
    // the control sees the new state.
    if (Parent())
        NotifyParent(EN_CHANGE);
    else
        Perform(CN_COMMAND, static_cast<WPARAM>(EN_CHANGE) << 16, static_cast<LPARAM>(HandleOf(this)));
    TReqResize req;
    req.Rc = RequiredRect();
    SendNotify(EN_REQUESTRESIZE, req.Hdr);
    NotifySelection();
}

// For changes of looks only: the characters and positions are the same, so EN_CHANGE and
// EN_SELCHANGE are not sent, but the needed size may differ and is reported.
void TCustomRichEdit::FormatChanged() {
    Relayout();
    FModified = true;
    Invalidate();
    TReqResize req;
    req.Rc = RequiredRect();
    SendNotify(EN_REQUESTRESIZE, req.Hdr);
}

void TCustomRichEdit::NotifySelection() {
    // Caret and anchor are compared one by one, so reversing a selection's direction notifies too.
    // The reported range itself runs from low to high.
    if (FCaret == FNotifiedCaret && FAnchor == FNotifiedAnchor) return;
    FNotifiedCaret = FCaret;
    FNotifiedAnchor = FAnchor;
    TSelChange sc;
    sc.Chrg = {SelStart(), SelStart() + SelLength()};
    SendNotify(EN_SELCHANGE, sc.Hdr);
}

void TCustomRichEdit::Change() {
    if (OnChange) OnChange(this);
}
void TCustomRichEdit::SelectionChange() {
    if (OnSelectionChange) OnSelectionChange(this);
}
void TCustomRichEdit::RequestSize(const TRect& rect) {
    if (OnResizeRequest) OnResizeRequest(this, rect);
}

void TCustomRichEdit::SaveUndo(bool typing) {
    // A run of typing shares the snapshot taken before its first character, so typing "abc" and
    // undoing removes all three. MoveCaret, DoUndo and any edit that is not typing end the run.
    if (typing && FTypingRun && FCanUndo) return;
    // Must be called before the document is changed. There is one level: a new snapshot replaces
    // the last.
    FUndoDoc.reset(FDoc->clone());
    FUndoCaret = FCaret;
    FUndoAnchor = FAnchor;
    FCanUndo = true;
    FTypingRun = typing;
}

void TCustomRichEdit::DoUndo() {
    if (!FCanUndo || FReadOnly) return;
    // The two states swap, so undoing again redoes.
    std::swap(FDoc, FUndoDoc);
    // The caret and anchor are positions in their own document and have to swap together with it,
    // before Changed clamps them to the current text.
    std::swap(FCaret, FUndoCaret);
    std::swap(FAnchor, FUndoAnchor);
    // The next typed character must take a fresh snapshot; otherwise it would join a run that
    // belongs to the other state.
    FTypingRun = false;
    FInsertFormat.reset();
    Changed(true);
}

bool TCustomRichEdit::ReplaceSelection(const QString& s, bool typing, const QByteArray& rtf) {
    if (FReadOnly) return false;
    // With nothing to insert and nothing selected there is no edit, so the existing undo state is
    // left alone.
    if (s.isEmpty() && rtf.isEmpty() && FCaret == FAnchor) return false;
    SaveUndo(typing);
    QTextCursor c = CursorOf(FAnchor, FCaret);
    if (!rtf.isEmpty()) {
        // RTF is read into a document of its own and inserted as a fragment, which brings its
        // formatting along. When RTF is given, s is not used.
        QTextDocument pasted;
        ReadRtf(rtf, pasted, FDefault);
        c.insertFragment(QTextDocumentFragment(&pasted));
    } else {
        // A format chosen with nothing selected is used only at the position where it was chosen.
        if (FInsertFormat && FInsertAt == c.selectionStart()) c.setCharFormat(*FInsertFormat);
        c.insertText(NormalizedBreaks(s));
    }
    FInsertFormat.reset();
    // The caret is set directly because MoveCaret would end the typing run, and each typed
    // character would then be a separate undo step.
    FCaret = FAnchor = c.position();
    Changed(true);
    return true;
}

void TCustomRichEdit::MoveCaret(int pos, bool extend) {
    FCaret = std::clamp(pos, 0, TextLength());
    // Without extend the anchor follows the caret, which removes the selection.
    if (!extend) FAnchor = FCaret;
    FTypingRun = false;
    // The waiting format survives a move that ends where it was chosen and is dropped by any
    // other.
    if (FInsertAt != SelStart()) FInsertFormat.reset();
    ScrollCaretIntoView();
    Invalidate();
    NotifySelection();
}

void TCustomRichEdit::ScrollCaretIntoView() {
    // Scrolls by the least amount that shows the caret. With a view 60 high at offset 0 and a
    // caret from 70 to 84.5, the offset becomes 85 - 60 = 25. For a line taller than the view the
    // bottom test comes last and decides.
    const QRectF r = CaretRect(*FDoc, FCaret);
    const int h = std::max(1, FRect.Height()), w = std::max(1, FRect.Width());
    if (r.top() < FScrollY) FScrollY = static_cast<int>(std::floor(r.top()));
    if (r.bottom() > FScrollY + h) FScrollY = static_cast<int>(std::ceil(r.bottom())) - h;
    FScrollY = std::max(0, FScrollY);
    if (FWordWrap) {
        FScrollX = 0;
    } else {
        if (r.left() < FScrollX) FScrollX = static_cast<int>(std::floor(r.left()));
        // One extra pixel leaves room for the caret itself: a caret at 200 in a view 100 wide
        // gives an offset of 101.
        if (r.left() + 1 > FScrollX + w) FScrollX = static_cast<int>(std::ceil(r.left())) + 1 - w;
        FScrollX = std::max(0, FScrollX);
    }
}

TPoint TCustomRichEdit::PosFromChar(int index) {
    const QRectF r = CaretRect(*FDoc, std::clamp(index, 0, TextLength()));
    // Document coordinates become client coordinates by taking off the scroll offsets; a character
    // scrolled out of view gets a point outside the rectangle, possibly negative.
    return {FRect.Left - FScrollX + static_cast<int>(std::floor(r.left())),
            FRect.Top - FScrollY + static_cast<int>(std::floor(r.top()))};
}

int TCustomRichEdit::CharFromPoint(int x, int y) {
    const double height = FDoc->size().height();
    // The height is held just inside the text, so a point above it hits the first line and a point
    // below it the last, with the horizontal position still counting.
    const double dy = std::clamp<double>(y - FRect.Top + FScrollY, 0.0, std::max(0.0, height - 0.5));
    const double dx = std::max<double>(0.0, x - FRect.Left + FScrollX);
    const int pos = FDoc->documentLayout()->hitTest(QPointF(dx, dy), Qt::FuzzyHit);
    return pos < 0 ? TextLength() : std::clamp(pos, 0, TextLength());
}

TCharFormat TCustomRichEdit::CharFormatOf(int from, int to) const {
    if (from >= to) {
        // A format waiting at this place is what typing would use, so it is answered before that
        // of the neighbouring text.
        if (FInsertFormat && FInsertAt == from)
            return ToMessageFormat(TRichCharFormat::FromQt(*FInsertFormat, FDefault));
        QTextCursor c = CursorOf(from, from);
        // At a paragraph's start the format is that of its first character.
        if (c.atBlockStart() && !c.atBlockEnd()) c.movePosition(QTextCursor::NextCharacter);
        return ToMessageFormat(TRichCharFormat::FromQt(c.charFormat(), FDefault));
    }
    // The result holds the first run's values, and its mask keeps only the fields on which the
    // other runs agree. For a bold "ab" followed by a regular "cd" CFM_BOLD is cleared and the
    // rest stays. Comparing with the first run is enough, since two runs that differ cannot both
    // equal it.
    std::optional<TCharFormat> first;
    std::uint32_t differ = 0;
    for (QTextBlock b = FDoc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Runs that merely touch the range at either end do not count.
            if (frag.position() + frag.length() <= from || frag.position() >= to) continue;
            const TCharFormat f = ToMessageFormat(TRichCharFormat::FromQt(frag.charFormat(), FDefault));
            if (!first)
                first = f;
            else
                differ |= Differences(*first, f);
        }
    }
    // A range without any run, such as a lone paragraph break, answers the default format.
    TCharFormat r = first ? *first : ToMessageFormat(FDefault);
    r.Mask &= ~differ;
    return r;
}

void TCustomRichEdit::ApplyCharFormat(int from, int to, const TCharFormat& f) {
    SaveUndo(false);
    if (from >= to) {
        // Nothing selected: the format waits for what is typed here.
        TRichCharFormat r = TRichCharFormat::FromQt(CursorOf(from, from).charFormat(), FDefault);
        ApplyMasked(r, f);
        FInsertFormat = r.ToQt();
        FInsertAt = from;
        // An empty document has no characters to show the new format, so its one paragraph takes
        // it as well.
        if (TextLength() == 0) QTextCursor(FDoc.get()).setBlockCharFormat(*FInsertFormat);
        return;
    }
    // Collected first: changing formats splits and merges the fragments being walked.
    std::vector<std::pair<int, int>> pieces;
    // Runs parallel to pieces: entry i is the finished format for piece i.
    std::vector<QTextCharFormat> formats;
    for (QTextBlock b = FDoc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Cuts the run to the range: a run from 0 to 10 with a range from 4 to 7 gives 4 to 7.
            // Each piece keeps its other fields, so making mixed text bold does not level its
            // fonts or colours.
            const int s = std::max(from, frag.position()), e = std::min(to, frag.position() + frag.length());
            if (s >= e) continue;
            TRichCharFormat r = TRichCharFormat::FromQt(frag.charFormat(), FDefault);
            ApplyMasked(r, f);
            pieces.emplace_back(s, e);
            formats.push_back(r.ToQt());
        }
    }
    // Setting formats moves no characters, so the collected positions stay right from one piece to
    // the next.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        CursorOf(pieces[i].first, pieces[i].second).setCharFormat(formats[i]);
    FormatChanged();
}

LRESULT TCustomRichEdit::FormatRange(const TFormatRange* range, bool render) {
    // A null range ends a print job: the laid-out clone is freed and the next call builds a new
    // one.
    if (!range) {
        FFormatCache.reset();
        FFormatCacheWidth = -1;
        return 0;
    }
    // Twips to the canvas's pixels at the canvas's resolution, each edge rounded to the nearest
    // pixel. The text is laid out in pixels at 96 per inch, as its fonts are sized, and drawn
    // scaled to the canvas, so a printer canvas gets the same lines, only finer.
    const int dpi = range->Canvas && range->Canvas->PixelsPerInch() > 0 ? range->Canvas->PixelsPerInch() : 96;
    // At 600 dpi the scale is 6.25, and an inch of 1440 twips becomes 600 pixels.
    const double scale = dpi / 96.0;
    auto px = [dpi](int twips) {
        return static_cast<int>(std::lround(twips * static_cast<double>(dpi) / 1440.0));
    };
    const TRect rc{px(range->Rc.Left), px(range->Rc.Top), px(range->Rc.Right), px(range->Rc.Bottom)};
    const int length = TextLength();
    const int from = std::clamp(range->Chrg.Min, 0, length);
    // A negative maximum means up to the end of the text, and one before the start gives an empty
    // range.
    const int to = range->Chrg.Max < 0 || range->Chrg.Max > length ? length : std::max(from, range->Chrg.Max);
    // Nothing fits an empty rectangle. The start is returned unchanged, so a caller that loops
    // over pages makes no progress with one.
    if (rc.Width() <= 0 || rc.Height() <= 0) return from;
    // Canvas pixels back to layout pixels: 4500 pixels at 600 dpi are a layout width of 720.
    const double layoutWidth = rc.Width() / scale;
    // Laying out is the costly part, so measuring, drawing and the following pages share one clone
    // while width and document revision stay the same. Using a clone keeps the width and wrapping
    // on screen untouched.
    if (!FFormatCache || FFormatCacheWidth != layoutWidth || FFormatCacheRevision != FDoc->revision()) {
        FFormatCache.reset(FDoc->clone());
        FFormatCache->setDocumentMargin(0);
        QTextOption o = FFormatCache->defaultTextOption();
        // Printed text wraps to the rectangle even when the control itself shows it unwrapped.
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        FFormatCache->setDefaultTextOption(o);
        FFormatCache->setTextWidth(layoutWidth);
        FFormatCacheWidth = layoutWidth;
        FFormatCacheRevision = FDoc->revision();
    }
    QTextDocument& doc = *FFormatCache;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // Whole lines from the one holding `from`, while they fit the rectangle's height. The first
    // line is always taken, whole, even when it is taller than the rectangle, as the rich edit
    // control does: a cell inset below a line's height still shows its text, and every page moves
    // on.
    double top = -1, bottom = -1;
    // Stands when the loop runs out of text; otherwise it becomes the start of the first line that
    // did not fit, where the next page begins.
    int next = to;
    bool done = false;
    for (QTextBlock b = doc.findBlock(from); b.isValid() && !done; b = b.next()) {
        // Called for its effect: the block is laid out, so its lines can be read below.
        layout->blockBoundingRect(b);
        QTextLayout* tl = b.layout();
        for (int i = 0; tl && i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const int start = b.position() + line.textStart();
            // A paragraph's last line also owns its separator. An empty paragraph's line thus
            // covers one position and is found when `from` points at it.
            const int end = start + line.textLength() + (i + 1 == tl->lineCount() ? 1 : 0);
            // Skips lines that end before `from`; a line that merely contains it is taken whole.
            if (end <= from && start < from) continue;
            if (start >= to) {
                next = to;
                done = true;
                break;
            }
            const double y = tl->position().y() + line.y();
            if (top < 0) top = y;
            if (bottom >= 0 && (y + line.height() - top) * scale > rc.Height()) {
                next = start;
                done = true;
                break;
            }
            bottom = y + line.height();
        }
    }
    if (render && range->Canvas && top >= 0 && bottom > top) {
        TCanvas& canvas = *range->Canvas;
        if (!FTransparent) {
            canvas.Brush.SetStyle(bsSolid);
            canvas.Brush.SetColor(Color());
            canvas.FillRect(rc);
        }
        // A canvas on a painter device (a printer has no surface) is drawn through its own
        // painter; any other through the bridge to its surface.
        std::optional<TPainterBridge> bridge;
        QPainter* p = nullptr;
        auto* device = dynamic_cast<TPainterCanvas*>(&canvas);
        // The painter is used directly, past the canvas's own coordinate conversion, so the canvas
        // origin has to be added by hand.
        if (device && device->Painter() && device->Painter()->isActive()) {
            p = device->Painter();
            p->save();
            p->translate(device->Origin().X, device->Origin().Y);
        } else {
            bridge.emplace(canvas);
            p = &bridge->Painter();
            p->save();
        }
        // Clipped before scaling, so in canvas pixels, and to the height of the lines taken: a
        // line left for the next page does not show at the bottom.
        p->setClipRect(QRectF(rc.Left, rc.Top, rc.Width(), (bottom - top) * scale), Qt::IntersectClip);
        // Together these steps put document height `top` at the rectangle's top. With top 300,
        // scale 6.25 and a rectangle starting at 50, a point at 310 lands on 50 + 62.5 = 112.5.
        // Their order matters, as each works in the units left by the one before.
        p->translate(rc.Left, rc.Top);
        p->scale(scale, scale);
        p->translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, ToQColor(Font().Color()));
        // This clip is in document coordinates, unlike the painter's clip above.
        ctx.clip = QRectF(0, top, layoutWidth, bottom - top);
        layout->draw(p, ctx);
        // The canvas goes on using a device's painter after this call, so clip and transform must
        // be put back.
        p->restore();
    }
    return next;
}

// ---- messages ---------------------------------------------------------------------------------

void TCustomRichEdit::WndProc(TMessage& m) {
    // The control's own notifications come back here and are turned into event calls; they are not
    // passed on to the inherited WndProc.
    if (m.Msg == CN_COMMAND && HiWord(m.WParam) == EN_CHANGE) {
        Change();
        return;
    }
    if (m.Msg == CN_NOTIFY && m.LParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
        if (hdr->code == EN_REQUESTRESIZE) {
            RequestSize(reinterpret_cast<const TReqResize*>(m.LParam)->Rc);
            return;
        }
        if (hdr->code == EN_SELCHANGE) {
            SelectionChange();
            return;
        }
    }
    TCustomControl::WndProc(m);
}

void TCustomRichEdit::WMLButtonDown(TMessage& m) {
    // The default action runs first here and in the other mouse handlers, so the inherited
    // handling finds caret, selection and drag state already up to date.
    DefaultHandler(m);
    TCustomControl::WMLButtonDown(m);
}
void TCustomRichEdit::WMLButtonDblClk(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMLButtonDblClk(m);
}
void TCustomRichEdit::WMLButtonUp(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMLButtonUp(m);
}
void TCustomRichEdit::WMMouseMove(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMMouseMove(m);
}

void TCustomRichEdit::CMFontChanged(TMessage& m) {
    TCustomControl::CMFontChanged(m);
    // Only the default format follows the font. Text already present keeps its own formats, while
    // an empty document is rebuilt so that its paragraph takes the new one.
    FDefault.Name = Font().Name();
    FDefault.HalfPoints = std::max(1, Font().Size() * 2);
    FDefault.Style = Font().Style();
    if (TextLength() == 0) SetPlainDocument(QString());
    Relayout();
    Invalidate();
}

void TCustomRichEdit::Resize() {
    // The rectangle may have changed with the client size, and lines may break elsewhere, so the
    // caret's place is looked up after the new layout.
    Relayout();
    ScrollCaretIntoView();
    TCustomControl::Resize();
}

void TCustomRichEdit::DefaultHandler(TMessage& m) {
    switch (m.Msg) {
        case WM_GETDLGCODE:
            // Asks for arrows, characters and all other keys, so that a dialog does not take Enter
            // or the arrows for navigation.
            m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTALLKEYS;
            return;
        case WM_KEYDOWN: KeyDownDefault(m); return;
        case WM_CHAR: CharDefault(m); return;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            TCustomControl::DefaultHandler(m);
            // A drag does not outlive a change of focus; the repaint updates the caret and a
            // selection that may be hidden without focus.
            FDragging = false;
            Invalidate();
            return;
        case CM_TEXTCHANGED:
            // Text set from outside replaces the document with plain text in the default format.
            // While Changed is copying the text outwards, nothing must happen here.
            if (!FSyncing) {
                SetPlainDocument(TControl::Text());
                DocumentLoaded();
            }
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!Focused() && CanFocus()) ui::SetFocus(this);
            const int pos = CharFromPoint(XFromLParam(m.LParam), YFromLParam(m.LParam));
            if (m.Msg == WM_LBUTTONDBLCLK) {
                QTextCursor c = CursorOf(pos, pos);
                c.select(QTextCursor::WordUnderCursor);
                // The anchor goes to the word's start and the caret to its end; no drag begins, so
                // a small mouse move does not alter the selected word.
                FAnchor = c.selectionStart();
                MoveCaret(c.selectionEnd(), true);
                FDragging = false;
            } else {
                MoveCaret(pos, (m.WParam & MK_SHIFT) != 0);
                FDragging = true;
            }
            return;
        }
        case WM_MOUSEMOVE:
            // The button state is checked as well as the flag, in case the button's release was
            // not seen here.
            if (FDragging && (m.WParam & MK_LBUTTON))
                MoveCaret(CharFromPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)), true);
            return;
        case WM_LBUTTONUP: FDragging = false; return;
        case EM_GETSEL: AnswerGetSel(m, SelStart(), SelStart() + SelLength()); return;
        case EM_SETSEL: {
            // As the edit: a start of -1 removes the selection; an end of -1 (or past the text)
            // means the end.
            const int n = TextLength();
            // Goes through the signed type so that a start passed as -1 arrives as -1.
            const int start = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
            int end = static_cast<int>(m.LParam);
            if (start == -1) {
                MoveCaret(FCaret, false);
                return;
            }
            if (end < 0 || end > n) end = n;
            SetSel(start, end);
            return;
        }
        case EM_GETRECT:
            if (m.LParam) *reinterpret_cast<TRect*>(m.LParam) = FRect;
            return;
        case EM_SETRECT:
        case EM_SETRECTNP:
            if (m.LParam) {
                FRect = *reinterpret_cast<const TRect*>(m.LParam);
                FRectSet = true;
            } else {
                // A null rectangle goes back to the default one, which Relayout then works out.
                FRectSet = false;
            }
            Relayout();
            ScrollCaretIntoView();
            // The two messages differ only here: EM_SETRECTNP leaves the repaint to the caller.
            if (m.Msg == EM_SETRECT) Invalidate();
            return;
        case EM_CHARFROMPOS: m.Result = CharFromPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)); return;
        case EM_POSFROMCHAR: {
            const TPoint p = PosFromChar(static_cast<int>(m.WParam));
            m.Result = MakeLParam(p.X, p.Y);
            return;
        }
        case EM_SETREADONLY:
            FReadOnly = m.WParam != 0;
            m.Result = 1;
            return;
        case EM_GETMODIFY: m.Result = FModified ? 1 : 0; return;
        case EM_SETMODIFY: FModified = m.WParam != 0; return;
        case EM_CANUNDO: m.Result = FCanUndo ? 1 : 0; return;
        case EM_UNDO:
        case WM_UNDO:
            m.Result = FCanUndo ? 1 : 0;
            DoUndo();
            return;
        case EM_EMPTYUNDOBUFFER: ClearUndo(); return;
        case EM_REPLACESEL:
            // The parameter carries a QString pointer, not a character buffer. A read-only control
            // ignores the message.
            if (const auto* s = reinterpret_cast<const QString*>(m.LParam)) ReplaceSelection(*s, false);
            return;
        case EM_GETCHARFORMAT: {
            const TCharFormat f = m.WParam == SCF_DEFAULT
                                      ? ToMessageFormat(FDefault)
                                      : CharFormatOf(SelStart(), SelStart() + SelLength());
            if (m.LParam) *reinterpret_cast<TCharFormat*>(m.LParam) = f;
            // The result is the mask, so a caller can tell from it alone which fields are the same
            // over the whole selection.
            m.Result = static_cast<LRESULT>(f.Mask);
            return;
        }
        case EM_SETCHARFORMAT: {
            const auto* f = reinterpret_cast<const TCharFormat*>(m.LParam);
            if (!f) return;
            if (m.WParam & SCF_ALL) {
                // On an empty text this range is empty, so the format waits for the first
                // characters typed.
                ApplyCharFormat(0, TextLength(), *f);
            } else if (m.WParam & SCF_SELECTION) {
                ApplyCharFormat(SelStart(), SelStart() + SelLength(), *f);
            } else {
                // The default format changes for text to come; existing runs are not rewritten,
                // and only an empty document is rebuilt with it.
                ApplyMasked(FDefault, *f);
                if (TextLength() == 0) SetPlainDocument(QString());
                FormatChanged();
            }
            m.Result = 1;
            return;
        }
        case EM_FORMATRANGE:
            m.Result = FormatRange(reinterpret_cast<const TFormatRange*>(m.LParam), m.WParam != 0);
            return;
        case EM_REQUESTRESIZE: {
            TReqResize req;
            req.Rc = RequiredRect();
            SendNotify(EN_REQUESTRESIZE, req.Hdr);
            return;
        }
        case WM_COPY:
            // With nothing selected the clipboard keeps what it holds. Otherwise both forms are
            // offered, so a plain-text target can paste too.
            if (SelLength() > 0)
                Clipboard().SetAsTextAndRtf(SelText(),
                                            WriteRtf(*FDoc, FDefault, SelStart(), SelStart() + SelLength()));
            return;
        case WM_CUT:
            if (SelLength() == 0 || FReadOnly) return;
            // The copy has to come before the removal, which empties the selection.
            Perform(WM_COPY);
            ReplaceSelection(QString(), false);
            return;
        case WM_CLEAR: ReplaceSelection(QString(), false); return;
        case WM_PASTE: {
            const QByteArray rtf = Clipboard().AsRtf();
            // RTF is preferred because it keeps the formatting; plain text is the second choice.
            if (IsRtf(rtf))
                ReplaceSelection(QString(), false, rtf);
            else if (Clipboard().HasText())
                ReplaceSelection(Clipboard().AsText(), false);
            return;
        }
        default: break;
    }
    TCustomControl::DefaultHandler(m);
}

void TCustomRichEdit::KeyDownDefault(TMessage& m) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // Edit command keys are tried first; a key handled there must not move the caret as well.
    if (PerformEditCommandKey(*this, static_cast<std::uint16_t>(m.WParam), shift, ctrl)) return;
    // Works out where a movement from the caret would end without changing the control; MoveCaret
    // then applies it and decides about the selection.
    auto moved = [&](QTextCursor::MoveOperation op, int count = 1) {
        QTextCursor c = CursorOf(FCaret, FCaret);
        c.movePosition(op, QTextCursor::MoveAnchor, count);
        return c.position();
    };
    switch (m.WParam) {
        case VK_LEFT:
            // A plain arrow key with a selection only removes it, leaving the caret at the
            // matching end instead of moving one character on.
            if (!shift && !ctrl && SelLength() > 0)
                MoveCaret(SelStart(), false);
            else
                MoveCaret(moved(ctrl ? QTextCursor::PreviousWord : QTextCursor::PreviousCharacter), shift);
            break;
        case VK_RIGHT:
            if (!shift && !ctrl && SelLength() > 0)
                MoveCaret(SelStart() + SelLength(), false);
            else
                MoveCaret(moved(ctrl ? QTextCursor::NextWord : QTextCursor::NextCharacter), shift);
            break;
        case VK_UP: MoveCaret(moved(QTextCursor::Up), shift); break;
        case VK_DOWN: MoveCaret(moved(QTextCursor::Down), shift); break;
        case VK_PRIOR:
        case VK_NEXT: {
            const double line = std::max(1.0, CaretRect(*FDoc, FCaret).height());
            // A page is as many lines of the caret's height as fit the rectangle, and at least
            // one: 89 pixels with lines of 16 give 5.
            const int lines = std::max(1, static_cast<int>(FRect.Height() / line));
            MoveCaret(moved(m.WParam == VK_PRIOR ? QTextCursor::Up : QTextCursor::Down, lines), shift);
            break;
        }
        case VK_HOME: MoveCaret(moved(ctrl ? QTextCursor::Start : QTextCursor::StartOfLine), shift); break;
        case VK_END: MoveCaret(moved(ctrl ? QTextCursor::End : QTextCursor::EndOfLine), shift); break;
        case VK_DELETE:
            if (!FReadOnly) {
                if (SelLength() == 0) {
                    if (FCaret >= TextLength()) break;
                    // Selects the character after the caret so that the common replace path
                    // deletes it, with undo and notification. At the end of the text there is
                    // nothing to select.
                    FAnchor = moved(QTextCursor::NextCharacter);
                }
                ReplaceSelection(QString(), false);
            }
            break;
        default: break;
    }
}

void TCustomRichEdit::CharDefault(TMessage& m) {
    const char16_t ch = static_cast<char16_t>(m.WParam);
    if (PerformEditCommandChar(*this, ch)) return;
    switch (ch) {
        case 1: SelectAll(); return;  // Ctrl+A
        case 8:
            if (FReadOnly) return;
            if (SelLength() == 0) {
                // At the start of the text there is nothing before the caret to delete. Elsewhere
                // the previous character is selected and removed like any selection.
                if (FCaret == 0) return;
                QTextCursor c = CursorOf(FCaret, FCaret);
                c.movePosition(QTextCursor::PreviousCharacter);
                FAnchor = c.position();
            }
            ReplaceSelection(QString(), false);
            return;
        // Enter is not counted as typing, so it takes its own snapshot and the characters after it
        // form a new undo run.
        case 13: ReplaceSelection(QStringLiteral("\n"), false); return;
        default: break;
    }
    // Remaining control characters and DEL are dropped, so they do not end up in the text as
    // invisible characters.
    if (ch < 32 || ch == 127) return;
    ReplaceSelection(QString(QChar(ch)), true);
}

void TCustomRichEdit::Paint() {
    TCanvas& c = Canvas();
    if (!FTransparent) {
        c.Brush.SetStyle(bsSolid);
        c.Brush.SetColor(Color());
        c.FillRect(ClientRect());
    }
    TPainterBridge bridge(c);
    QPainter& p = bridge.Painter();
    // The clip is set in client coordinates and so has to come before the translation that
    // follows.
    p.setClipRect(QRect(FRect.Left, FRect.Top, FRect.Width(), FRect.Height()), Qt::IntersectClip);
    p.translate(FRect.Left - FScrollX, FRect.Top - FScrollY);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // This colour applies to runs without a colour of their own, which is how automatic colour
    // follows the font and turns grey when disabled.
    ctx.palette.setColor(QPalette::Text, ToQColor(IsEnabledChain() ? Font().Color() : clGrayText));
    if (SelLength() > 0 && (Focused() || !FHideSelection)) {
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = CursorOf(FAnchor, FCaret);
        sel.format.setBackground(ToQColor(clHighlight));
        sel.format.setForeground(ToQColor(clHighlightText));
        ctx.selections.append(sel);
    }
    // A position of -1 draws no caret, so an unfocused control shows none.
    ctx.cursorPosition = Focused() ? FCaret : -1;
    // The visible part in document coordinates, hence starting at the scroll offsets.
    ctx.clip = QRectF(FScrollX, FScrollY, FRect.Width(), FRect.Height());
    FDoc->documentLayout()->draw(&p, ctx);
}

}  // namespace ui
