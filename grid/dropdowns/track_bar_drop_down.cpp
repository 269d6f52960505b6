/*
 * Edits an integer with a track bar in the pop-up, next to an edit that shows the number and takes
 * no typing. FPosition holds the value between openings: BeforeDropDown loads it and the range
 * into the track bar, and TrackChanged brings the user's movement back into the field and the
 * edit. Arrow keys, drags and changed text go through SetPosition, which hands the value to the
 * track bar and reads back what it kept. Until CreateDropDownForm has made the track bar, the
 * setters just store their values.
 */
#include "grid/dropdowns/track_bar_drop_down.h"

#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"

namespace grid {

using namespace ui;

TVarIdidoVurEredIrod::TVarIdidoVurEredIrod(TComponent* owner) : TZvCustomDropDown(owner) {}

// The track bar is an owned component freed after this object: its events must not reach it.
TVarIdidoVurEredIrod::~TVarIdidoVurEredIrod() {
    if (FTrackBar) {
        FTrackBar->OnChange = nullptr;
        FTrackBar->OnKeyDown = nullptr;
        FTrackBar->OnKeyUp = nullptr;
        FTrackBar->OnKeyPress = nullptr;
    }
}

void TVarIdidoVurEredIrod::AfterConstruction() {
    TZvCustomDropDown::AfterConstruction();
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetEditType(etNumeric);
    DropDownHeader().SetVisible(false);
    DropDownFooter().SetVisible(false);
    ForceShadow = true;
}

void TVarIdidoVurEredIrod::CreateDropDownForm() {
    TZvCustomDropDown::CreateDropDownForm();
    if (!FTrackBar) {
        FTrackBar = new TTrackBar(this);
        // The notice lets Notification clear FTrackBar when the track bar goes first, so the
        // destructor and the setters do not touch a freed control.
        FTrackBar->FreeNotification(this);
        FTrackBar->SetParent(FDropDownForm);
        FTrackBar->SetBounds(0, 0, FTrackBar->Width(), 40);
    }
    FTrackBar->OnChange = [this](TControl*) { TrackChanged(); };
}

void TVarIdidoVurEredIrod::BeforeDropDown() {
    TZvCustomDropDown::BeforeDropDown();
    if (FDropDownForm) FDropDownForm->CancelOnDeActivate = false;
    // What a cancelled close writes back: the position the pop-up opens with (the position also
    // changes without SetText, by the track bar, the keys and the drag).
    FOldText = QString::number(FPosition);
    if (!FTrackBar) return;
    // The range goes in before the position, because the track bar clamps a position to the range
    // it has at that moment: 15 set while the maximum is still 10 would end as 10.
    FTrackBar->SetMin(FMin);
    FTrackBar->SetMax(FMax);
    FTrackBar->SetPosition(FPosition);
    FTrackBar->PageSize = FPageSize;
    FTrackBar->Frequency = FFrequency;
    FTrackBar->SetBounds(FTrackBar->Left(), FTrackBar->Top(), Width(), FTrackBar->Height());
    SetControl(FTrackBar);
}

void TVarIdidoVurEredIrod::TrackChanged() {
    FPosition = FTrackBar->Position();
    SetRawText(QString::number(FPosition));
    if (OnTrackChange) OnTrackChange(this);
}

void TVarIdidoVurEredIrod::SetMin(int v) {
    FMin = v;
    if (!FTrackBar) return;
    FTrackBar->SetMin(v);
    FMin = FTrackBar->Min();
}

void TVarIdidoVurEredIrod::SetMax(int v) {
    FMax = v;
    if (!FTrackBar) return;
    FTrackBar->SetMax(v);
    FMax = FTrackBar->Max();
}

void TVarIdidoVurEredIrod::SetPosition(int v) {
    FPosition = v;
    if (!FTrackBar) return;
    FTrackBar->SetPosition(v);
    FPosition = FTrackBar->Position();
}

void TVarIdidoVurEredIrod::SetFrequency(int v) {
    FFrequency = v;
    if (FTrackBar) FTrackBar->Frequency = v;
}

void TVarIdidoVurEredIrod::SetPageSize(int v) {
    FPageSize = v;
    if (FTrackBar) FTrackBar->PageSize = v;
}

// A text that is no integer (or none the track bar can hold) keeps the position.
void TVarIdidoVurEredIrod::Change() {
    TZvCustomDropDown::Change();
    std::int32_t v = 0;
    if (rtl::TryStrToInt(Text().toStdString(), v)) SetPosition(v);
}

void TVarIdidoVurEredIrod::WMKeyDown(TMessage& m) {
    const auto key = static_cast<std::uint16_t>(m.WParam);
    TZvCustomDropDown::WMKeyDown(m);
    if (EditorEnabled() || GetKeyState(VK_MENU) < 0) return;
    // A step that would leave the range is dropped, not shortened: at 9 with a frequency of 2 and
    // a maximum of 10, Down would give 11, so the position stays 9.
    if (key == VK_UP && FPosition - FFrequency >= FMin) SetPosition(FPosition - FFrequency);
    if (key == VK_DOWN && FPosition + FFrequency <= FMax) SetPosition(FPosition + FFrequency);
}

void TVarIdidoVurEredIrod::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TZvCustomDropDown::MouseDown(button, shift, x, y);
    if (button != mbLeft || !DropDownEnabled() || EditorEnabled()) return;
    FMouseX = x;
    FMouseDraging = true;
}

void TVarIdidoVurEredIrod::MouseMove(TShiftState shift, int x, int y) {
    TZvCustomDropDown::MouseMove(shift, x, y);
    if (!FMouseDraging) return;
    // FMouseX follows the mouse, so an event adds just the distance since the one before: with a
    // page size of 2, a move of 7 pixels adds 3 and a move of -7 takes 3 off.
    SetPosition(FPosition + (x - FMouseX) / std::max(1, FPageSize));
    FMouseX = x;
}

void TVarIdidoVurEredIrod::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    FMouseDraging = false;
    TZvCustomDropDown::MouseUp(button, shift, x, y);
}

void TVarIdidoVurEredIrod::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    if (operation == opRemove && component == FTrackBar) FTrackBar = nullptr;
}

}  // namespace grid
