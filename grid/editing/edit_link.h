#pragma once
// TEditLink: the base of an application's own cell editor. The application derives from it,
// makes its control in CreateEditor, maps the control's value to cell text in GetEditorValue and
// SetEditorValue, hooks the control's key-down to EditKeyDown and its exit to EditExit, and sets
// the link as the grid's EditLink; cells of the edCustom kind then open that control, over the
// cell (esInplace) or on a borderless pop-up form below it (esPopup). The base class carries the
// protocol with the grid: opening, value transfer, focus, the keys that leave the cell,
// validation and closing.
#include <QString>
#include <cstdint>
#include <functional>

#include "grid/editing/editor_key_protocol.h"
#include "platform/ui/controls.h"

namespace ui {
class TForm;
class TFont;
}  // namespace ui

namespace grid {

class ZOzeVuzuroVize;

enum TEditStyle : std::uint8_t { esInplace, esPopup };

class TEditLink : public ui::TComponent {
public:
    explicit TEditLink(ui::TComponent* owner);
    ~TEditLink() override;

    // The grid that opened the editor last, and the real column and row of its cell.
    ZOzeVuzuroVize* Grid() const { return FOwner; }
    ui::TPoint EditCell() const { return FEditCell; }

    TEditStyle EditStyle = esInplace;
    int PopupWidth = 0, PopupHeight = 0;
    // The pop-up takes the cell's width at every opening.
    bool AutoPopupWidth = false;
    // The pop-up's screen position; -1 (either) puts it at the cell's top-left corner.
    int PopupLeft = -1, PopupTop = -1;
    // Keys the control keeps for itself instead of leaving the cell.
    bool WantKeyLeftRight = false, WantKeyUpDown = false, WantKeyHomeEnd = false, WantKeyPriorNext = false,
         WantKeyReturn = false, WantKeyEscape = false, WantTabs = false;
    // For descendants; the base class does not read it.
    bool WantReturns = false;
    int Tag = 0;

    // This link's own pop-up form (esPopup), made on the first pop-up opening and freed with the
    // link; nullptr before.
    ui::TForm* PopupForm() const { return FPopupForm; }

    // The leaving-key protocol; a descendant hooks its control's key-down here.
    virtual void EditKeyDown(ui::TControl* sender, std::uint16_t& key, ui::TShiftState shift);
    virtual ui::TWinControl* GetEditControl();
    virtual void CreateEditor(ui::TWinControl* parent);
    virtual void DestroyEditor();
    virtual void SetFocus(bool value);
    virtual void SetRect(ui::TRect r);
    virtual void SetVisible(bool value);
    virtual void SetProperties();
    virtual void SetCellProps(ui::TColor color, const ui::TFont& font);
    virtual QString GetEditorValue();
    virtual void SetEditorValue(const QString& s);

    // The pop-up form for esPopup, else the grid.
    ui::TWinControl* GetParent();
    // The current cell's store text, and the write of s into it.
    QString GetCellValue();
    void SetCellValue(const QString& s);
    // Writes the value, closes the grid's editor and gives the control its own keys back.
    void HideEditor();
    // The control's exit; for a pop-up editor also the pop-up's end.
    void EditExit(ui::TControl* sender);
    // The pop-up form lost the activation.
    void FormExit(ui::TControl* sender);
    void RestoreWinProc();

protected:
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    friend class ZOzeVuzuroVize;
    // The focus goes back to the grid while FForcedExit is set.
    void FocusGrid();

    // Takes the in-place control's messages over: with goTabs its dialog-code answer adds Tab, the
    // arrows and all keys, so they reach the control's key handling instead of the form's.
    void SubClass(ui::TWinControl& control);

    ZOzeVuzuroVize* FOwner = nullptr;
    ui::TPoint FEditCell{-1, -1};
    ui::TForm* FPopupForm = nullptr;
    bool FForcedExit = false;
    bool FSubClassed = false;
    // The subclassed control and the window procedure it had before.
    ui::TWinControl* FSubClassedControl = nullptr;
    std::function<void(ui::TMessage&)> FGridControlWndProc;
    // The cell's text the editor opened on; a close that finds the editor showing it writes
    // nothing.
    TStartValue FStart;
};

}  // namespace grid
