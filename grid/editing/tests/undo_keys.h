#pragma once
// An undo store linked to a grid, with Ctrl+Z and Ctrl+Y bound to its undo and redo as a program
// binds them: the grid records its steps but leaves those keys to its owner.
#include <cstdint>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "platform/ui/keys.h"

namespace editingtest {

inline void LinkStore(grid::ZOzeVuzuroVize& g, grid::TZvGridUndoRedo& store) {
    g.SetUndoRedo(&store);
    g.OnKeyDown = [&store](ui::TControl*, std::uint16_t& key, ui::TShiftState shift) {
        if (!(shift & ui::ssCtrl)) return;
        if (key == 'Z') store.Undo();
        if (key == 'Y') store.Redo();
    };
}

}  // namespace editingtest
