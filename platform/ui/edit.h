#pragma once
// The edit engine: a text control drawn by the kernel with the behaviour of the window system's
// edit control. The behaviour sits in DefaultHandler (the "window procedure" of the control), so
// a descendant that handles WM_CHAR, WM_KEYDOWN, a mouse message or an EM_ message without
// calling the inherited handler stops it, and one that calls it first or last runs around it.
// Every change of the text, typed or set by the program, sends EN_CHANGE to the parent, which
// reflects it as CN_COMMAND to Change and OnChange.
#include "platform/ui/controls.h"
#include "platform/ui/window_messages.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace ui {

// Edit messages (EM_) and the clipboard and undo messages edits answer.
enum : std::uint32_t {
    EM_GETSEL = 0x00B0,
    EM_SETSEL = 0x00B1,
    EM_GETRECT = 0x00B2,
    EM_SETRECT = 0x00B3,
    EM_SETRECTNP = 0x00B4,
    EM_SCROLL = 0x00B5,
    EM_LINESCROLL = 0x00B6,
    EM_SCROLLCARET = 0x00B7,
    EM_GETMODIFY = 0x00B8,
    EM_SETMODIFY = 0x00B9,
    EM_GETLINECOUNT = 0x00BA,
    EM_LINEINDEX = 0x00BB,
    EM_LINELENGTH = 0x00C1,
    EM_REPLACESEL = 0x00C2,
    EM_GETLINE = 0x00C4,
    EM_LIMITTEXT = 0x00C5,
    EM_CANUNDO = 0x00C6,
    EM_UNDO = 0x00C7,
    EM_LINEFROMCHAR = 0x00C9,
    EM_SETPASSWORDCHAR = 0x00CC,
    EM_EMPTYUNDOBUFFER = 0x00CD,
    EM_GETFIRSTVISIBLELINE = 0x00CE,
    EM_SETREADONLY = 0x00CF,
    EM_GETLIMITTEXT = 0x00D5,
    EM_POSFROMCHAR = 0x00D6,
    EM_CHARFROMPOS = 0x00D7,
    WM_CLEAR = 0x0303,
    WM_UNDO = 0x0304,
};
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// The width of a scroll bar (and the height of a horizontal one), in pixels.
inline constexpr int EditScrollBarSize = 17;

class TCustomEdit : public TCustomControl {
public:
    explicit TCustomEdit(TComponent* owner);
    ~TCustomEdit() override;

    // The text is the control's Text. SetText replaces it (when it differs): the caret goes to
    // 0, Modified and the undo buffer are cleared and EN_CHANGE is sent. MaxLength does not
    // apply to it.

    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    void SetSelStart(int v);
    void SetSelLength(int v);
    // Selects [start, end); the caret is at `end` (so end < start selects backwards). Clamped.
    void SetSel(int start, int end);
    void SelectAll();
    void ClearSelection() { Perform(WM_CLEAR); }
    // Replaces the selection as if typed (MaxLength and the single-line break rule apply).
    void SetSelText(const QString& v);
    void CopyToClipboard() { Perform(WM_COPY); }
    void CutToClipboard() { Perform(WM_CUT); }
    void PasteFromClipboard() { Perform(WM_PASTE); }
    void Undo() { Perform(WM_UNDO); }
    bool CanUndo() const { return FCanUndo; }
    void ClearUndo() { FCanUndo = false; }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { Perform(EM_SETREADONLY, v ? 1 : 0); }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int v) { Perform(EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, v))); }
    char16_t PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char16_t v) { Perform(EM_SETPASSWORDCHAR, v); }
    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool v) { FAutoSelect = v; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);

    // The formatting rectangle (client coordinates): where text is laid out and drawn.
    TRect EditRect() const { return FRect; }
    // The caret's position in the text and whether it is drawn now (it blinks while focused).
    int CaretIndex() const { return FCaret; }
    bool CaretShown() const { return FCaretOn; }
    // The first pixel column of the text shown at the formatting rectangle's left edge.
    int ScrollX() const { return FScrollX; }

    TNotifyEvent OnChange;

    // The caret blinks every this many milliseconds while the edit has the focus.
    static constexpr unsigned CaretBlinkTime = 530;

protected:
    // The multi-line mode (TCustomMemo switches it on).
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool v);
    bool FWordWrap = false, FWantReturns = true, FWantTabs = false;
    TScrollStyle FScrollBars = ssNone;
    void LayoutChanged();

    // The framework's step run for every change of the text.
    virtual void Change();
    // Replaces the whole text as the user's edit would: the undo buffer keeps the text before
    // (consecutive `typing` changes form one undo step), Modified is set and EN_CHANGE is sent.
    // ReadOnly and MaxLength are the caller's business. The caret goes to `caret`.
    void UserChange(const QString& text, int caret, bool typing);

    void WndProc(TMessage& m) override;
    void DefaultHandler(TMessage& m) override;
    void WMLButtonDown(TMessage& m) override;
    void WMLButtonDblClk(TMessage& m) override;
    void WMLButtonUp(TMessage& m) override;
    void WMMouseMove(TMessage& m) override;
    void CMEnter(TMessage& m) override;
    void CMFontChanged(TMessage& m) override;
    void Paint() override;
    TRect NonClientInsets() const override;
    bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
    void Resize() override;

    // The text as displayed (the password character repeated, or the text).
    QString DisplayText() const;
    int LineHeight() const;
    int AveCharWidth() const;
    int TextWidthOf(const QString& s) const;

    // One visual line: a piece of the text without its line break.
    struct TLine {
        int Start = 0;
        int Length = 0;
    };
    const std::vector<TLine>& VisualLines() const { return FLines; }
    int LineOf(int pos) const;
    int TopLine() const { return FTopLine; }
    int VisibleLineCount() const;
    bool VScrollShown() const { return FVScroll; }

private:
    void KeyDownDefault(TMessage& m);
    void CharDefault(TMessage& m);
    // Replaces the selection with `s` as the user would (ReadOnly and MaxLength apply); returns
    // whether the text changed.
    bool ReplaceSelection(QString s, bool typing);
    // `from`, `removed`, `inserted`: the part that changed, when known (-1: lay out everything).
    void ApplyText(const QString& text, int caret, int anchor, int from = -1, int removed = 0,
                   int inserted = 0);
    void NotifyChange();
    void SaveUndo(bool typing);
    void DoUndo();
    void MoveCaret(int pos, bool extend);
    int CharFromPoint(int x, int y) const;
    TPoint PosFromChar(int index) const;
    int LineOffsetX(const TLine& line) const;
    void Relayout();
    void RelayoutChange(int from, int removed, int inserted);
    void LayoutParagraphs(const QString& t, int start, int stop, std::vector<TLine>& out) const;
    void ScrollCaretIntoView();
    void ScrollLines(int delta);
    void ScrollToX(int x);
    bool ScrollBarClick(int x, int y);
    TRect ThumbRect() const;
    void UpdateScrollBars();
    void StartCaret();
    void StopCaret();
    void ShowCaretNow();
    void Redraw();
    int WordLeft(int pos) const;
    int WordRight(int pos) const;
    int ClampPos(int pos) const;
    void DefaultRect();
    void PaintScrollBars();

    int FCaret = 0, FAnchor = 0;
    int FMaxLength = 0;
    bool FReadOnly = false;
    char16_t FPasswordChar = 0;
    bool FModified = false;
    bool FAutoSelect = true;
    bool FHideSelection = true;
    TAlignment FAlignment = taLeftJustify;
    bool FMultiLine = false;
    TRect FRect;
    bool FRectSet = false;
    int FScrollX = 0;
    int FTopLine = 0;
    bool FVScroll = false, FHScroll = false;
    std::vector<TLine> FLines;
    bool FCaretOn = false;
    bool FSettingText = false;  // a change the engine makes itself (not a program SetText)
    // One-level undo: the text and selection before the last change.
    bool FCanUndo = false;
    bool FTypingRun = false;  // consecutive typing forms one undo step
    QString FUndoText;
    int FUndoCaret = 0, FUndoAnchor = 0;
    bool FDragging = false;
    void MeasureFont() const;
    mutable TMeasuringCanvas FMeasure;
};

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TCustomMemo;

// The memo's lines: a view over its text, broken at CR LF, a lone CR or a lone LF.
class TMemoLines {
public:
    explicit TMemoLines(TCustomMemo* memo) : FMemo(memo) {}
    int Count() const;
    QString Strings(int index) const;  // empty outside the range
    QString operator[](int index) const { return Strings(index); }
    void Add(const QString& line);
    void Clear();
    // The lines joined with CR LF, each one ended by it (the framework's list text).
    QString Text() const;
    void SetText(const QString& text);

private:
    TCustomMemo* FMemo;
};

class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* owner);
    TMemoLines& Lines() { return FLinesView; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool v) { FWantReturns = v; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool v) { FWantTabs = v; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle v);

    using TCustomEdit::TopLine;
    using TCustomEdit::VScrollShown;

private:
    TMemoLines FLinesView{this};
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

}  // namespace ui
