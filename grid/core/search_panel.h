#pragma once
// The search bar below the grid's cells (TSearchPanel, the grid's SearchPanel): a text box, the
// find-next, find-previous, highlight and close buttons and a match-case box. The panel lays out
// its parts and reports clicks and text changes through its events; the grid does the searching.
#include <QString>

#include "grid/core/check_arrow.h"
#include "grid/core/grid_button.h"
#include "grid/core/small_settings.h"
#include "platform/ui/label.h"

namespace grid {

class ZOzeVuzuroVize;

class TSearchPanel : public ui::TPanel {
public:
    // The owner is the grid whose bar this is.
    explicit TSearchPanel(ZOzeVuzuroVize* grid);
    ~TSearchPanel() override;

    ZOzeVuzuroVize* Grid() const { return FGrid; }
    TRetEdit* EditControl() const { return FEdit; }
    TZvGridButton* ExitButton() const { return FExitButton; }
    TZvGridButton* ForwardButton() const { return FForwardButton; }
    TZvGridButton* BackwardButton() const { return FBackwardButton; }
    TZvGridButton* HiliteButton() const { return FHiliteButton; }
    TZvCheckBox* MatchCase() const { return FMatchCase; }

    ui::TColor ColorTo() const { return FColorTo; }
    void SetColorTo(ui::TColor value);

    // The texts the grid copies from its SearchFooter before the window is made.
    QString FindNextCaption, FindPrevCaption, MatchCaseCaption, HighLightCaption;
    QString HintFindPrev, HintClose, HintFindNext, HintHighlight;

    ui::TNotifyEvent OnForwardClick, OnBackwardClick, OnEditChange, OnExitClick, OnHighLightClick,
        OnMatchCaseClick;

protected:
    // Lays the bar out from the texts and fires the grid's OnCreatedSearchFooter.
    void CreateWnd() override;
    void Paint() override;

private:
    void EditChanged();

    ZOzeVuzuroVize* FGrid;
    TRetEdit* FEdit;
    TZvGridButton* FExitButton;
    TZvGridButton* FForwardButton;
    TZvGridButton* FBackwardButton;
    TZvGridButton* FHiliteButton;
    TZvCheckBox* FMatchCase;
    ui::TColor FColorTo = ui::clNone;
};

}  // namespace grid
