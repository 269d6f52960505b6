#pragma once
// The grid's editor controls of the spin, date, date-and-time, check box, button and drop-down
// kinds: thin subclasses of the stand-alone controls that tie each to its grid and give it the
// grid's editing keys. The grid makes them (editor_preparation.cpp) and reaches them through the
// editor adapter table (editor_kinds.h).
// The shared key protocol and the wrapper template are in editor_key_protocol.h.
#include <QString>
#include <cstdint>

#include "grid/dropdowns/colour_picker.h"
#include "grid/dropdowns/control_drop_down.h"
#include "grid/dropdowns/detail_drop_down.h"
#include "grid/dropdowns/image_picker.h"
#include "grid/dropdowns/memo_drop_down.h"
#include "grid/dropdowns/time_picker_drop_down.h"
#include "grid/dropdowns/track_bar_drop_down.h"
#include "grid/editing/date_time_editor.h"
#include "grid/editing/editor_key_protocol.h"
#include "grid/editing/flat_date_picker.h"
#include "grid/editing/spin_edit.h"
#include "platform/ui/buttons.h"

namespace grid {

class TGridTrackbarDropDown : public TGridDropDownWrapper<TVarIdidoVurEredIrod> {
public:
    explicit TGridTrackbarDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdTrackbar) {}
};
class TGridMemoDropDown : public TGridDropDownWrapper<TRazAvarIvovOzov> {
public:
    explicit TGridMemoDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdMemo) {}
};
// TGridCalculatorDropDown is declared in calculator_editor.h (its drop-down header cannot be
// included with the item selector's).
class TGridTimepickerDropDown : public TGridDropDownWrapper<TRozOzodUvovizUzirAror> {
public:
    explicit TGridTimepickerDropDown(ui::TComponent* owner);
};
class TGridDetailPickerDropDown : public TGridDropDownWrapper<TDerOvurarIzazAziv> {
public:
    explicit TGridDetailPickerDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdDetail) {}
};
class TGridColorDropDown : public TGridDropDownWrapper<TVidAzeriRurizaVavaDezi> {
public:
    explicit TGridColorDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdColor) {}
    QString ValueSignature() override;
    // Enter and Tab store the selected colour's text.
    QString ChangedText() override { return SelectedColorText(); }
};
class TGridImageDropDown : public TGridDropDownWrapper<TZezAdiveVediziReraDari> {
public:
    explicit TGridImageDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdImage) {}
    QString ValueSignature() override;
};
class TGridControlDropDown : public TGridDropDownWrapper<TZivUziveriRaviRovi> {
public:
    explicit TGridControlDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdControl) {}
};

// ---- the spin editor ----------------------------------------------------------------------------

class TGridSpin : public zazided::TZazIdedEdit, public TGridEditorText {
public:
    explicit TGridSpin(ui::TComponent* owner);
    ZOzeVuzuroVize& Grid() const { return FGrid; }
    // A number outside the limits comes back to the nearer one (never when the limits are equal;
    // date and time are left alone, and so is an emptied editor with AllowEmptyValue).
    void ClampToRange();
    // Makes the window anew (the grid calls it before each edit).
    void ReCreate();
    // The cell's text the editor opened on (or last showed), for UserChanged. The grid keeps the
    // typed text in the cell while the spin is edited, so any change of the text counts.
    TStartValue Start;
    // The text the cell gets from the editor, whether a leaving key stores it or the close writes
    // it: empty for an emptied editor with AllowEmptyValue, else the value as the cell keeps its
    // kind (an integer or a float within the limits, a float in the cell's float format, a short
    // date, the time text).
    QString ValueText();
    // The integer shown, within the limits (unless they are equal).
    int IntInRange() const;

    QString StoredText() override;
    void ShowText(const QString& text) override;
    void SelectShown(bool all) override;
    bool UserChanged() override { return !Start.Unchanged(Text()); }

    void UpClick(ui::TControl* sender) override;
    void DownClick(ui::TControl* sender) override;

protected:
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void Change() override;
    void WndProc(ui::TMessage& m) override;
    void DoExit() override;

private:
    void SpinClick(bool up);
    ZOzeVuzuroVize& FGrid;
};

// ---- the date editors ---------------------------------------------------------------------------

// What the time and date-and-time editors open on for a cell that holds no value of its own (empty,
// or a text that reads as no time): the clock's date and time to the minute. A user who types the
// hours and minutes gets ":00" seconds, never the second the editor happened to open in.
rtl::TDateTime NowToTheMinute();

class TGridDatePicker : public RidIvevUrerAridud::TRidIvevUrerAridud, public TGridEditorText {
public:
    explicit TGridDatePicker(ui::TComponent* owner);
    ZOzeVuzuroVize& Grid() const { return FGrid; }
    // The value before the last digit key.
    std::uint16_t Fy = 0, Fm = 0, Fd = 0, Fth = 0, Ftm = 0, Fts = 0, Ftms = 0;
    // The month calendar is dropped.
    bool FOldDropped = false;
    bool Weeknumbers = false, ShowToday = true, ShowTodayCircle = true;
    // After a digit: moves to the next field once the typed one is complete, unless it is the
    // last.
    virtual void ShiftFocus();
    void ReCreate();
    // The shown value as text (empty when the check box is cleared).
    QString Text() const;
    // Reads a cell text into the value (a date, or a time for the time kind); now when it is
    // neither.
    void ReadCellText(const QString& text);
    // The cell's text the editor opened on (or last showed): a picker that could not show it, or
    // whose value the user changed, writes its value.
    TStartValue Start;
    // The text the cell gets: the value as the picker shows it, in its own format.
    QString ValueText() const;

    QString StoredText() override;
    void ShowText(const QString& text) override;
    void SelectShown(bool) override {}
    // A value typed half or that does not exist is no change: an edit ended other than by Enter
    // or Tab (which refuse it) leaves the cell its own value rather than one never typed.
    bool UserChanged() override { return TypingComplete() && !Start.Unchanged(ValueText()); }
    // Ends what was typed, whatever ends the edit (Enter and Tab before they store, the close
    // before it writes): a year typed half is read by the two-digit year rule. False, with a beep,
    // when what was typed is no date (see EndTypedDate): Enter and Tab are then refused, and the
    // close writes nothing.
    bool EndTyping();

protected:
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void CNNotify(ui::TMessage& m) override;
    void WndProc(ui::TMessage& m) override;
    void DoExit() override;

private:
    // The digits typed into the selected field make it complete: all its digits, or a number no
    // further digit can follow (a day from 4, a month from 2, an hour from 3, a minute from 6).
    bool TypedFieldComplete() const;
    void SelectFirstNumericField();
    // The edit opened and has not had the focus yet.
    bool FFreshEdit = false;
    ZOzeVuzuroVize& FGrid;
};

class TGridDateTimePicker : public VazOdidEderArirod::TVazOdidEderArirod, public TGridEditorText {
public:
    explicit TGridDateTimePicker(ui::TComponent* owner);
    ZOzeVuzuroVize& Grid() const { return FGrid; }
    // The cell's text the editor opened on.
    TStartValue Start;
    // The value as the cell stores it: the short date, a blank and the long time.
    QString CellText();
    // The text the cell gets: CellText, or empty when the check box is cleared.
    QString ValueText() { return Checked() ? CellText() : QString(); }

    QString StoredText() override;
    void ShowText(const QString&) override {}
    void SelectShown(bool) override {}
    bool UserChanged() override { return !Start.Unchanged(ValueText()); }
    // As the date editor's, for the date part and the time part.
    bool EndTyping();

protected:
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    // The focus leaving both parts ends the edit, as it ends every other editor's.
    void DoExit() override;

private:
    ZOzeVuzuroVize& FGrid;
};

// ---- the check box and the button ---------------------------------------------------------------

class TGridCheckBox : public ui::TCheckBox {
public:
    explicit TGridCheckBox(ui::TComponent* owner);
    void ReCreate();

protected:
    // The press and Space toggle the box themselves; the click that follows a press toggles
    // nothing more (it would undo the press).
    void Toggle() override {}
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void WndProc(ui::TMessage& m) override;
    void DoExit() override;

private:
    ZOzeVuzuroVize& FGrid;
};

class TGridButton : public ui::TButton {
public:
    explicit TGridButton(ui::TComponent* owner);
    void ReCreate();

protected:
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void WndProc(ui::TMessage& m) override;
    void DoExit() override;

private:
    void StoreClick();
    void Leave();
    ZOzeVuzuroVize& FGrid;
};

}  // namespace grid
