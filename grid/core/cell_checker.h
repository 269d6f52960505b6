#pragma once
// The cell checker (unit verorado): a component that corrects the texts of grid cells and marks
// their errors. The grid holds one optional checker (CellChecker) and runs it when an edit ends
// (AutoCorrect, AutoMarkError) and when asked to check cells (CheckCell, CheckCells: UseCorrect,
// UseMarkError). This base corrects and marks nothing; checkers override its four operations.
// Its members are defined in grid/editing/cell_checker.cpp.
#include <QString>

#include "platform/ui/controls.h"

namespace grid {

// The modal result a check run continues on (mrOk); a checker sets another (mrCancel) to stop it.
inline constexpr int kCheckResultOK = 1;

class ZOzeVuzuroVizeCheck : public ui::TComponent {
public:
    explicit ZOzeVuzuroVizeCheck(ui::TComponent* owner);
    ~ZOzeVuzuroVizeCheck() override;

    // The current cell moves to each checked cell, and back after a run.
    bool GotoCell = false;
    bool AutoCorrect = false;
    bool AutoMarkError = false;
    bool UseCorrect = false;
    bool UseMarkError = false;
    // Set by the checker after each call; a run stops after a cell that leaves it other than OK.
    int LastResult = kCheckResultOK;

    // The grid it belongs to (set by the grid's CellChecker writer); cleared when that is freed.
    ui::TComponent* Grid() const { return FGrid; }
    void SetGrid(ui::TComponent* grid);

    // S with its errors marked (the grid's "e" markup); the base returns S.
    virtual QString MarkError(int col, int row, const QString& s);
    // The corrected S; the base returns S.
    virtual QString Correct(int col, int row, const QString& s);
    virtual void StartCheck() {}
    virtual void StopCheck() {}

protected:
    void Notification(ui::TComponent* component, ui::TOperation operation) override;
    bool RefersTo(const ui::TComponent* c) const override { return c && c == FGrid; }

private:
    ui::TComponent* FGrid = nullptr;
};

}  // namespace grid
