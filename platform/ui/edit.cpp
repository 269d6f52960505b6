/*
 * Implements a text edit control and a multi-line memo on a message-driven base. The selection
 * lies between FAnchor and FCaret, both offsets into Text(), while FLines holds the visual lines
 * that layout, hit testing, scrolling and painting share. FLines must be rebuilt after the text,
 * font, width or wrapping changes and before the caret is scrolled into view. Keys and characters
 * pass from DefaultHandler to KeyDownDefault and CharDefault, which mostly end in MoveCaret or
 * ReplaceSelection. An edit runs SaveUndo, ApplyText and NotifyChange in that order; text set by
 * the program arrives as CM_TEXTCHANGED and drops the undo state.
 */
#include "platform/ui/edit.h"

#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/edit_commands.h"
#include "platform/ui/timers.h"
#include "platform/ui/tool_tip.h"

#include <algorithm>

namespace ui {

namespace {

// Tells the blink timer apart from other timers on the control: WM_TIMER with another id goes on
// to the base class.
constexpr std::uintptr_t CaretTimerId = 0xED17;
// The gap between the client edge and the formatting rectangle on the left and right.
constexpr int EditMargin = 1;

// CR and LF count singly here, so code that must treat CR LF as one break has to check for the
// pair itself.
bool IsBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}
// Used for word movement and double clicks. Wrapping in LayoutParagraphs looks for the space
// character only, so a tab is no place to wrap.
bool IsSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The text up to its first line break (what a single-line edit accepts from a paste).
QString FirstLine(const QString& s) {
    for (int i = 0; i < s.size(); ++i)
        if (IsBreak(s[i])) return s.left(i);
    return s;
}

}  // namespace

// ---- TCustomEdit ----------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
    SetTabStop(true);
    SetControlStyle(ControlStyle() | csOpaque);
    SetBorderWidth(2);
    SetCursor(crIBeam);
    SetColor(clWindow);
    // FLines must hold at least one line from the start: PosFromChar, CharFromPoint and
    // ScrollCaretIntoView index it without checking for an empty list.
    FLines.push_back({});
}

TCustomEdit::~TCustomEdit() {
    // The blink timer is tied to this object and must not outlive it.
    KillTimer(this, CaretTimerId);
}

void TCustomEdit::SetHideSelection(bool v) {
    if (FHideSelection == v) return;
    FHideSelection = v;
    Redraw();
}

void TCustomEdit::SetAlignment(TAlignment v) {
    if (FAlignment == v) return;
    FAlignment = v;
    LayoutChanged();
}

void TCustomEdit::SetMultiLine(bool v) {
    if (FMultiLine == v) return;
    FMultiLine = v;
    LayoutChanged();
}

// The order matters: ScrollCaretIntoView reads the lines and the formatting rectangle that
// Relayout has just brought up to date.
void TCustomEdit::LayoutChanged() {
    Relayout();
    ScrollCaretIntoView();
    Redraw();
}

// The caret may stand at either end of the selection, so the start is the smaller of the two
// offsets. Equal offsets mean no selection.
int TCustomEdit::SelStart() const {
    return std::min(FCaret, FAnchor);
}
int TCustomEdit::SelLength() const {
    return std::abs(FCaret - FAnchor);
}
QString TCustomEdit::SelText() const {
    return Text().mid(SelStart(), SelLength());
}
void TCustomEdit::SetSelStart(int v) {
    SetSel(v, v);
}
// A negative length has to become 0. With SelStart 0 and v = -1 the end would otherwise be -1,
// which EM_SETSEL takes as the end of the text.
void TCustomEdit::SetSelLength(int v) {
    SetSel(SelStart(), SelStart() + std::max(0, v));
}
// Goes through the message so that EM_SETSEL in DefaultHandler does the clamping and gives -1 its
// special meaning for both arguments.
void TCustomEdit::SetSel(int start, int end) {
    Perform(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}
void TCustomEdit::SelectAll() {
    SetSel(0, -1);
}
// Passing false for typing gives the change an undo step of its own. A read-only edit ignores the
// call.
void TCustomEdit::SetSelText(const QString& v) {
    ReplaceSelection(v, false);
}

// The masked text has one character for each real one, so offsets into Text() and FLines also fit
// the displayed string. A multi-line edit shows its text even with a password character set.
QString TCustomEdit::DisplayText() const {
    if (FPasswordChar && !FMultiLine) return QString(Text().size(), QChar(FPasswordChar));
    return Text();
}

// The measuring canvas takes the control's font only when it differs, so its Qt font is built
// once and not for every measurement.
void TCustomEdit::MeasureFont() const {
    if (!(FMeasure.Font == Font())) FMeasure.Font.Assign(Font());
}

int TCustomEdit::TextWidthOf(const QString& s) const {
    MeasureFont();
    return FMeasure.TextWidth(s);
}

int TCustomEdit::AveCharWidth() const {
    MeasureFont();
    return std::max(1, FMeasure.TextMetrics().AveCharWidth);
}

// Never 0, because VisibleLineCount and CharFromPoint divide by it.
int TCustomEdit::LineHeight() const {
    MeasureFont();
    return std::max(1, FMeasure.TextMetrics().Height);
}

// Brings an offset into the text, both ends included. In "a\r\nb" position 2 lies between CR and
// LF and becomes 1.
int TCustomEdit::ClampPos(int pos) const {
    const QString& t = Text();
    pos = std::clamp(pos, 0, static_cast<int>(t.size()));
    // Never between the CR and the LF of one line break.
    if (pos > 0 && pos < t.size() && t[pos - 1] == QLatin1Char('\r') && t[pos] == QLatin1Char('\n')) --pos;
    return pos;
}

void TCustomEdit::DefaultRect() {
    const TRect c = ClientRect();
    // The right edge is kept from falling left of the left edge, so a control narrower than its
    // two margins gets a width of 0 and not a negative one.
    FRect = TRect{c.Left + EditMargin, c.Top, std::max(c.Left + EditMargin, c.Right - EditMargin), c.Bottom};
}

// The scroll bars take their room from the client area here. Whoever changes FVScroll or FHScroll
// must therefore call NonClientChanged, as UpdateScrollBars does.
TRect TCustomEdit::NonClientInsets() const {
    TRect r = TCustomControl::NonClientInsets();
    if (FVScroll) r.Right += EditScrollBarSize;
    if (FHScroll) r.Bottom += EditScrollBarSize;
    return r;
}

void TCustomEdit::Resize() {
    TCustomControl::Resize();
    // A rectangle given through EM_SETRECT or EM_SETRECTNP stays as it is; otherwise the rectangle
    // follows the client area.
    if (!FRectSet) DefaultRect();
    LayoutChanged();
}

// Counts whole lines only: a height of 50 with lines of 16 gives 3. The minimum of 1 keeps paging
// moving in a very low control.
int TCustomEdit::VisibleLineCount() const {
    return std::max(1, FRect.Height() / LineHeight());
}

// Visual lines: the text is cut at CR LF, a lone CR or a lone LF and, with word wrap, at the
// last space that lets a line fit the formatting rectangle (a word too long for a line is cut
// between characters), the rule the kernel's DrawText applies with WORDBREAK and EDITCONTROL.
// The spaces at a wrap stay at the end of the line they follow.
void TCustomEdit::Relayout() {
    if (!FRectSet) DefaultRect();
    const QString t = DisplayText();
    FLines.clear();
    const int n = static_cast<int>(t.size());
    // A single-line edit has exactly one line that covers the whole text, including line breaks
    // the program may have put into it.
    if (!FMultiLine) {
        FLines.push_back({0, n});
        return;
    }
    LayoutParagraphs(t, 0, n, FLines);
    // This can call Relayout again when a bar appears or goes, because the width to wrap at has
    // changed. UpdateScrollBars returns early once the flags match, which ends the recursion.
    UpdateScrollBars();
}

// After [from, from + removed) of the old text became `inserted` characters: only the paragraphs
// the change touched are laid out again; the lines after them move by the difference.
void TCustomEdit::RelayoutChange(int from, int removed, int inserted) {
    // Expects the new text to be in place already while FLines still describes the old one.
    // Without old lines to start from, or in a single-line edit, everything is laid out.
    if (!FMultiLine || FLines.empty()) {
        Relayout();
        return;
    }
    // The characters of a line break belong to no line, so a break leaves a gap between two lines
    // and a wrap leaves none. "ab\r\ncd" gives {0, 2} and {4, 2}: 0 + 2 is not 4, so the second
    // line starts a new paragraph.
    auto continues = [&](int i) {  // line i + 1 is a wrapped part of line i's paragraph
        return i + 1 < static_cast<int>(FLines.size()) &&
               FLines[static_cast<std::size_t>(i)].Start + FLines[static_cast<std::size_t>(i)].Length ==
                   FLines[static_cast<std::size_t>(i + 1)].Start &&
               FLines[static_cast<std::size_t>(i)].Length > 0;
    };
    // Goes back to the paragraph's first line, since a shorter word in a wrapped line may now fit
    // on the line before it.
    int a = LineOf(from);
    while (a > 0 && continues(a - 1)) --a;
    // Looked up in the old lines. When the removed text held a line break, this lands in the later
    // paragraph, so both are laid out again as the one they have become.
    int b = LineOf(from + removed);
    while (continues(b)) ++b;
    const TLine& last = FLines[static_cast<std::size_t>(b)];
    const int delta = inserted - removed;
    const int start = FLines[static_cast<std::size_t>(a)].Start;
    // The old end moved into the new text: a last line {10, 5} with one character typed gives 10 +
    // 5 + 1 = 16. It has to be computed before the erase below, as `last` refers into FLines.
    const int end = last.Start + last.Length + delta;
    const QString t = DisplayText();
    std::vector<TLine> fresh;
    LayoutParagraphs(t, start, std::clamp(end, start, static_cast<int>(t.size())), fresh);
    // Moves the lines after the change first, while b still is their index; after the erase and
    // insert it no longer would be.
    for (std::size_t i = static_cast<std::size_t>(b) + 1; i < FLines.size(); ++i) FLines[i].Start += delta;
    FLines.erase(FLines.begin() + a, FLines.begin() + b + 1);
    FLines.insert(FLines.begin() + a, fresh.begin(), fresh.end());
    UpdateScrollBars();
}

// Lays out the paragraphs of t from `start` (a paragraph's start) to `stop` (a paragraph's end:
// a line break or the end of the text). The empty line after a final line break is added only
// when `stop` is the end of the text.
void TCustomEdit::LayoutParagraphs(const QString& t, int start, int stop, std::vector<TLine>& out) const {
    const int n = static_cast<int>(t.size());
    const bool wrap = FWordWrap;
    const int maxWidth = FRect.Width();
    MeasureFont();
    // Each call copies and measures a piece of text, so the wrapping below costs more the longer a
    // paragraph is.
    auto width = [&](int from, int to) { return FMeasure.TextWidth(t.mid(from, to - from)); };
    while (true) {
        int end = start;
        while (end < n && !IsBreak(t[end])) ++end;
        if (!wrap || width(start, end) <= maxWidth) {
            out.push_back({start, end - start});
        } else {
            int s = start;
            while (s < end) {
                // Takes as many words as fit: e moves on a word at a time and best keeps the last
                // end that fitted. With room for five equal characters, "aa bb cc" accepts ends 2
                // and 5, refuses 8, and gives the lines {0, 6} and {6, 2}.
                int best = -1;
                int e = s;
                while (e < end) {
                    int we = e;
                    while (we < end && t[we] == QLatin1Char(' ')) ++we;
                    while (we < end && t[we] != QLatin1Char(' ')) ++we;
                    // Spaces at the end are not measured, so a paragraph whose last spaces reach
                    // past the edge does not wrap because of them.
                    int trimmed = we;
                    while (trimmed > s && t[trimmed - 1] == QLatin1Char(' ')) --trimmed;
                    if (width(s, trimmed) > maxWidth) break;
                    best = we;
                    e = we;
                }
                // Taking at least one character here guarantees that s moves forward and the loop
                // ends, even when the width is 0.
                if (best < 0) {
                    // One word wider than the line: as many characters as fit, at least one.
                    int count = 1;
                    while (s + count < end && t[s + count] != QLatin1Char(' ') &&
                           width(s, s + count + 1) <= maxWidth)
                        ++count;
                    best = s + count;
                }
                // The spaces join the line they follow, so the next line starts exactly where this
                // one ends. RelayoutChange, CharFromPoint and the End key recognise a wrap by
                // that, so the rule must hold.
                int next = best;
                while (next < end && t[next] == QLatin1Char(' ')) ++next;
                out.push_back({s, next - s});
                s = next;
            }
        }
        if (end >= n || end >= stop) break;
        // Steps over the break: two characters for CR LF, one for a lone CR or LF.
        start =
            end + ((t[end] == QLatin1Char('\r') && end + 1 < n && t[end + 1] == QLatin1Char('\n')) ? 2 : 1);
        // A text that ends in a break gets an empty line after it, so the caret has a line to
        // stand on there.
        if (start >= n) {
            out.push_back({n, 0});
            break;
        }
        if (start > stop) break;
    }
}

// Decides which bars are shown. The vertical one appears only when there are more lines than fit;
// the horizontal one depends on the style and on wrapping being off, not on how wide the text is.
void TCustomEdit::UpdateScrollBars() {
    if (!FMultiLine) return;
    const bool wantV = (FScrollBars == ssVertical || FScrollBars == ssBoth) &&
                       static_cast<int>(FLines.size()) > VisibleLineCount();
    const bool wantH = (FScrollBars == ssHorizontal || FScrollBars == ssBoth) && !FWordWrap;
    if (wantV == FVScroll && wantH == FHScroll) return;
    FVScroll = wantV;
    FHScroll = wantH;
    // Has to come before DefaultRect, which reads the client area that the bars have just changed.
    NonClientChanged();
    if (!FRectSet) DefaultRect();
    // The client width changed: wrap again (the bar's presence does not depend on the width
    // in a way that can flip it back within one step for the texts an edit holds).
    if (FWordWrap) {
        const bool saved = FVScroll;
        Relayout();
        FVScroll = saved;
    }
}

int TCustomEdit::LineOf(int pos) const {
    auto it = std::upper_bound(FLines.begin(), FLines.end(), pos,
                               [](int p, const TLine& l) { return p < l.Start; });
    return std::max(0, static_cast<int>(it - FLines.begin()) - 1);
}

int TCustomEdit::LineOffsetX(const TLine& line) const {
    if (FAlignment == taLeftJustify) return 0;
    const int w = TextWidthOf(DisplayText().mid(line.Start, line.Length));
    // One column is kept free for a caret after the last character. A width of 100 and a text of
    // 40 leave 59, so the line is moved by 59 when right-justified and by 29 when centred. A line
    // wider than the room starts at the left.
    const int room = FRect.Width() - 1 - w;
    if (room <= 0) return 0;
    return FAlignment == taRightJustify ? room : room / 2;
}

// Gives the top left of the character in client coordinates with scrolling taken into account, so
// the point may lie outside the visible area.
TPoint TCustomEdit::PosFromChar(int index) const {
    index = std::clamp(index, 0, static_cast<int>(Text().size()));
    const int li = LineOf(index);
    const TLine& line = FLines[static_cast<std::size_t>(li)];
    // An index inside a line break lies past the line's last character and is shown at the line's
    // end.
    const int inLine = std::min(index - line.Start, line.Length);
    const int x =
        FRect.Left - FScrollX + LineOffsetX(line) + TextWidthOf(DisplayText().mid(line.Start, inLine));
    const int y = FRect.Top + (li - FTopLine) * LineHeight();
    return {x, y};
}

int TCustomEdit::CharFromPoint(int x, int y) const {
    int li = FMultiLine ? FTopLine + (y - FRect.Top) / LineHeight() - (y < FRect.Top ? 1 : 0) : 0;
    li = std::clamp(li, 0, static_cast<int>(FLines.size()) - 1);
    const TLine& line = FLines[static_cast<std::size_t>(li)];
    const QString text = DisplayText().mid(line.Start, line.Length);
    const int rel = x - (FRect.Left - FScrollX + LineOffsetX(line));
    // The last boundary at or left of the point, then the nearer of it and the next one.
    int lo = 0, hi = static_cast<int>(text.size());
    // A binary search over the widths of the line's beginnings, which relies on them not getting
    // smaller as characters are added. Rounding mid up is needed: with lo = 0 and hi = 1, rounding
    // down would give mid = 0 and `lo = mid` would never advance.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (TextWidthOf(text.left(mid)) <= rel)
            lo = mid;
        else
            hi = mid - 1;
    }
    int i = lo;
    if (i < text.size()) {
        const int a = TextWidthOf(text.left(i)), b = TextWidthOf(text.left(i + 1));
        // With boundaries at 10 and 20, a point at 16 goes to the right one, while 15, exactly
        // halfway, stays with the left.
        if (rel - a > b - rel) ++i;
    }
    // A wrapped line's last position belongs to the next line; stay on this one.
    const bool wrappedEnd = li + 1 < static_cast<int>(FLines.size()) &&
                            FLines[static_cast<std::size_t>(li + 1)].Start == line.Start + line.Length;
    if (wrappedEnd && i == line.Length && i > 0) --i;
    return ClampPos(line.Start + i);
}

// Scrolls no further than needed to make the caret visible. FLines and FRect must be up to date,
// so it runs after the layout in each path that changes them.
void TCustomEdit::ScrollCaretIntoView() {
    bool changed = false;
    if (FMultiLine) {
        const int li = LineOf(FCaret);
        const int visible = VisibleLineCount();
        int top = FTopLine;
        if (li < top) top = li;
        if (li >= top + visible) top = li - visible + 1;
        // No empty room below the last line when the text got shorter.
        top = std::clamp(top, 0, std::max(0, static_cast<int>(FLines.size()) - visible));
        if (top != FTopLine) {
            FTopLine = top;
            changed = true;
        }
    }
    // Wrapped lines are made to fit the width, so only unwrapped text scrolls sideways; the else
    // branch brings wrapped text back to 0.
    if (!FMultiLine || !FWordWrap) {
        const TLine& line = FLines[static_cast<std::size_t>(LineOf(FCaret))];
        const QString d = DisplayText();
        const int cx = LineOffsetX(line) + TextWidthOf(d.mid(line.Start, FCaret - line.Start));
        const int w = std::max(1, FRect.Width());
        int sx = FScrollX;
        if (cx < sx) sx = cx;
        // Leaves the caret in the last column: with w = 100 and cx = 150, sx becomes 51 and the
        // caret is drawn 99 from the left.
        if (cx > sx + w - 1) sx = cx - w + 1;
        // Do not leave blank room on the right when the text became shorter.
        if (!FMultiLine) sx = std::min(sx, std::max(0, TextWidthOf(d) - w + 1));
        sx = std::max(0, sx);
        if (sx != FScrollX) {
            FScrollX = sx;
            changed = true;
        }
    } else if (FScrollX != 0) {
        FScrollX = 0;
        changed = true;
    }
    if (changed) Redraw();
}

// Scrolls the view by delta lines and leaves the caret where it is. Callers may pass too large a
// delta, as it stops at the first line and at the last full view.
void TCustomEdit::ScrollLines(int delta) {
    if (!FMultiLine) return;
    const int maxTop = std::max(0, static_cast<int>(FLines.size()) - VisibleLineCount());
    const int top = std::clamp(FTopLine + delta, 0, maxTop);
    if (top == FTopLine) return;
    FTopLine = top;
    Redraw();
    // The thumb is drawn outside the client area, so Redraw alone would leave it at its old place.
    InvalidateFrame();
}

// Horizontal scrolling by the program or the scroll bar: not past the widest line.
void TCustomEdit::ScrollToX(int x) {
    // Wrapped text has nothing to the side of the view.
    if (FMultiLine && FWordWrap) return;
    const QString d = DisplayText();
    int widest = 0;
    // Measures each line of the text on every call, so the cost grows with the whole text and not
    // with the visible part.
    for (const TLine& l : FLines) widest = std::max(widest, TextWidthOf(d.mid(l.Start, l.Length)));
    x = std::clamp(x, 0, std::max(0, widest - FRect.Width() + 1));
    if (x == FScrollX) return;
    FScrollX = x;
    Redraw();
}

// A press on the vertical scroll bar (outside the client area, right of it): the arrows scroll
// a line, the track a page.
bool TCustomEdit::ScrollBarClick(int x, int y) {
    // False tells the button handler that the press was not on the bar, and it goes on to place
    // the caret. True means the press is used up, even when it changed nothing.
    if (!FVScroll || x < ClientWidth() || y < 0 || y >= ClientHeight()) return false;
    const int s = EditScrollBarSize;
    if (y < s)
        ScrollLines(-1);
    else if (y >= ClientHeight() - s)
        ScrollLines(1);
    else {
        const TRect thumb = ThumbRect();
        const bool hasThumb = thumb.Bottom > thumb.Top;
        if (hasThumb && y >= thumb.Top && y < thumb.Bottom) return true;  // dragging it is not built
        // A press above the thumb pages up and one below it pages down. Without a thumb the middle
        // of the bar decides.
        const int split = hasThumb ? thumb.Top : ClientHeight() / 2;
        ScrollLines(y < split ? -VisibleLineCount() : VisibleLineCount());
    }
    return true;
}

// The vertical scroll bar's thumb in client rows (Left and Right 0), empty when there is none.
TRect TCustomEdit::ThumbRect() const {
    const int s = EditScrollBarSize;
    const int track = ClientHeight() - 2 * s;
    const int total = std::max(1, static_cast<int>(FLines.size()));
    const int visible = VisibleLineCount();
    // No thumb on a track of 8 or less, or when all lines fit.
    if (!FVScroll || track <= 8 || total <= visible) return {};
    // The thumb's share of the track is the visible share of the lines, but at least 8. With a
    // track of 100, 10 of 50 lines visible and the top line at 20, it is 20 high and starts at s +
    // 80 * 20 / 40 = s + 40. At the last top line, 40, it ends exactly at the end of the track.
    const int thumb = std::max(8, track * visible / total);
    const int top = s + (track - thumb) * FTopLine / std::max(1, total - visible);
    return {0, top, 0, top + thumb};
}

bool TCustomEdit::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    // The base class is asked first and may use up the turn. A single-line edit then returns
    // false, so the turn counts as not handled.
    if (TCustomControl::DoMouseWheelDown(shift, mousePos)) return true;
    if (!FMultiLine) return false;
    ScrollLines(WHEEL_SCROLL_LINES);
    return true;
}

bool TCustomEdit::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    if (TCustomControl::DoMouseWheelUp(shift, mousePos)) return true;
    if (!FMultiLine) return false;
    ScrollLines(-WHEEL_SCROLL_LINES);
    return true;
}

void TCustomEdit::Redraw() {
    Invalidate();
}

// Takes the focus as given, unlike ShowCaretNow: WM_SETFOCUS calls it after the base class has
// handled the message.
void TCustomEdit::StartCaret() {
    FCaretOn = true;
    if (HandleAllocated()) SetTimer(this, CaretTimerId, CaretBlinkTime);
    Redraw();
}

// A move or a change shows the caret at once and starts its blinking over, so it never vanishes
// right after a key.
void TCustomEdit::ShowCaretNow() {
    FCaretOn = Focused();
    if (FCaretOn && HandleAllocated()) SetTimer(this, CaretTimerId, CaretBlinkTime);
}

void TCustomEdit::StopCaret() {
    FCaretOn = false;
    KillTimer(this, CaretTimerId);
    Redraw();
}

// Moves the caret; with `extend` the anchor stays and the selection grows or shrinks. Positions
// outside the text are allowed, such as the -1 that the Left key passes at the start, because
// ClampPos corrects them.
void TCustomEdit::MoveCaret(int pos, bool extend) {
    pos = ClampPos(pos);
    // Done before the early return, so even a move that goes nowhere ends the typing run and the
    // next character starts a new undo step.
    FTypingRun = false;
    // Only a move that changes nothing stops here. With a selection and no `extend`, the same
    // position still has to remove the selection.
    if (pos == FCaret && (extend || FAnchor == FCaret)) return;
    FCaret = pos;
    if (!extend) FAnchor = pos;
    ShowCaretNow();
    ScrollCaretIntoView();
    Redraw();
}

// Skips spaces and breaks to the left, then the word before them. In "ab  cd" position 6 gives 4,
// and position 4 gives 0.
int TCustomEdit::WordLeft(int pos) const {
    const QString& t = Text();
    while (pos > 0 && (IsSpace(t[pos - 1]) || IsBreak(t[pos - 1]))) --pos;
    while (pos > 0 && !IsSpace(t[pos - 1]) && !IsBreak(t[pos - 1])) --pos;
    return pos;
}

// From a break it skips the whole run of breaks: in "ab\r\n\r\ncd" position 2 gives 6. Elsewhere
// it passes the word and the spaces after it but stops at a break, so 0 in "ab  cd" gives 4.
int TCustomEdit::WordRight(int pos) const {
    const QString& t = Text();
    const int n = static_cast<int>(t.size());
    if (pos < n && IsBreak(t[pos])) {
        while (pos < n && IsBreak(t[pos])) ++pos;
        return pos;
    }
    while (pos < n && !IsSpace(t[pos]) && !IsBreak(t[pos])) ++pos;
    while (pos < n && IsSpace(t[pos])) ++pos;
    return pos;
}

// ---- changes --------------------------------------------------------------------------------

void TCustomEdit::SaveUndo(bool typing) {
    if (typing && FTypingRun) return;  // the run started earlier keeps its starting state
    FUndoText = Text();
    FUndoCaret = FCaret;
    FUndoAnchor = FAnchor;
    FCanUndo = true;
    FTypingRun = typing;
}

// Puts in a new text with its caret and anchor and brings layout, scrolling and painting into
// line. `from`, `removed` and `inserted` describe the changed part; a negative `from` means it is
// not known, and everything is laid out and painted.
void TCustomEdit::ApplyText(const QString& text, int caret, int anchor, int from, int removed, int inserted) {
    // Setting the text brings CM_TEXTCHANGED back to DefaultHandler. Without the flag it would be
    // taken for a text set by the program and would reset the undo state, the scrolling and the
    // caret.
    FSettingText = true;
    TControl::SetText(text);
    FSettingText = false;
    const std::size_t linesBefore = FLines.size();
    const int topBefore = FTopLine, scrollBefore = FScrollX;
    const bool barBefore = FVScroll;
    int firstLine = 0;
    if (from >= 0 && FMultiLine) {
        // Found before the layout, because `from` and FLines still match the old lines here. The
        // lines before the paragraph do not change, so the index stays valid afterwards.
        firstLine = LineOf(from);
        while (firstLine > 0 && FLines[static_cast<std::size_t>(firstLine - 1)].Start +
                                        FLines[static_cast<std::size_t>(firstLine - 1)].Length ==
                                    FLines[static_cast<std::size_t>(firstLine)].Start)
            --firstLine;
        RelayoutChange(from, removed, inserted);
    } else {
        Relayout();
    }
    // ClampPos looks at Text(), so it can be applied only once the new text is in place.
    FCaret = ClampPos(caret);
    FAnchor = ClampPos(anchor);
    ShowCaretNow();
    ScrollCaretIntoView();
    if (from >= 0 && FMultiLine && FTopLine == topBefore && FScrollX == scrollBefore &&
        FVScroll == barBefore) {
        // The change, its selection and the caret are in the paragraph that changed: only its
        // lines are painted again (down to the bottom when lines were added or removed).
        const int lh = LineHeight();
        const int top = FRect.Top + (firstLine - FTopLine) * lh;
        const int lastLine = LineOf(std::max(FCaret, FAnchor)) + 1;
        const int bottom =
            FLines.size() == linesBefore ? FRect.Top + (lastLine - FTopLine) * lh : ClientRect().Bottom;
        // The paragraph may begin above the view, as firstLine can be less than FTopLine; the top
        // is then cut to the client area.
        const TRect dirty{ClientRect().Left, std::max(ClientRect().Top, top), ClientRect().Right, bottom};
        if (dirty.Bottom > dirty.Top) InvalidateRect(&dirty, false);
    } else {
        Redraw();
    }
}

// WndProc calls Change when CN_COMMAND arrives with EN_CHANGE in the high word. With no parent to
// notify, the edit sends itself that message in the same form.
void TCustomEdit::NotifyChange() {
    if (Parent())
        NotifyParent(EN_CHANGE);
    else
        Perform(CN_COMMAND, static_cast<WPARAM>(EN_CHANGE) << 16, static_cast<LPARAM>(HandleOf(this)));
}

// The path for typing, pasting, deleting and replacing text. It returns true only when a change
// was made; a false result leaves the text, the undo state and FModified alone.
bool TCustomEdit::ReplaceSelection(QString s, bool typing) {
    if (FReadOnly) return false;
    if (!FMultiLine) s = FirstLine(s);
    const QString& t = Text();
    const int start = SelStart(), len = SelLength();
    if (FMaxLength > 0) {
        // The selected characters make room, as they are about to go: with a limit of 10, 8
        // characters of text and 3 selected, 10 - (8 - 3) = 5 may come in. A text already over the
        // limit gives 0.
        const int room = std::max(0, FMaxLength - (static_cast<int>(t.size()) - len));
        if (s.size() > room) {
            s = s.left(room);
            // The cut may have fallen between CR and LF; a CR left alone would still count as a
            // line break.
            if (!s.isEmpty() && s.back() == QLatin1Char('\r')) s.chop(1);
        }
    }
    // Nothing to insert and nothing to remove: going on would overwrite the undo state with an
    // identical text. An empty s with a selection does go on and deletes it.
    if (s.isEmpty() && len == 0) return false;
    SaveUndo(typing);
    QString next = t;
    next.replace(start, len, s);
    const int caret = start + static_cast<int>(s.size());
    ApplyText(next, caret, caret, start, len, static_cast<int>(s.size()));
    // Set before the notification, so a handler that asks already finds the edit modified.
    FModified = true;
    NotifyChange();
    return true;
}

// Replaces the whole text with a result the caller has worked out. The changed part is not known
// here, so ApplyText lays everything out. An equal text only moves the caret and leaves the undo
// state as it was.
void TCustomEdit::UserChange(const QString& text, int caret, bool typing) {
    if (text == Text()) {
        MoveCaret(caret, false);
        return;
    }
    SaveUndo(typing);
    ApplyText(text, caret, caret);
    FModified = true;
    NotifyChange();
}

void TCustomEdit::DoUndo() {
    if (!FCanUndo || FReadOnly) return;
    // Copied first because the current state is about to take the place of the stored one. That
    // exchange makes a second undo bring the undone change back.
    const QString text = FUndoText;
    const int caret = FUndoCaret, anchor = FUndoAnchor;
    FUndoText = Text();
    FUndoCaret = FCaret;
    FUndoAnchor = FAnchor;
    FTypingRun = false;
    // Has to be compared before ApplyText, after which both texts would be the same.
    const bool changed = text != Text();
    ApplyText(text, caret, anchor);
    if (changed) {
        FModified = true;
        NotifyChange();
    }
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// ---- messages -------------------------------------------------------------------------------

void TCustomEdit::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND && HiWord(m.WParam) == EN_CHANGE) {
        Change();
        return;
    }
    if (m.Msg == EM_SHOWBALLOONTIP) {  // below the caret, through the shared balloon window
        const TPoint caret = PosFromChar(FCaret);
        m.Result = ShowEditBalloonTip(this, {caret.X, caret.Y + LineHeight()},
                                      reinterpret_cast<const TEditBalloonTip*>(m.LParam));
        return;
    }
    if (m.Msg == EM_HIDEBALLOONTIP) {
        m.Result = HideEditBalloonTip(this);
        return;
    }
    TCustomControl::WndProc(m);
}

void TCustomEdit::CMFontChanged(TMessage& m) {
    TCustomControl::CMFontChanged(m);
    // Line height and character widths come from the font, so wrapping, scroll limits and caret
    // position have to be worked out again.
    LayoutChanged();
}

void TCustomEdit::CMEnter(TMessage& m) {
    // With the left button down, the press itself places the caret, so selecting everything would
    // get in its way.
    if (FAutoSelect && !(ControlState() & csLButtonDown) && !FMultiLine) SelectAll();
    TCustomControl::CMEnter(m);
}

void TCustomEdit::WMLButtonDown(TMessage& m) {
    // The default action runs first, so the caret and selection have already moved when the base
    // class handles the press. The other mouse handlers keep the same order.
    DefaultHandler(m);
    TCustomControl::WMLButtonDown(m);
}
void TCustomEdit::WMLButtonDblClk(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMLButtonDblClk(m);
}
void TCustomEdit::WMLButtonUp(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMLButtonUp(m);
}
void TCustomEdit::WMMouseMove(TMessage& m) {
    DefaultHandler(m);
    TCustomControl::WMMouseMove(m);
}

// Holds the edit's own behaviour for each message. A case that returns is finished; one that
// breaks, or is not listed, goes on to the base class at the end.
void TCustomEdit::DefaultHandler(TMessage& m) {
    switch (m.Msg) {
        case WM_GETDLGCODE: {
            std::uint32_t code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
            if (FMultiLine) {
                if (FWantReturns) code |= DLGC_WANTALLKEYS;
                if (FWantTabs) code |= DLGC_WANTTAB;
            }
            m.Result = code;
            return;
        }
        case WM_KEYDOWN: KeyDownDefault(m); return;
        case WM_CHAR: CharDefault(m); return;
        case WM_SETFOCUS:
            TCustomControl::DefaultHandler(m);
            StartCaret();
            return;
        case WM_KILLFOCUS:
            TCustomControl::DefaultHandler(m);
            // The button may be released while another control has the focus, so the drag ends
            // here.
            FDragging = false;
            StopCaret();
            return;
        case WM_TIMER:
            if (m.WParam == CaretTimerId) {
                // Each tick turns the caret over while the edit has the focus and leaves it off
                // otherwise.
                FCaretOn = !FCaretOn && Focused();
                Redraw();
                return;
            }
            break;
        case CM_TEXTCHANGED:
            if (!FSettingText) {
                // Set by the program: a fresh text, nothing to undo, not modified.
                FCanUndo = false;
                FTypingRun = false;
                FModified = false;
                FScrollX = 0;
                FTopLine = 0;
                // The scroll offsets are set to 0 beforehand because ScrollCaretIntoView, called
                // from here, starts from them. ApplyText sets the same text once more under
                // FSettingText, so this case does not run a second time.
                ApplyText(Text(), 0, 0);
                NotifyChange();
            }
            return;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!Focused() && CanFocus()) ui::SetFocus(this);
            // A press on the bar returns before the caret is moved or a drag begins.
            if (ScrollBarClick(XFromLParam(m.LParam), YFromLParam(m.LParam))) return;
            const int pos = CharFromPoint(XFromLParam(m.LParam), YFromLParam(m.LParam));
            if (m.Msg == WM_LBUTTONDBLCLK) {
                const QString& t = Text();
                int a = pos, b = pos;
                // On a space, only the run from the click to the right is selected. Otherwise the
                // word around the click is taken, without the spaces after it.
                if (b < t.size() && IsSpace(t[b])) {
                    while (b < t.size() && IsSpace(t[b])) ++b;
                } else {
                    while (a > 0 && !IsSpace(t[a - 1]) && !IsBreak(t[a - 1])) --a;
                    while (b < t.size() && !IsSpace(t[b]) && !IsBreak(t[b])) ++b;
                }
                // Two moves build the selection: the first sets anchor and caret to a, the second
                // takes only the caret to b.
                MoveCaret(a, false);
                MoveCaret(b, true);
                FDragging = false;
            } else {
                MoveCaret(pos, (m.WParam & MK_SHIFT) != 0);
                FDragging = true;
            }
            return;
        }
        case WM_MOUSEMOVE:
            // Also asks for the button itself, so a release that never reached the edit does not
            // leave the selection following the mouse.
            if (FDragging && (m.WParam & MK_LBUTTON))
                MoveCaret(CharFromPoint(XFromLParam(m.LParam), YFromLParam(m.LParam)), true);
            return;
        case WM_LBUTTONUP: FDragging = false; return;
        case WM_VSCROLL:
        case EM_SCROLL:
            switch (LoWord(m.WParam)) {
                case SB_LINEUP: ScrollLines(-1); break;
                case SB_LINEDOWN: ScrollLines(1); break;
                case SB_PAGEUP: ScrollLines(-VisibleLineCount()); break;
                case SB_PAGEDOWN: ScrollLines(VisibleLineCount()); break;
                case SB_TOP: ScrollLines(-FTopLine); break;
                // The number of lines is more than enough to reach the end; ScrollLines cuts it to
                // the last full view.
                case SB_BOTTOM: ScrollLines(static_cast<int>(FLines.size())); break;
                case SB_THUMBPOSITION:
                // The message carries an absolute line, while ScrollLines wants a difference.
                case SB_THUMBTRACK: ScrollLines(HiWord(m.WParam) - FTopLine); break;
                default: break;
            }
            m.Result = 1;
            return;
        case WM_HSCROLL: {
            const int w = std::max(1, FRect.Width());
            const int step = AveCharWidth();
            int x = FScrollX;
            switch (LoWord(m.WParam)) {
                case SB_LINELEFT: x -= step; break;
                case SB_LINERIGHT: x += step; break;
                case SB_PAGELEFT: x -= w; break;
                case SB_PAGERIGHT: x += w; break;
                case SB_TOP: x = 0; break;
                case SB_THUMBPOSITION:
                case SB_THUMBTRACK: x = HiWord(m.WParam); break;
                default: break;
            }
            // x may have gone below 0 or past the widest line above; ScrollToX corrects both.
            ScrollToX(x);
            m.Result = 1;
            return;
        }
        case EM_LINESCROLL:
            // WParam: characters to the right; LParam: lines down.
            ScrollToX(FScrollX + static_cast<int>(static_cast<std::intptr_t>(m.WParam)) * AveCharWidth());
            ScrollLines(static_cast<int>(m.LParam));
            m.Result = FMultiLine ? 1 : 0;
            return;
        case EM_SCROLLCARET: ScrollCaretIntoView(); return;
        case EM_GETSEL: AnswerGetSel(m, SelStart(), SelStart() + SelLength()); return;
        case EM_SETSEL: {
            // A start of -1 removes the selection; an end of -1 (or any value past the text)
            // means the end of the text.
            const int n = static_cast<int>(Text().size());
            int start = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
            int end = static_cast<int>(m.LParam);
            if (start == -1) {
                MoveCaret(FCaret, false);
                return;
            }
            if (end < 0 || end > n) end = n;
            start = std::clamp(start, 0, n);
            FTypingRun = false;
            // The anchor takes `start` and the caret takes `end`, even when `end` is smaller: 5
            // and 2 select the same text as 2 and 5, but leave the caret at 2.
            FAnchor = ClampPos(start);
            FCaret = ClampPos(end);
            ShowCaretNow();
            ScrollCaretIntoView();
            Redraw();
            return;
        }
        case EM_GETRECT:
            if (m.LParam) *reinterpret_cast<TRect*>(m.LParam) = FRect;
            return;
        case EM_SETRECT:
        case EM_SETRECTNP:
            if (m.LParam) {
                FRect = *reinterpret_cast<const TRect*>(m.LParam);
                // From now on Resize and Relayout leave the rectangle alone. A message without one
                // clears the flag, and the Relayout below goes back to the default rectangle.
                FRectSet = true;
            } else {
                FRectSet = false;
            }
            Relayout();
            ScrollCaretIntoView();
            // EM_SETRECTNP leaves out this redraw, though scrolling to the caret may still cause
            // one.
            if (m.Msg == EM_SETRECT) Redraw();
            return;
        case EM_CHARFROMPOS: {
            const int x = XFromLParam(m.LParam), y = YFromLParam(m.LParam);
            const int pos = CharFromPoint(x, y);
            m.Result = MakeLParam(pos, FMultiLine ? LineOf(pos) : 0);
            return;
        }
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
        case EM_EMPTYUNDOBUFFER: FCanUndo = false; return;
        case EM_UNDO:
        case WM_UNDO:
            m.Result = FCanUndo && !FReadOnly ? 1 : 0;
            DoUndo();
            return;
        // The value is cut to fit before it is narrowed to int. A limit of 0 means no limit, which
        // EM_GETLIMITTEXT reports as 0x7FFFFFFE.
        case EM_LIMITTEXT: FMaxLength = static_cast<int>(std::min<WPARAM>(m.WParam, 0x7FFFFFFE)); return;
        case EM_GETLIMITTEXT: m.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE; return;
        case EM_SETPASSWORDCHAR:
            FPasswordChar = static_cast<char16_t>(m.WParam);
            // The masking character may have another width than the text, so caret and scroll
            // positions have to be worked out again.
            LayoutChanged();
            return;
        case EM_REPLACESEL: {
            // LParam points to a QString here, not to a character array.
            const auto* s = reinterpret_cast<const QString*>(m.LParam);
            if (s) ReplaceSelection(*s, false);
            return;
        }
        case EM_GETLINECOUNT: m.Result = static_cast<LRESULT>(FLines.size()); return;
        case EM_GETFIRSTVISIBLELINE: m.Result = FMultiLine ? FTopLine : 0; return;
        case EM_LINEINDEX: {
            const int li = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
            // -1 asks for the caret's line; a line that does not exist gives -1.
            if (li == -1)
                m.Result = FLines[static_cast<std::size_t>(LineOf(FCaret))].Start;
            else if (li >= 0 && li < static_cast<int>(FLines.size()))
                m.Result = FLines[static_cast<std::size_t>(li)].Start;
            else
                m.Result = -1;
            return;
        }
        case EM_LINEFROMCHAR: {
            const int pos = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
            m.Result = LineOf(pos == -1 ? FCaret : ClampPos(pos));
            return;
        }
        case EM_LINELENGTH: {
            // WParam is a character position, not a line number; the answer is the length of the
            // visual line that holds it, without its line break.
            const int pos = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
            m.Result = FLines[static_cast<std::size_t>(LineOf(pos == -1 ? FCaret : ClampPos(pos)))].Length;
            return;
        }
        case EM_GETLINE: {
            // WParam: the line; LParam: a QString* that receives it.
            const int li = static_cast<int>(m.WParam);
            auto* out = reinterpret_cast<QString*>(m.LParam);
            if (li < 0 || li >= static_cast<int>(FLines.size()) || !out) {
                m.Result = 0;
                return;
            }
            const TLine& l = FLines[static_cast<std::size_t>(li)];
            *out = Text().mid(l.Start, l.Length);
            m.Result = l.Length;
            return;
        }
        case WM_COPY:
            if (!FPasswordChar && SelLength() > 0) Clipboard().SetAsText(SelText());
            return;
        case WM_CUT:
            // Checked before the clipboard is touched, so a refused cut leaves its contents as
            // they were.
            if (FPasswordChar || SelLength() == 0 || FReadOnly) return;
            Clipboard().SetAsText(SelText());
            ReplaceSelection(QString(), false);
            return;
        case WM_CLEAR: ReplaceSelection(QString(), false); return;
        case WM_PASTE:
            if (Clipboard().HasText()) ReplaceSelection(Clipboard().AsText(), false);
            return;
        case WM_NCPAINT:
            TCustomControl::DefaultHandler(m);
            // Drawn after the base class has painted the frame, so the bars end up on top.
            PaintScrollBars();
            return;
        default: break;
    }
    TCustomControl::DefaultHandler(m);
}

void TCustomEdit::KeyDownDefault(TMessage& m) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    // The shared editing commands get the key first; when they handle it, nothing below runs.
    if (PerformEditCommandKey(*this, static_cast<std::uint16_t>(m.WParam), shift, ctrl)) return;
    const int n = static_cast<int>(Text().size());
    switch (m.WParam) {
        case VK_LEFT:
            // Without Shift or Ctrl, Left on a selection only drops it and goes to its start;
            // Right goes to its end in the same way.
            if (!shift && SelLength() > 0 && !ctrl)
                MoveCaret(SelStart(), false);
            else
                MoveCaret(ctrl ? WordLeft(FCaret)
                               : (FCaret > 1 && Text()[FCaret - 1] == QLatin1Char('\n') &&
                                          Text()[FCaret - 2] == QLatin1Char('\r')
                                      ? FCaret - 2
                                      : FCaret - 1),
                          shift);
            break;
        // The step of 2 over CR LF is needed: one character on, the caret would stand between the
        // two, ClampPos would take it back, and the key would stay stuck at the line's end.
        case VK_RIGHT:
            if (!shift && SelLength() > 0 && !ctrl)
                MoveCaret(SelStart() + SelLength(), false);
            else
                MoveCaret(ctrl ? WordRight(FCaret)
                               : (FCaret + 1 < n && Text()[FCaret] == QLatin1Char('\r') &&
                                          Text()[FCaret + 1] == QLatin1Char('\n')
                                      ? FCaret + 2
                                      : FCaret + 1),
                          shift);
            break;
        case VK_HOME:
            MoveCaret(ctrl || !FMultiLine ? 0 : FLines[static_cast<std::size_t>(LineOf(FCaret))].Start,
                      shift);
            break;
        case VK_END:
            if (ctrl || !FMultiLine) {
                MoveCaret(n, shift);
            } else {
                const int li = LineOf(FCaret);
                const TLine& l = FLines[static_cast<std::size_t>(li)];
                int end = l.Start + l.Length;
                // At a wrap the line's end is the next line's start: stop before the spaces' end.
                if (li + 1 < static_cast<int>(FLines.size()) &&
                    FLines[static_cast<std::size_t>(li + 1)].Start == end && end > l.Start)
                    --end;
                MoveCaret(end, shift);
            }
            break;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            if (!FMultiLine) {
                // A single-line edit moves like Left/Right for Up/Down.
                if (m.WParam == VK_UP) MoveCaret(FCaret - 1, shift);
                if (m.WParam == VK_DOWN) MoveCaret(FCaret + 1, shift);
                break;
            }
            const int step = (m.WParam == VK_UP || m.WParam == VK_DOWN) ? 1 : VisibleLineCount();
            const int dir = (m.WParam == VK_UP || m.WParam == VK_PRIOR) ? -1 : 1;
            // The column is kept as the caret's current x in pixels and is taken anew on each
            // press, so going through a short line loses the earlier column.
            const TPoint p = PosFromChar(FCaret);
            const int li = std::clamp(LineOf(FCaret) + dir * step, 0, static_cast<int>(FLines.size()) - 1);
            // Paging moves the view along with the caret, so y below is worked out from the new
            // FTopLine.
            if (m.WParam == VK_PRIOR || m.WParam == VK_NEXT) ScrollLines(dir * step);
            const int y = FRect.Top + (li - FTopLine) * LineHeight();
            MoveCaret(CharFromPoint(p.X, y), shift);
            break;
        }
        case VK_DELETE:
            if (!FReadOnly) {
                if (SelLength() == 0) {
                    if (FCaret >= n) break;
                    const int next = (FCaret + 1 < n && Text()[FCaret] == QLatin1Char('\r') &&
                                      Text()[FCaret + 1] == QLatin1Char('\n'))
                                         ? FCaret + 2
                                         : FCaret + 1;
                    // Selects the character to delete, or both halves of CR LF, and lets
                    // ReplaceSelection remove it. The undo state is saved with this anchor, so an
                    // undo brings the character back selected.
                    FAnchor = next;
                }
                ReplaceSelection(QString(), false);
            }
            break;
        default: break;
    }
}

void TCustomEdit::CharDefault(TMessage& m) {
    const char16_t ch = static_cast<char16_t>(m.WParam);
    if (PerformEditCommandChar(*this, ch)) return;
    switch (ch) {
        case 1: SelectAll(); return;  // Ctrl+A
        case 8:
            // Asked before the anchor is moved; ReplaceSelection would refuse as well, but a
            // selection would be left behind.
            if (FReadOnly) return;
            if (SelLength() == 0) {
                if (FCaret == 0) return;
                const QString& t = Text();
                // Nothing clamps this position, so CR LF has to be recognised here; stepping back
                // by 1 would delete the LF and leave the CR.
                FAnchor =
                    (FCaret > 1 && t[FCaret - 1] == QLatin1Char('\n') && t[FCaret - 2] == QLatin1Char('\r'))
                        ? FCaret - 2
                        : FCaret - 1;
            }
            ReplaceSelection(QString(), false);
            return;
        case 13:
            // Not counted as typing, so Enter is an undo step of its own and the text typed after
            // it starts another.
            if (FMultiLine && FWantReturns) ReplaceSelection(QStringLiteral("\r\n"), false);
            return;
        case 9:
            if (FMultiLine) ReplaceSelection(QStringLiteral("\t"), true);
            return;
        default: break;
    }
    // Control characters not handled above insert nothing.
    if (ch < 32 || ch == 127) return;
    ReplaceSelection(QString(QChar(ch)), true);
}

// ---- painting -------------------------------------------------------------------------------

void TCustomEdit::Paint() {
    TCanvas& c = Canvas();
    c.Brush.SetStyle(bsSolid);
    c.Brush.SetColor(Color());
    c.FillRect(ClientRect());
    c.Font.Assign(Font());
    if (!IsEnabledChain()) c.Font.SetColor(clGrayText);
    c.SaveDC();
    c.IntersectClipRect(FRect);
    const QString d = DisplayText();
    const int lh = LineHeight();
    const bool showSel = SelLength() > 0 && (Focused() || !FHideSelection);
    const int s0 = SelStart(), s1 = SelStart() + SelLength();
    // One line more than VisibleLineCount, which counts whole lines only, so a line cut off at the
    // bottom is painted too.
    const int last = std::min(static_cast<int>(FLines.size()), FTopLine + VisibleLineCount() + 1);
    for (int li = FMultiLine ? FTopLine : 0; li < last; ++li) {
        const TLine& line = FLines[static_cast<std::size_t>(li)];
        const int x = FRect.Left - FScrollX + LineOffsetX(line);
        const int y = FRect.Top + (li - FTopLine) * lh;
        const QString text = d.mid(line.Start, line.Length);
        c.Brush.SetStyle(bsClear);
        c.TextOut(x, y, text);
        if (showSel && s0 < line.Start + line.Length && s1 > line.Start) {
            // Cuts the selection to this line: 3 to 12 on the line {6, 4} gives a = 0 and b = 4.
            const int a = std::max(s0, line.Start) - line.Start,
                      b = std::min(s1, line.Start + line.Length) - line.Start;
            const TColor saved = c.Font.Color();
            c.Brush.SetStyle(bsSolid);
            c.Brush.SetColor(clHighlight);
            c.Font.SetColor(clHighlightText);
            // The selected part is painted over the normal text; its place is the width of the
            // characters before it.
            c.TextOut(x + TextWidthOf(text.left(a)), y, text.mid(a, b - a));
            c.Font.SetColor(saved);
        }
    }
    if (FCaretOn && Focused()) {
        const TPoint p = PosFromChar(FCaret);
        // Inverts what is under the caret, so it shows on plain and on highlighted text. Each
        // paint fills the background first, so the caret goes away simply by not being drawn.
        c.Pen.SetMode(pmNot);
        c.MoveTo(p.X, p.Y);
        c.LineTo(p.X, p.Y + lh);
        c.Pen.SetMode(pmCopy);
    }
    c.RestoreDC(-1);
}

// Works in coordinates of the whole window, as the bars lie outside the client area.
void TCustomEdit::PaintScrollBars() {
    if (!FVScroll && !FHScroll) return;
    auto canvas = GetWindowCanvas();
    if (!canvas) return;
    const TRect nc = NonClientInsets();
    const int b = BorderWidth();
    if (FVScroll) {
        // The bottom inset includes the horizontal bar when it is shown, so the two bars do not
        // overlap in the corner.
        const TRect bar{Width() - b - EditScrollBarSize, b, Width() - b, Height() - nc.Bottom};
        canvas->Brush.SetStyle(bsSolid);
        canvas->Brush.SetColor(clScrollBar);
        canvas->FillRect(bar);
        const int s = EditScrollBarSize;
        canvas->DrawFrameControl({bar.Left, bar.Top, bar.Right, bar.Top + s}, DFC_SCROLL, DFCS_SCROLLUP);
        canvas->DrawFrameControl({bar.Left, bar.Bottom - s, bar.Right, bar.Bottom}, DFC_SCROLL,
                                 DFCS_SCROLLDOWN);
        if (const TRect thumb = ThumbRect(); thumb.Bottom > thumb.Top) {
            // ThumbRect counts rows from the top of the client area, so they are moved down to
            // where the bar begins in the window.
            TRect t{bar.Left, bar.Top + thumb.Top, bar.Right, bar.Top + thumb.Bottom};
            canvas->Brush.SetColor(clBtnFace);
            canvas->FillRect(t);
            canvas->DrawEdge(t, EDGE_RAISED, BF_RECT);
        }
    }
    if (FHScroll) {
        const TRect bar{b, Height() - b - EditScrollBarSize, Width() - nc.Right, Height() - b};
        canvas->Brush.SetStyle(bsSolid);
        canvas->Brush.SetColor(clScrollBar);
        canvas->FillRect(bar);
        const int s = EditScrollBarSize;
        canvas->DrawFrameControl({bar.Left, bar.Top, bar.Left + s, bar.Bottom}, DFC_SCROLL, DFCS_SCROLLLEFT);
        canvas->DrawFrameControl({bar.Right - s, bar.Top, bar.Right, bar.Bottom}, DFC_SCROLL,
                                 DFCS_SCROLLRIGHT);
    }
}

// ---- the memo -------------------------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
    SetMultiLine(true);
    // Set without a new layout: the text is still empty, and its single empty line is the same
    // with or without wrapping.
    FWordWrap = true;
    SetAutoSelect(false);
}

void TCustomMemo::SetWordWrap(bool v) {
    if (FWordWrap == v) return;
    FWordWrap = v;
    LayoutChanged();
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
    if (FScrollBars == v) return;
    FScrollBars = v;
    // The layout ends in UpdateScrollBars, which is where a bar appears or goes.
    LayoutChanged();
}

namespace {
// Splits at the line breaks in the text, not at wraps, so the result can differ from FLines. A
// break at the end adds no empty entry: "a\r\nb\r\n" gives two lines, "a\r\n\r\n" gives "a" and an
// empty one, and an empty text gives none.
QStringList SplitLines(const QString& text) {
    QStringList out;
    int start = 0;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        if (!IsBreak(text[i])) continue;
        out << text.mid(start, i - start);
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < n) out << text.mid(start);
    return out;
}
}  // namespace

// Splits the whole text on each call, as Strings does, so a loop over all lines by index costs far
// more than one pass over the text.
int TMemoLines::Count() const {
    return static_cast<int>(SplitLines(FMemo->Text()).size());
}

QString TMemoLines::Strings(int index) const {
    const QStringList l = SplitLines(FMemo->Text());
    // An index out of range gives an empty string, which looks the same as an empty line.
    return index >= 0 && index < l.size() ? l[index] : QString();
}

void TMemoLines::Add(const QString& line) {
    QString t = FMemo->Text();
    // Ends an unfinished last line first: adding "b" to "a" gives "a\r\nb\r\n". Without this the
    // new line would run on from the old one.
    if (!t.isEmpty() && !IsBreak(t.back())) t += QStringLiteral("\r\n");
    // The whole text is set again, so the memo treats it as a fresh text: undo and the modified
    // flag are cleared and the caret goes to the start.
    FMemo->SetText(t + line + QStringLiteral("\r\n"));
}

void TMemoLines::Clear() {
    FMemo->SetText(QString());
}

// Ends each line with CR LF, the last one too, so "a\nb" comes back as "a\r\nb\r\n" and may differ
// from the memo's own text.
QString TMemoLines::Text() const {
    QString out;
    for (const QString& l : SplitLines(FMemo->Text())) out += l + QStringLiteral("\r\n");
    return out;
}

void TMemoLines::SetText(const QString& text) {
    FMemo->SetText(text);
}

}  // namespace ui
