#pragma once
// Scope guards of the data services: a bulk operation opens the grid's update bracket and changes
// a few settings for its duration; these put everything back on every way out, an exception
// included.
#include <exception>
#include <utility>

#include "grid/core/string_grid.h"
#include "grid/core/undo_redo.h"
#include "platform/ui/application.h"

namespace grid {

// Runs its action when the scope ends. An action that raises while an exception is already on
// its way is swallowed: the first exception is the one the caller has to see.
template <class F>
class TExitAction {
public:
    explicit TExitAction(F action) : FAction(std::move(action)), FUncaught(std::uncaught_exceptions()) {}
    TExitAction(const TExitAction&) = delete;
    TExitAction& operator=(const TExitAction&) = delete;
    ~TExitAction() noexcept(false) {
        if (std::uncaught_exceptions() > FUncaught) {
            try {
                FAction();
            } catch (...) {
            }
        } else {
            FAction();
        }
    }

private:
    F FAction;
    int FUncaught;
};

// The hourglass while a long operation runs; the former cursor back on every way out.
class THourGlass {
public:
    THourGlass() : FOld(ui::ScreenCursor()) { ui::SetScreenCursor(ui::crHourGlass); }
    ~THourGlass() { ui::SetScreenCursor(FOld); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    ui::TCursor FOld;
};

// BeginUpdate now, EndUpdate when the scope ends.
class TUpdateBracket {
public:
    explicit TUpdateBracket(ZOzeVuzuroVize& grid) : FGrid(grid) { FGrid.BeginUpdate(); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;
    ~TUpdateBracket() noexcept(false) {
        TExitAction end([this] { FGrid.EndUpdate(); });
    }

private:
    ZOzeVuzuroVize& FGrid;
};

// One step of the user in a grid's undo store (none without a store): begun now, ended when the
// scope ends, so that one undo takes back all it recorded. A store given later (Store) has its
// step open already and is ended here too.
class TUndoStepScope {
public:
    explicit TUndoStepScope(TZvGridUndoRedo* store) : Store(store) {
        if (Store) Store->BeginStep();
    }
    ~TUndoStepScope() {
        if (Store) Store->EndStep();
    }
    TUndoStepScope(const TUndoStepScope&) = delete;
    TUndoStepScope& operator=(const TUndoStepScope&) = delete;

    TZvGridUndoRedo* Store;
};

}  // namespace grid
