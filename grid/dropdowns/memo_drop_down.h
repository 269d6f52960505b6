#pragma once
// The memo drop-down: a multi-line text edited in a memo in the pop-up. The edit shows the first
// line; a non-editable edit adds "..." when more lines follow or shortens a line too wide for it.
#include "grid/dropdowns/drop_down.h"
#include "platform/ui/edit.h"

#include <QStringList>

namespace ui {
class TPopupMenu;
}

namespace grid {

// The memo's text kept as lines while the memo does not exist, with a change event.
class TMemoTextList {
public:
    int Count() const { return static_cast<int>(FLines.size()); }
    QString Strings(int index) const {
        return index >= 0 && index < FLines.size() ? FLines[index] : QString();
    }
    const QStringList& Lines() const { return FLines; }
    // The lines, each ended by CR LF.
    QString Text() const;
    // Broken at CR LF, a lone CR or a lone LF.
    void SetText(const QString& text);
    void Assign(const QStringList& lines);
    TChangeEvent OnChange;

private:
    QStringList FLines;
};

class TRazAvarIvovOzov : public TZvCustomDropDown {
public:
    explicit TRazAvarIvovOzov(ui::TComponent* owner);
    ~TRazAvarIvovOzov() override;

    // The memo's lines while it exists, else the kept ones.
    QStringList MemoText() const;
    void SetMemoText(const QStringList& lines);
    ui::TMemo* Memo() const { return FMemo; }
    bool MemoReadOnly() const { return FMemoReadOnly; }
    void SetMemoReadOnly(bool v);
    // Applied at the next opening.
    ui::TScrollStyle MemoScrollBars = ui::ssNone;
    ui::TPopupMenu* MemoPopup = nullptr;
    // Entering the edit opens the pop-up.
    bool AutoDrop = false;
    ui::TNotifyEvent OnMemoChange;

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void DoHideDropDown(bool canceled) override;
    void DropDownFormHide() override;
    void DropDownControlKeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void DropDownControlKeyPress(char16_t& key) override;

protected:
    void Change() override;
    void DoEnter() override;
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void MemoChanged();
    void MemoKeyDown(std::uint16_t& key, ui::TShiftState shift);
    void UpdateEditText();
    void EditTextToMemo();
    TMemoTextList FMemoText;
    QStringList FOpenedLines;  // the text when the pop-up opened: Esc brings it back
    ui::TMemo* FMemo = nullptr;
    bool FMemoReadOnly = false;
    bool FInternalUpdate = false;
};

}  // namespace grid
