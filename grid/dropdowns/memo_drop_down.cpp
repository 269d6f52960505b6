#include "grid/dropdowns/memo_drop_down.h"

#include "platform/ui/application.h"
#include "platform/ui/menus.h"

namespace grid {

using namespace ui;

namespace {

QStringList SplitLines(const QString& text) {
    QStringList out;
    int start = 0;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) continue;
        out << text.mid(start, i - start);
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < n) out << text.mid(start);
    return out;
}

}  // namespace

QString TMemoTextList::Text() const {
    QString out;
    for (const QString& l : FLines) out += l + QStringLiteral("\r\n");
    return out;
}

void TMemoTextList::SetText(const QString& text) {
    Assign(SplitLines(text));
}

void TMemoTextList::Assign(const QStringList& lines) {
    FLines = lines;
    if (OnChange) OnChange();
}

TRazAvarIvovOzov::TRazAvarIvovOzov(TComponent* owner) : TZvCustomDropDown(owner) {
    FMemoText.OnChange = [this] { UpdateEditText(); };
}

// The memo is an owned component freed after this object: its events must not reach it.
TRazAvarIvovOzov::~TRazAvarIvovOzov() {
    FMemoText.OnChange = nullptr;
    if (FMemo) {
        FMemo->OnChange = nullptr;
        FMemo->OnKeyDown = nullptr;
        FMemo->OnKeyUp = nullptr;
        FMemo->OnKeyPress = nullptr;
    }
}

QStringList TRazAvarIvovOzov::MemoText() const {
    return FMemo ? SplitLines(FMemo->Text()) : FMemoText.Lines();
}

void TRazAvarIvovOzov::SetMemoText(const QStringList& lines) {
    FMemoText.Assign(lines);
    if (FMemo) FMemo->Lines().SetText(FMemoText.Text());
}

void TRazAvarIvovOzov::SetMemoReadOnly(bool v) {
    FMemoReadOnly = v;
    if (FMemo && DroppedDown()) FMemo->SetReadOnly(v);
}

void TRazAvarIvovOzov::CreateDropDownForm() {
    TZvCustomDropDown::CreateDropDownForm();
    if (FMemo) return;
    FMemo = new TMemo(this);
    FMemo->FreeNotification(this);
    FMemo->SetParent(FDropDownForm);
    // The framework's default memo width; the height the pop-up starts with.
    FMemo->SetBounds(FMemo->Left(), FMemo->Top(), 185, 100);
    FMemo->SetBorderWidth(0);
    FMemo->OnChange = [this](TControl*) { MemoChanged(); };
    FMemo->OnKeyDown = [this](TControl*, std::uint16_t& key, TShiftState shift) { MemoKeyDown(key, shift); };
    SetControl(FMemo);
}

// The memo's own keys until the first opening rebinds them: Esc closes cancelling, Alt+Up/Down
// closes or opens.
void TRazAvarIvovOzov::MemoKeyDown(std::uint16_t& key, TShiftState shift) {
    if (key == VK_ESCAPE) {
        DoHideDropDown(true);
    } else if ((shift & ssAlt) && (key == VK_UP || key == VK_DOWN)) {
        if (DroppedDown())
            DoHideDropDown(true);
        else
            DoShowDropDown();
    }
}

void TRazAvarIvovOzov::BeforeDropDown() {
    TZvCustomDropDown::BeforeDropDown();
    if (FDropDownForm) FDropDownForm->CancelOnDeActivate = false;
    if (FMemo && EditorEnabled()) FMemo->Lines().SetText(FMemoText.Text());
    FOpenedLines = FMemoText.Lines();
    if (!FMemo) return;
    FMemo->SetPopupMenu(MemoPopup);
    FMemo->SetMaxLength(MaxLength());
    FMemo->SetScrollBars(MemoScrollBars);
    FMemo->SetReadOnly(FMemoReadOnly);
}

void TRazAvarIvovOzov::MemoChanged() {
    FMemoText.Assign(SplitLines(FMemo->Text()));
    if (OnMemoChange) OnMemoChange(this);
}

// The edit shows the first line; a non-editable edit marks further lines with "..." or shortens a
// line too wide for its formatting rectangle.
void TRazAvarIvovOzov::UpdateEditText() {
    QString t = FMemoText.Strings(0);
    if (!EditorEnabled()) {
        TMeasuringCanvas c;
        c.Font.Assign(Font());
        const int room = EditRectSet().Width();
        if (c.TextWidth(t) < room) {
            if (FMemoText.Count() > 1) t += QStringLiteral("...");
        } else {
            t = TruncateText(c, t, room, true);
        }
    }
    const bool internal = FInternalUpdate;
    FInternalUpdate = true;
    SetRawText(t);
    FInternalUpdate = internal;
}

// The edit's text becomes the whole memo text (the list's change does not write it back).
void TRazAvarIvovOzov::EditTextToMemo() {
    const TChangeEvent saved = FMemoText.OnChange;
    FMemoText.OnChange = nullptr;
    const QString t = Text();
    if (FMemo) FMemo->Lines().SetText(t);
    FMemoText.SetText(t);
    FMemoText.OnChange = saved;
}

// A text typed or set in the edit becomes the whole memo text.
void TRazAvarIvovOzov::Change() {
    if (!FInternalUpdate) EditTextToMemo();
    TZvCustomDropDown::Change();
}

void TRazAvarIvovOzov::DropDownFormHide() {
    TZvCustomDropDown::DropDownFormHide();
    if (FMemo) FMemoText.Assign(SplitLines(FMemo->Text()));
    SetSel(0, 0);
}

void TRazAvarIvovOzov::DoHideDropDown(bool canceled) {
    // The focus coming back to the edit must not open the pop-up again.
    const bool autoDrop = AutoDrop;
    AutoDrop = false;
    const bool restore = canceled && DroppedDown();
    if (restore) {
        // Cancelling brings back the whole text the pop-up opened with. The base's cancel then
        // writes the edit text as it now stands, which must not become the memo text: the edit
        // shows only the first line.
        SetMemoText(FOpenedLines);
        FOldText = Text();
        FInternalUpdate = true;
    }
    TZvCustomDropDown::DoHideDropDown(canceled);
    if (restore) {
        FInternalUpdate = false;
        UpdateEditText();
    }
    AutoDrop = autoDrop;
}

void TRazAvarIvovOzov::DoEnter() {
    TZvCustomDropDown::DoEnter();
    if (AutoDrop) ShowDropDown();
}

// Enter and the arrows stay in the memo; Esc cancels, F4 and Alt+Up/Down close; Ctrl+A selects all
// of the memo.
void TRazAvarIvovOzov::DropDownControlKeyDown(std::uint16_t& key, TShiftState shift) {
    if (key == VK_ESCAPE || key == VK_F4 || (shift & ssAlt))
        TZvCustomDropDown::DropDownControlKeyDown(key, shift);
    if ((shift & ssCtrl) && key == 'A' && FMemo) FMemo->SelectAll();
}

void TRazAvarIvovOzov::DropDownControlKeyUp(std::uint16_t& key, TShiftState shift) {
    if (key == VK_ESCAPE || key == VK_F4 || (shift & ssAlt))
        TZvCustomDropDown::DropDownControlKeyUp(key, shift);
}

void TRazAvarIvovOzov::DropDownControlKeyPress(char16_t& key) {
    if (key == 27 || GetKeyState(VK_MENU) < 0) TZvCustomDropDown::DropDownControlKeyPress(key);
}

void TRazAvarIvovOzov::Notification(TComponent* component, TOperation operation) {
    TZvCustomDropDown::Notification(component, operation);
    if (operation == opRemove && component == FMemo) FMemo = nullptr;
}

}  // namespace grid
