#pragma once
// The grid's 44 editor kinds and the table of editor adapters through which the grid opens,
// fills, places and reads back the controls of the non-text kinds. The editor controls register
// their adapters here; the grid never names an editor class. A kind without a registered adapter
// opens the stand-in: a plain edit that starts from the cell's edit text and writes its text back.
#include <QString>
#include <cstdint>

#include "grid/core/grid_types.h"
#include "grid/editing/scope_guard.h"
#include "platform/ui/controls.h"

namespace grid {

class ZOzeVuzuroVize;

inline constexpr int kEditorKindCount = 44;

// What a kind opens: the framework's text editor, a control of its own, or nothing (edNone keeps
// every editor closed; edDataCheckBox marks the cell as edited and toggles by its own clicks).
enum TEditorKindClass : std::uint8_t { ekText, ekControl, ekNoControl, ekNone };

struct TEditorKindInfo {
    TEditorKindClass Class;
    // The close writes the control's value into the cell (not the check box and button kinds).
    bool WritesBack;
    // The control keeps its own colour instead of the cell's brush colour.
    bool OwnColour;
    // The control becomes EditCtrl while open (not the check box and date-time kinds).
    bool IsEditCtrl;
    // The value is written only while the editor is still open, so a second close writes nothing
    // (the combo, edit-button and drop-down kinds).
    bool WriteOnce;
    // What the text kinds differ in (TTextKindTrait bits; 0 for every other kind).
    std::uint8_t TextTraits = 0;
};

enum TTextKindTrait : std::uint8_t {
    // Each change of the text editor becomes the cell's edit text (all but edValidChars).
    tkWritesOnChange = 1,
    // With AlwaysEdit the text editor opens again when the grid gets the focus (the plain texts:
    // not the number and password kinds).
    tkReopensOnFocus = 2,
    // The editor stays open while the grid scrolls (the plain texts but edMixedCase).
    tkStaysOnScroll = 4,
};

const TEditorKindInfo& EditorKindInfo(TEditorType kind);
inline bool IsTextEditorKind(TEditorType kind) {
    return EditorKindInfo(kind).Class == ekText;
}
inline bool HasTextTrait(TEditorType kind, TTextKindTrait trait) {
    return (EditorKindInfo(kind).TextTraits & trait) != 0;
}

// How the grid handles the control of one or more kinds.
class TEditorAdapter {
public:
    virtual ~TEditorAdapter() = default;
    // Makes the kind's control for the grid: owned and parented by the grid, hidden.
    virtual ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType kind) = 0;
    // Readies the control before OnGetEditorProp may change it (nothing by default).
    virtual void Prepare(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind);
    // OnGetEditorProp comes after Start (the button, edit-button, unit, date and time kinds), so
    // what a handler sets there (a caption, a date, MaxLength) is not overwritten; before it by
    // default.
    virtual bool PropertiesAfterStart() const { return false; }
    // Fills the control with its start value; editText is the grid's edit text of the cell.
    virtual void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind, int col, int row,
                       const QString& editText) = 0;
    // Places the control on bounds (left, top, right = left + width, bottom = top + height).
    virtual void Place(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind,
                       const ui::TRect& bounds);
    // After the control was shown and focused, before a typed start character reaches it
    // (nothing by default).
    virtual void Shown(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind, int col, int row);
    // Writes the control's value into the cell at the real column (SetEditedCellText, or the
    // cell's own value for the kinds that keep one); kinds that store nothing leave the cell.
    virtual void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind, int realCol,
                           int row) = 0;
    // After the control was shown and focused (and the typed start character posted): the steps
    // that need a visible, focused control (opening its pop-up, a first step).
    virtual void Opened(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind) {
        (void)grid, (void)control, (void)kind;
    }
};

// The adapter of a control kind: the registered one, else the stand-in.
TEditorAdapter& EditorAdapter(TEditorType kind);
// Registers an adapter for a kind (not owned; it must outlive the grids that use it); nullptr
// puts the stand-in back. Answers the adapter registered before, nullptr for the stand-in.
TEditorAdapter* SetEditorAdapter(TEditorType kind, TEditorAdapter* adapter);

}  // namespace grid
