#pragma once
// The cell checker the grid runs over its cells (CheckCell, CheckCells and their ranges): a
// component that corrects texts and marks errors. This base corrects and marks nothing; checkers
// override its operations.
#include <QString>

#include "platform/ui/controls.h"

namespace grid {

// The modal result a check run continues on.
inline constexpr int kCheckResultOK = 1;

class ZOzeVuzuroVizeCheck : public ui::TComponent {
public:
    using ui::TComponent::TComponent;
    // The current cell moves to each checked cell, and back after a run.
    bool GotoCell = false;
    bool UseCorrect = true;
    bool UseMarkError = false;
    // Set by the checker after each cell; a run stops after a cell that leaves it other than OK.
    int LastResult = kCheckResultOK;
    virtual QString Correct(int col, int row, const QString& s) {
        (void)col, (void)row;
        return s;
    }
    virtual QString MarkError(int col, int row, const QString& s) {
        (void)col, (void)row;
        return s;
    }
    virtual void StartCheck() {}
    virtual void StopCheck() {}
};

}  // namespace grid
