#pragma once
// TZvInplaceEdit: the grid's editor of the eleven text kinds, on the framework's in-place editor.
// It filters typed and pasted characters by the cell's editor kind, completes from the grid's
// lookup items, validates on every key that leaves the cell, walks out of the cell at the text's
// edges, grows the row or column while typing and takes the cell's colours, font and alignment.
#include <QString>
#include <cstdint>

#include "platform/ui/grids.h"

namespace grid {

class ZOzeVuzuroVize;

class TZvInplaceEdit : public ui::TInplaceEdit {
public:
    explicit TZvInplaceEdit(ZOzeVuzuroVize* grid);

    void UpdateContents() override;
    // Sits inside the current cell's grid lines, its text 3 pixels in from the left and top.
    void BoundsChanged() override;
    // Lookup completion from the grid's LookupItems (runs after every key-up).
    void DoChange();
    // A click that opened the editor (MouseActions.CaretPositioning): the caret goes to the
    // character under that point of the grid's client area.
    void PlaceCaretAt(ui::TPoint gridPoint);

    int LengthLimit() const { return FLengthLimit; }
    void SetLengthLimit(int value) { FLengthLimit = value; }
    bool VAlign() const { return FValign; }
    void SetVAlign(bool value) { FValign = value; }
    bool WordWrapping() const { return FWordWrap; }
    void SetWordWrap(bool value) { FWordWrap = value; }
    // The grid ends an edit whose cell was scrolled out of view (a click on another cell, a key that
    // moved the current cell): the editor, hidden without the focus, takes its leave as when the
    // focus goes to the grid, announcing the end of the edit. False, doing nothing, unless the
    // editor is hidden with such a leave pending.
    bool EndEditOutOfView();
    // Alt+Backspace is held: a focus loss meanwhile is ignored.
    bool AltBack() const { return FAltBack; }
    // Whether lookup completion may run for the current key.
    bool Workmode = true;
    bool GotKey = false;

protected:
    void WndProc(ui::TMessage& m) override;
    void WMChar(ui::TMessage& m) override;
    void WMKeyDown(ui::TMessage& m) override;
    void WMSetFocus(ui::TMessage& m) override;
    void WMKillFocus(ui::TMessage& m) override;
    void WMLButtonDblClk(ui::TMessage& m) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void Change() override;

private:
    // The end of a leave that gives the focus to the grid (or, out of view, happens without it):
    // the text reloaded from the cell and the end of the edit announced once.
    void LeaveToGrid();
    // The colour, font, alignment and editor properties of the current cell.
    void ApplyCellLook();
    // The character filter of the editor kind; false drops the character.
    bool FilterChar(char16_t& ch, bool ctrl);
    void Paste();
    // Puts the refused value back: the text the validation left (FNewCellText), selected or with
    // the caret at its end.
    void RestoreRefused(const QString& old);
    // The caret is on the first resp. last line of the text.
    bool CaretOnFirstLine() const;
    bool CaretOnLastLine() const;
    // Walking out at the text's edge with Left (forward false) or Right.
    void WalkOut(bool forward);
    void FitWhileTyping();

    ZOzeVuzuroVize* FGrid;
    int FSelKeyDown = 0;
    int FOldSelStart = 0;
    int FLengthLimit = 0;
    bool FValign = false;
    bool FWordWrap = false;
    bool FGotFocus = false;
    int FColE = -1, FRowE = -1;
    bool FAltBack = false;
    // The text and caret when the last key went down, put back when a walk-out is refused.
    QString FKeyDownText;
};

}  // namespace grid
