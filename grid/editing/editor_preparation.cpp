// The editor controls of the spin, date, date-and-time, check box, button and drop-down kinds:
// made by the grid (on first use, or with the grid for the check box and the button), prepared
// for each cell through their adapters in the editor kinds table, read back on close, freed in
// order with the grid; and the grid's handlers hooked on them.
#include <array>
#include <functional>

#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/editing/calculator_editor.h"
#include "grid/editing/combo_editors.h"
#include "grid/editing/drop_down_adapter.h"
#include "grid/editing/editor_controls.h"
#include "grid/editing/editor_kinds.h"
#include "grid/editing/grid_picker_editors.h"
#include "grid/support/cell_text.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/timers.h"

namespace grid {

namespace {

using namespace editordetail;

const rtl::FormatSettings& Locale() {
    return ui::AppFormatSettings();
}

// A date, a time or a date, a blank and a time.
bool TryReadDateTime(const QString& text, rtl::TDateTime& value) {
    const std::string t = text.trimmed().toStdString();
    const rtl::FormatSettings& fs = Locale();
    if (rtl::TryStrToDate(t, value, fs) || rtl::TryStrToTime(t, value, fs)) return true;
    const std::size_t blank = t.find(' ');
    if (blank == std::string::npos) return false;
    rtl::TDateTime d = 0, tm = 0;
    if (!rtl::TryStrToDate(t.substr(0, blank), d, fs) || !rtl::TryStrToTime(t.substr(blank + 1), tm, fs))
        return false;
    // Before 30 December 1899 the day number is negative and its time counts away from zero.
    value = d >= 0 ? d + tm : d - tm;
    return true;
}

// ---- the spin kinds -----------------------------------------------------------------------------

class TSpinAdapter : public TEditorAdapter {
public:
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override { return grid.SpinEdit(); }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind, int, int,
               const QString& text) override {
        auto& spin = static_cast<TGridSpin&>(control);
        spin.ReCreate();
        spin.ExcelStyleDecimalSeparator = grid.ExcelStyleDecimalSeparator;
        spin.Cancelled = false;
        switch (kind) {
            case edFloatSpinEdit: {
                spin.SetSpinType(zazided::sptFloat);
                double v = 0;
                if (!rtl::TryStrToFloat(ExtractNumericText(text, Locale()).toStdString(), v,
                                        rtl::FormatSettings::Invariant()))
                    v = 0;
                spin.SetFloatValue(v);
                break;
            }
            case edTimeSpinEdit:
                spin.SetSpinType(zazided::sptTime);
                spin.SetText(text);
                break;
            case edDateSpinEdit: {
                spin.SetSpinType(zazided::sptDate);
                rtl::TDateTime d = 0;
                if (text.isEmpty() || !rtl::TryStrToDate(text.toStdString(), d, Locale())) d = ui::Now();
                spin.SetDateValue(d);
                break;
            }
            default:
                spin.SetSpinType(zazided::sptNormal);
                spin.SetValue(LeadingInt(text));
                break;
        }
        // The value shown now is the cell's, even where the spin cannot show its text (a number
        // read from the front of a text, 0 for an empty cell): moving the focus through the cell
        // writes nothing.
        spin.Start.Mark(spin.Text());
    }
    void Opened(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType) override {
        auto& spin = static_cast<TGridSpin&>(control);
        // The edit was opened by a press on an always-visible spin button: that press steps once.
        if (grid.FSpinUpClick) spin.IncValue(false);
        if (grid.FSpinDnClick) spin.DecValue(false);
        grid.FSpinUpClick = grid.FSpinDnClick = false;
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int realCol,
                   int row) override {
        auto& spin = static_cast<TGridSpin&>(control);
        if (spin.Cancelled || !spin.UserChanged()) return;
        grid.SetEditedCellText(realCol, row, spin.ValueText());
    }
};

// ---- the date kinds -----------------------------------------------------------------------------

class TDateAdapter : public TEditorAdapter {
public:
    bool PropertiesAfterStart() const override { return true; }
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override {
        return grid.DateTimePicker();
    }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind, int, int,
               const QString& text) override {
        auto& picker = static_cast<TGridDatePicker&>(control);
        picker.SetParent(&grid);
        picker.ReCreate();
        picker.Cancelled = false;
        if (kind == edTimeEdit) {
            grid.FStartEditChar = 0;  // the time editor takes no typed start character
            picker.SetKind(ui::dtkTime);
            rtl::TDateTime t = 0;
            if (!text.isEmpty() && rtl::TryStrToTime(text.toStdString(), t, Locale()))
                picker.SetTime(t);
            else
                picker.SetDateTime(NowToTheMinute());
        } else {
            picker.SetKind(ui::dtkDate);
            picker.SetDate(StartDate(grid, picker, text));
            picker.SetDateMode(kind == edDateEditUpDown ? ui::dmUpDown : ui::dmComboBox);
        }
        // The value shown now is the cell's, even where the picker cannot show its text (now for
        // an empty cell, a date moved inside the limits): moving the focus through the cell
        // writes nothing. A value the user or OnGetEditorProp (after Start) sets is written.
        picker.Start.Mark(picker.ValueText());
    }
    void Opened(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind) override {
        if (kind != edTimeEdit && grid.MouseActions().DirectDateDrop)
            ui::SendMessage(&control, ui::WM_KEYDOWN, ui::VK_F4, 0);
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int realCol,
                   int row) override {
        auto& picker = static_cast<TGridDatePicker&>(control);
        // Every ending of the edit comes here: what was typed is ended by the one rule first.
        if (picker.Cancelled || !picker.EndTyping() || !picker.UserChanged()) return;
        grid.SetEditedCellText(realCol, row, picker.ValueText());
    }

private:
    static rtl::TDateTime StartDate(ZOzeVuzuroVize& grid, TGridDatePicker& picker, const QString& text) {
        const rtl::TDateTime now = ui::Now();
        const rtl::TDateTime minDate = picker.MinDate(), maxDate = picker.MaxDate();
        if (text.isEmpty()) {
            if (maxDate == 0 && minDate == 0) return now;
            if (maxDate != 0 && now > maxDate) return maxDate;
            return now >= minDate ? now : minDate;
        }
        if (grid.OnCustomStrToDate) {
            double d = now;
            grid.OnCustomStrToDate(&grid, text, d);
            return d;
        }
        rtl::TDateTime d = 0;
        if (!TryReadDateTime(text, d)) return now;
        if (maxDate != 0 && d > maxDate) d = maxDate - 1;
        if (minDate != 0 && d <= minDate) d = minDate + 1;
        return d;
    }
};

class TDateTimeAdapter : public TEditorAdapter {
public:
    bool PropertiesAfterStart() const override { return true; }
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override {
        return grid.DateAndTimePicker();
    }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int, int,
               const QString& text) override {
        auto& picker = static_cast<TGridDateTimePicker&>(control);
        // The typed character that opened the editor reaches it, as in the date editor: dropped,
        // the first digit of a date typed into the closed cell was lost unseen, and the rest
        // stored a date never typed.
        picker.SetParent(&grid);
        picker.Cancelled = false;
        rtl::TDateTime d = 0;
        if (text.isEmpty() || !TryReadDateTime(text, d)) d = NowToTheMinute();
        grid.FOriginalDateTime = d;
        picker.SetKind(VazOdidEderArirod::dkDateTime);
        picker.SetDateTime(d);
        picker.SetBorderStyle(VazOdidEderArirod::bsNone);
        // As for the date kinds, the value shown now counts as the cell's.
        picker.Start.Mark(picker.ValueText());
    }
    void Place(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType,
               const ui::TRect& bounds) override {
        auto& picker = static_cast<TGridDateTimePicker&>(control);
        // The picker keeps its own height when the cell is lower.
        const int height = std::max(control.Height(), bounds.Height());
        int width = bounds.Width();
        int left = bounds.Left;
        // In a column too narrow for the date beside the time part (which sits at the right edge)
        // the editor grows to the right, or to the left where the grid ends: the time part covered
        // the date, and the digits typed there went unseen.
        if (VazOdidEderArirod::TCustomDateTimePicker* time = picker.TimePicker()) {
            picker.UpdateTimePicker();
            const int timeRoom = picker.Width() - time->Left();
            const int dateRight = picker.FieldRect(picker.FieldCount() - 1).Right;
            width = std::max(width, dateRight + 4 + timeRoom);
            if (width > bounds.Width() && left + width > grid.ClientWidth())
                left = std::max(0, std::min(left, grid.ClientWidth() - width));
        }
        control.SetBounds(left, bounds.Top, width, height);
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int realCol,
                   int row) override {
        auto& picker = static_cast<TGridDateTimePicker&>(control);
        if (picker.Cancelled || !picker.EndTyping() || !picker.UserChanged()) return;
        grid.SetEditedCellText(realCol, row, picker.ValueText());
    }
};

// ---- the check box and the button ---------------------------------------------------------------

class TCheckBoxAdapter : public TEditorAdapter {
public:
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override { return grid.EditCheck(); }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int, int,
               const QString& text) override {
        grid.FStartEditChar = 0;  // no typed start character
        auto& box = static_cast<TGridCheckBox&>(control);
        box.ReCreate();
        box.SetCaption(text);
        box.SetChecked(false);
    }
    // The check state is not the cell's.
    void WriteBack(ZOzeVuzuroVize&, ui::TWinControl&, TEditorType, int, int) override {}
};

class TButtonAdapter : public TEditorAdapter {
public:
    bool PropertiesAfterStart() const override { return true; }
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override { return grid.GridButton(); }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int, int,
               const QString& text) override {
        grid.FStartEditChar = 0;  // no typed start character
        auto& button = static_cast<TGridButton&>(control);
        button.ReCreate();
        button.SetCaption(text);
    }
    // The click stores what EllipsClick answers; the close stores nothing.
    void WriteBack(ZOzeVuzuroVize&, ui::TWinControl&, TEditorType, int, int) override {}
};

// The in-place rich edit: the cell's rich text, its formatting rectangle 2 pixels inside, its size
// requests held back while the cell's content loads.
class TRichEditAdapter : public TEditorAdapter {
public:
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override {
        return grid.GetInplaceRichEdit();
    }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int col, int row,
               const QString&) override {
        auto& e = static_cast<TZvRichEdit&>(control);
        e.SetBorderWidth(0);
        e.SetHideSelection(false);
        e.Lock();
        grid.CellToRich(grid.RealColIndex(col), row, e);
        if (grid.Navigation().EditSelectAll) e.SelectAll();
        e.SetModified(false);
    }
    void Place(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind,
               const ui::TRect& bounds) override {
        TEditorAdapter::Place(grid, control, kind, bounds);
        ui::TRect inner{2, 2, bounds.Width() - 2, bounds.Height() - 2};
        control.Perform(ui::EM_SETRECT, 0, reinterpret_cast<ui::LPARAM>(&inner));
    }
    void Opened(ZOzeVuzuroVize&, ui::TWinControl& control, TEditorType) override {
        static_cast<TZvRichEdit&>(control).Unlock();
    }
    // Only what the user changed is written: the rich text of an untouched plain cell would
    // otherwise replace its text.
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int realCol,
                   int row) override {
        auto& e = static_cast<TZvRichEdit&>(control);
        if (e.Modified()) grid.SetEditedCellText(realCol, row, grid.RichToString(e));
    }
};

// ---- the drop-down kinds ------------------------------------------------------------------------

}  // namespace

namespace editordetail {

template <>
void TDropDownAdapter<TGridTrackbarDropDown>::StartValue(ZOzeVuzuroVize&, TGridTrackbarDropDown& e, int, int,
                                                         const QString& text) {
    e.SetPosition(LeadingInt(text));
}

template <>
void TDropDownAdapter<TGridTimepickerDropDown>::StartValue(ZOzeVuzuroVize&, TGridTimepickerDropDown& e, int,
                                                           int, const QString& text) {
    e.SetEditorEnabled(true);
    e.SetRawText(text);
}

template <>
void TDropDownAdapter<TGridDetailPickerDropDown>::StartValue(ZOzeVuzuroVize&, TGridDetailPickerDropDown& e,
                                                             int, int, const QString& text) {
    e.SetEditorEnabled(true);
    e.SetRawText(text);
    for (int i = 0; i < e.Items().Count(); ++i)
        if (e.Items().Items(i).Caption() == text) {
            e.SetItemIndex(i);
            break;
        }
}

template <>
void TDropDownAdapter<TGridColorDropDown>::StartValue(ZOzeVuzuroVize& grid, TGridColorDropDown& e, int col,
                                                      int row, const QString&) {
    const int realCol = grid.DisplToRealCol(col);
    e.BeginUpdate();
    e.EndUpdate();
    e.SetSelectedColor(grid.GetCellType(realCol, row) == ctShape ? grid.GetShapeColor(realCol, row)
                                                                 : grid.GetColors(realCol, row));
}

template <>
void TDropDownAdapter<TGridColorDropDown>::WriteValue(ZOzeVuzuroVize& grid, TGridColorDropDown& e,
                                                      int realCol, int row) {
    ui::TColor colour = e.SelectedColor();
    QString text = e.Text();
    if (grid.OnColorSelected) grid.OnColorSelected(&grid, realCol, row, colour, text);
    grid.SetEditedCellText(realCol, row, text);
    if (grid.GetCellType(realCol, row) == ctShape)
        grid.SetShapeColor(realCol, row, colour);
    else
        grid.SetColors(realCol, row, colour);
}

template <>
void TDropDownAdapter<TGridImageDropDown>::StartValue(ZOzeVuzuroVize& grid, TGridImageDropDown& e, int col,
                                                      int row, const QString&) {
    const int realCol = grid.DisplToRealCol(col);
    const TCellType type = grid.GetCellType(realCol, row);
    e.SetRawText(QString());
    if (type != ctImageList && type != ctDataImage) return;
    e.Images = grid.GridImages();
    if (e.Items().Count() == 0 && e.Images) e.AddImagesFromImageList();
    int index = -1;
    if (type == ctImageList)
        grid.GetImageIdx(realCol, row, index);
    else
        index = LeadingInt(grid.GetCellEx(realCol, row));
    e.SetItemIndex(index);
    e.SetRawText(index >= 0 && index < e.Items().Count() ? e.Items().Items(index).Caption() : QString());
}

template <>
void TDropDownAdapter<TGridImageDropDown>::WriteValue(ZOzeVuzuroVize& grid, TGridImageDropDown& e,
                                                      int realCol, int row) {
    int index = e.ItemIndex();
    if (grid.OnImageSelected) grid.OnImageSelected(&grid, realCol, row, index);
    const TCellType type = grid.GetCellType(realCol, row);
    if (type == ctImageList)
        grid.SetImageIdx(realCol, row, index);
    else if (type == ctDataImage)
        grid.SetEditedCellText(realCol, row, QString::number(index));
}

template <>
void TDropDownAdapter<TGridMemoDropDown>::WriteValue(ZOzeVuzuroVize& grid, TGridMemoDropDown& e, int realCol,
                                                     int row) {
    grid.SetEditedCellText(realCol, row, e.MemoText().join(QStringLiteral("\r\n")));
}

}  // namespace editordetail

namespace {

// The adapters, registered once when the first grid is made.
void RegisterAdapters() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    static TSpinAdapter spin;
    static TDateAdapter date;
    static TDateTimeAdapter dateTime;
    static TCheckBoxAdapter check;
    static TButtonAdapter button;
    static TRichEditAdapter rich;
    static TDropDownAdapter<TGridTrackbarDropDown> trackbar(&ZOzeVuzuroVize::TrackbarDropDown);
    static TDropDownAdapter<TGridMemoDropDown> memo(&ZOzeVuzuroVize::MemoDropDown);
    static TDropDownAdapter<TGridTimepickerDropDown> timePicker(&ZOzeVuzuroVize::TimePickerDropDown);
    static TDropDownAdapter<TGridDetailPickerDropDown> detail(&ZOzeVuzuroVize::DetailPickerDropDown);
    static TDropDownAdapter<TGridColorDropDown> colour(&ZOzeVuzuroVize::ColorPickerDropDown);
    static TDropDownAdapter<TGridImageDropDown> image(&ZOzeVuzuroVize::ImagePickerDropDown);
    static TDropDownAdapter<TGridControlDropDown> control(&ZOzeVuzuroVize::ControlDropDown);
    for (TEditorType k : {edSpinEdit, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit})
        SetEditorAdapter(k, &spin);
    for (TEditorType k : {edDateEdit, edDateEditUpDown, edTimeEdit}) SetEditorAdapter(k, &date);
    SetEditorAdapter(edDateTimeEdit, &dateTime);
    SetEditorAdapter(edCheckBox, &check);
    SetEditorAdapter(edButton, &button);
    SetEditorAdapter(edRichEdit, &rich);
    SetEditorAdapter(edTrackbarDropDown, &trackbar);
    SetEditorAdapter(edMemoDropDown, &memo);
    SetEditorAdapter(edCalculatorDropDown, &CalculatorAdapter());
    SetEditorAdapter(edTimePickerDropDown, &timePicker);
    SetEditorAdapter(edDetailDropDown, &detail);
    SetEditorAdapter(edColorPickerDropDown, &colour);
    SetEditorAdapter(edImagePickerDropDown, &image);
    SetEditorAdapter(edControlDropDown, &control);
    RegisterGridPickerEditors();
}

}  // namespace

// ---- made with the grid, freed with it ----------------------------------------------------------

void ZOzeVuzuroVize::CreateStandingEditors() {
    RegisterAdapters();
    FEditCheck = Hidden(new TGridCheckBox(this), *this);
    FEditCheck->SetEnabled(false);
    FGridButton = Hidden(new TGridButton(this), *this);
    FGridButton->SetEnabled(false);
}

void ZOzeVuzuroVize::FreeEditorControls() {
    // The editors made on first use, then those made with the grid; each reference is cleared
    // before its control goes, so nothing reaches a control being freed.
    auto release = [this](auto*& field) {
        ui::TWinControl* control = field;
        field = nullptr;
        ReleaseEditorControl(*this, control);
    };
    release(FEditDateTime);
    release(FEditDate);
    release(FEditSpin);
    release(FEditTrackBar);
    release(FEditMemo);
    FreeCalculatorEditor(*this);
    FreeGridPickerEditors(*this);
    release(FEditTimePicker);
    release(FEditDetailPicker);
    release(FEditColorPicker);
    release(FEditImagePicker);
    release(FEditControlPicker);
    release(FEditCheck);
    release(FGridButton);
}

void ZOzeVuzuroVize::ForgetEditorControl(ui::TComponent* component) {
    auto forget = [component](auto*& field) {
        if (field && static_cast<ui::TComponent*>(field) == component) field = nullptr;
    };
    forget(FEditDateTime);
    forget(FEditDate);
    forget(FEditSpin);
    forget(FEditTrackBar);
    forget(FEditMemo);
    forget(FEditTimePicker);
    forget(FEditDetailPicker);
    forget(FEditColorPicker);
    forget(FEditImagePicker);
    forget(FEditControlPicker);
    forget(FEditCheck);
    forget(FGridButton);
    ForgetCalculatorEditor(*this, component);
    ForgetGridPickerEditors(*this, component);
}

// ---- the presets' share -------------------------------------------------------------------------

void ZOzeVuzuroVize::PassStyleToDropDowns(TRUVIduze style) {
    if (IsDesigning()) return;
    auto pass = [style](auto* d) {
        if (d) d->SetComponentStyle(style);
    };
    pass(FEditColorPicker);
    pass(FEditImagePicker);
    pass(FEditGridPicker);
    pass(FEditDetailPicker);
    pass(FEditTimePicker);
    pass(CalculatorDropDownOf(*this));
    pass(FEditMemo);
}

void ZOzeVuzuroVize::PassTonesToEditors() {
    if (IsDesigning()) return;
    const TColorTone& bg = FTones.Background;
    const TColorTone& hover = FTones.Hover;
    const TColorTone& sel = FTones.Selected;
    // The in-place editors' buttons: face, hot, pressed and border.
    auto colourButton = [&](auto& b) {
        b.ButtonColor = bg.BrushColor;
        b.ButtonColorHot = hover.BrushColor;
        b.ButtonColorDown = sel.BrushColor;
        b.ButtonBorderColor = bg.BorderColor;
    };
    if (FEditBtn && FEditBtn->Button()) {
        colourButton(*FEditBtn->Button());
        FEditBtn->Button()->Invalidate();
    }
    if (FEditCombo) {
        colourButton(*FEditCombo);
        FEditCombo->SetBorderColor(Color());
        FEditCombo->SetFlat(true);
        FEditCombo->Invalidate();
    }
    // The spin and date editors are made here when not yet made: made later they would show
    // without the tones.
    if (TGridSpin* spin = SpinEdit(); spin->Button()) {
        colourButton(*spin->Button());
        spin->Button()->ColorsChanged();
    }
    TGridDatePicker* date = DateTimePicker();
    colourButton(*date);
    date->SetBorderColor(bg.BrushColor);
    date->SetMetroStyle(true);
    // Then the drop-downs, each with the tones stored.
    auto pass = [this](auto* d) {
        if (d) d->SetColorTones(FTones);
    };
    pass(FEditMemo);
    pass(FEditTrackBar);
    pass(FEditTimePicker);
    pass(CalculatorDropDownOf(*this));
    pass(FEditZvGridPicker);
    pass(FEditDetailPicker);
    pass(FEditGridPicker);
    pass(FEditColorPicker);
    pass(FEditImagePicker);
}

// ---- made on first use --------------------------------------------------------------------------

TGridSpin* ZOzeVuzuroVize::SpinEdit() {
    if (!FEditSpin) {
        FEditSpin = Hidden(new TGridSpin(this), *this);
        FEditSpin->SetEnabled(false);
        FEditSpin->SetHasBorder(false);
        FEditSpin->SetIsWinXP(FIsWinXP);
    }
    return FEditSpin;
}

TGridDatePicker* ZOzeVuzuroVize::DateTimePicker() {
    if (!FEditDate) {
        FEditDate = Hidden(new TGridDatePicker(this), *this);
        FEditDate->SetEnabled(false);
        FEditDate->OnCloseUp = [this](ui::TControl* s) { DatePickerCloseUp(s); };
        FEditDate->OnDropDown = [this](ui::TControl* s) { DatePickerDropDown(s); };
        FEditDate->OnChange = [this](ui::TControl* s) { DatePickerChange(s); };
    }
    return FEditDate;
}

TGridDateTimePicker* ZOzeVuzuroVize::DateAndTimePicker() {
    if (!FEditDateTime) {
        FEditDateTime = Hidden(new TGridDateTimePicker(this), *this);
        FEditDateTime->SetEnabled(false);
        FEditDateTime->SetAutoTab(true);
        FEditDateTime->OnCloseUp = [this](ui::TControl* s) { DatePickerCloseUp(s); };
        FEditDateTime->OnTimeChange = [this](ui::TControl* s) { DateTimePickerTimeChange(s); };
    }
    return FEditDateTime;
}

TGridTrackbarDropDown* ZOzeVuzuroVize::TrackbarDropDown() {
    if (!FEditTrackBar) {
        FEditTrackBar = NewDropDown<TGridTrackbarDropDown>(*this);
        FEditTrackBar->SetEditorEnabled(true);
    }
    return FEditTrackBar;
}

TGridMemoDropDown* ZOzeVuzuroVize::MemoDropDown() {
    if (!FEditMemo) {
        FEditMemo = NewDropDown<TGridMemoDropDown>(*this);
        FEditMemo->OnMemoChange = [this](ui::TControl* s) { MemoDropDownChange(s); };
    }
    return FEditMemo;
}

TGridTimepickerDropDown* ZOzeVuzuroVize::TimePickerDropDown() {
    if (!FEditTimePicker) FEditTimePicker = NewDropDown<TGridTimepickerDropDown>(*this);
    return FEditTimePicker;
}

TGridDetailPickerDropDown* ZOzeVuzuroVize::DetailPickerDropDown() {
    if (!FEditDetailPicker) FEditDetailPicker = NewDropDown<TGridDetailPickerDropDown>(*this);
    return FEditDetailPicker;
}

TGridColorDropDown* ZOzeVuzuroVize::ColorPickerDropDown() {
    if (!FEditColorPicker) {
        FEditColorPicker = NewDropDown<TGridColorDropDown>(*this);
        FEditColorPicker->AddDefaultColors();
        FEditColorPicker->OnSelect = [this](ui::TControl*) {
            ColorSelect(Col(), Row(), FEditColorPicker->SelectedColor(),
                        FEditColorPicker->SelectedColorText());
        };
    }
    return FEditColorPicker;
}

TGridImageDropDown* ZOzeVuzuroVize::ImagePickerDropDown() {
    if (!FEditImagePicker) {
        FEditImagePicker = NewDropDown<TGridImageDropDown>(*this);
        FEditImagePicker->OnSelect = [this](ui::TControl*) {
            ImageSelect(Col(), Row(), FEditImagePicker->ItemIndex());
        };
    }
    return FEditImagePicker;
}

TGridControlDropDown* ZOzeVuzuroVize::ControlDropDown() {
    if (!FEditControlPicker) FEditControlPicker = NewDropDown<TGridControlDropDown>(*this);
    return FEditControlPicker;
}

// ---- the handlers hooked on the controls --------------------------------------------------------

void ZOzeVuzuroVize::DateTimePickerTimeChange(ui::TControl* sender) {
    if (OnDateTimeChange && FEditDateTime) OnDateTimeChange(sender, Col(), Row(), FEditDateTime->DateTime());
}

void ZOzeVuzuroVize::DatePickerChange(ui::TControl* sender) {
    if (!OnEditChange || !FEditDate || FNoEditChange) return;
    const rtl::FormatSettings& fs = Locale();
    const std::string value = FEditDate->Kind() == ui::dtkTime ? rtl::TimeToStr(FEditDate->Time(), fs)
                                                               : rtl::DateToStr(FEditDate->Date(), fs);
    OnEditChange(sender, Col(), Row(), QString::fromStdString(value));
}

void ZOzeVuzuroVize::DatePickerCloseUp(ui::TControl* sender) {
    if (OnDatePickerCloseUp) OnDatePickerCloseUp(sender, Row(), Col());
    if (MouseActions().DirectDateClose) HideInplaceEdit();
}

void ZOzeVuzuroVize::DatePickerDropDown(ui::TControl* sender) {
    if (FEditDate) {
        if (auto* calendar = FEditDate->Calendar()) {
            std::uint32_t style = calendar->Style();
            if (FEditDate->Weeknumbers) style |= ui::MCS_WEEKNUMBERS;
            if (!FEditDate->ShowToday) style |= ui::MCS_NOTODAY;
            if (!FEditDate->ShowTodayCircle) style |= ui::MCS_NOTODAYCIRCLE;
            calendar->SetStyle(style);
        }
    }
    if (OnDatePickerDropDown) OnDatePickerDropDown(sender, Row(), Col());
}

void ZOzeVuzuroVize::MemoDropDownChange(ui::TControl*) {
    if (FEditMemo) SetEditText(Col(), Row(), FEditMemo->MemoText().join(QStringLiteral("\r\n")));
}

void ZOzeVuzuroVize::DropDownHeaderButtonClick(ui::TControl* sender, int buttonIndex) {
    if (OnDropDownHeaderButtonClick) OnDropDownHeaderButtonClick(sender, Col(), Row(), buttonIndex);
}

void ZOzeVuzuroVize::DropDownFooterButtonClick(ui::TControl* sender, int buttonIndex) {
    if (OnDropDownFooterButtonClick) OnDropDownFooterButtonClick(sender, Col(), Row(), buttonIndex);
}

}  // namespace grid
