#pragma once
// Small settings objects of the grid: drag and drop (TDragDropSettings), balloon tool tips
// (TBalloonSettings), modified-row marking (TShowModified), and the search footer's edit that
// reports Enter (TRetEdit).
#include <cstdint>
#include <functional>

#include "platform/ui/edit.h"
#include "platform/ui/graphics.h"

namespace grid {

// The switches of the grid's drag and drop; Assign copies all fifteen as plain values (the
// accept switches tell the grid once).
class TDragDropSettings : public ui::TPersistent {
public:
    void Assign(const ui::TPersistent* source) override;
    bool ShowCells = true;
    // What the grid's drop target accepts; each writer tells the grid (OnOleAcceptChange), which
    // hands the three to its drop target.
    bool OleAcceptFiles() const { return FOleAcceptFiles; }
    void SetOleAcceptFiles(bool value);
    bool OleAcceptText() const { return FOleAcceptText; }
    void SetOleAcceptText(bool value);
    bool OleAcceptURLs() const { return FOleAcceptURLs; }
    void SetOleAcceptURLs(bool value);
    std::function<void()> OnOleAcceptChange;
    // Switches the process's acceptance of dropped rich text (SetRTFDropEnabled), then stores.
    bool OleDropRTF() const { return FOleDropRTF; }
    void SetOleDropRTF(bool value);
    bool OleEntireRows = false;
    bool OleDropSource = false;
    bool OleRemoveRows = false;
    // On: the grid accepts drops (its drop target is registered for its window while the window
    // exists); off: the registration is revoked. Assign goes through the writer too, so a copied
    // grid accepts drops when its source did.
    bool OleDropTarget() const { return FOleDropTarget; }
    void SetOleDropTarget(bool value);
    std::function<void(bool)> OnOleDropTargetChange;
    bool OleInsertRows = false;
    bool OleAppendRows = false;
    bool OleCopyAlways = false;
    bool OleColumnDragDrop = false;
    bool OleColumnReorder = false;
    bool OleColumnsOnly = false;

private:
    void SetAccept(bool& field, bool value);
    bool FOleDropTarget = false;
    bool FOleAcceptFiles = true, FOleAcceptText = true, FOleAcceptURLs = true;
    bool FOleDropRTF = false;
};

class TBalloonSettings : public ui::TPersistent {
public:
    // Copies the colours, the three delays and Enable (not Transparency); no event fires.
    void Assign(const ui::TPersistent* source) override;
    bool Enable() const { return FEnable; }
    // Fires OnEnableChange on a change only.
    void SetEnable(bool value);
    ui::TColor TextColor = ui::clNone;
    ui::TColor BackgroundColor = ui::clNone;
    int InitialDelay = -1;  // -1: the system's delay
    int AutoHideDelay = -1;
    int ReshowDelay = -1;
    std::uint8_t Transparency = 0;
    std::function<void()> OnEnableChange;

private:
    bool FEnable = false;
};

class TShowModified : public ui::TPersistent {
public:
    // Copies Color and Enabled.
    void Assign(const ui::TPersistent* source) override;
    ui::TColor Color() const { return FColor; }
    // Stores and fires OnChange.
    void SetColor(ui::TColor value);
    bool Enabled = false;
    std::function<void()> OnChange;

private:
    ui::TColor FColor = 0x00FFFF;
};

// Enter fires OnReturn (with Ctrl, OnCtrlReturn) and goes no further; a typed line feed or carriage
// return reaches OnKeyPress and inserts nothing.
class TRetEdit : public ui::TEdit {
public:
    using ui::TEdit::TEdit;
    ui::TNotifyEvent OnReturn;
    ui::TNotifyEvent OnCtrlReturn;

protected:
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void WndProc(ui::TMessage& m) override;
};

}  // namespace grid
