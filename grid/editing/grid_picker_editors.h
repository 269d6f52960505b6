#pragma once
// The grid's multi-column drop-down editor (edGridDropDown) and grid drop-down editor
// (edZvGridDropDown): the wrappers, the getters that make them on first use, their adapters and
// their release.
#include "grid/dropdowns/grid_drop_down.h"
#include "grid/dropdowns/multi_column_drop_down.h"
#include "grid/editing/editor_key_protocol.h"

namespace grid {

class ZOzeVuzuroVize;

class TGridGridDropDown : public TGridDropDownWrapper<ZazAdazeZidovoDodaZuda::TZazAdazeZidovoDodaZuda> {
public:
    explicit TGridGridDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdGridDropDown) {}
};

class TGridZvGridDropDown : public TGridDropDownWrapper<ZuzEzivezIrazOdevAvov::TCustomZvGridDropDown> {
public:
    explicit TGridZvGridDropDown(ui::TComponent* owner) : TGridDropDownWrapper(owner, gdZvGridDropDown) {}
    // The pop-up's inner grid.
    ZOzeVuzuroVize* Grid() const { return GetGrid(); }
};

// Registers the adapters of edGridDropDown and edZvGridDropDown.
void RegisterGridPickerEditors();
// Frees the grid's two editors when they exist (each reference cleared first).
void FreeGridPickerEditors(ZOzeVuzuroVize& grid);
// Clears the grid's reference when one of the two editors is the component being freed.
void ForgetGridPickerEditors(ZOzeVuzuroVize& grid, ui::TComponent* component);

}  // namespace grid
