#pragma once
// The search footer's settings (TSearchFooter, the grid's SearchFooter): whether the search bar
// below the cells is shown, its colours, captions and hints, which of its parts are shown, and
// how a search from it runs.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace grid {

enum TSearchDirection : std::uint8_t { sdTopBottom, sdLeftRight };
enum THighlightType : std::uint8_t { hMatchingText, hFullCell };

class TSearchFooter : public ui::TPersistent {
public:
    // The captions and hints get their texts only with initDesign (a grid freshly placed on a
    // form); otherwise they start empty and the bar shows no hints.
    explicit TSearchFooter(bool initDesign);
    ~TSearchFooter() override;
    // Copies the look, captions, hints, Show switches, Visible, Font, HighLight and the search
    // switches except AutoSearch, SearchFixedCells and LastSearch; AutoThemeAdapt stays. Fires
    // nothing; another class is ignored.
    void Assign(const ui::TPersistent* source) override;

    // Fired by the colour, caption, hint, font, AutoThemeAdapt and ShowClose writers on every
    // write, and by the other Show writers and Visible only on a change.
    std::function<void(TSearchFooter* sender)> OnChange;

    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor value) { Store(FColor, value); }
    ui::TColor ColorTo() const { return FColorTo; }
    void SetColorTo(ui::TColor value) { Store(FColorTo, value); }
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool value) { Store(FAutoThemeAdapt, value); }
    bool ShowClose() const { return FShowClose; }
    void SetShowClose(bool value) { Store(FShowClose, value); }
    bool ShowFindNext() const { return FShowFindNext; }
    void SetShowFindNext(bool value) { StoreOnChange(FShowFindNext, value); }
    bool ShowFindPrev() const { return FShowFindPrev; }
    void SetShowFindPrev(bool value) { StoreOnChange(FShowFindPrev, value); }
    bool ShowHighLight() const { return FShowHighLight; }
    void SetShowHighLight(bool value) { StoreOnChange(FShowHighLight, value); }
    bool ShowMatchCase() const { return FShowMatchCase; }
    void SetShowMatchCase(bool value) { StoreOnChange(FShowMatchCase, value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { StoreOnChange(FVisible, value); }

    const QString& FindNextCaption() const { return FFindNextCaption; }
    void SetFindNextCaption(const QString& v) { Store(FFindNextCaption, v); }
    const QString& FindPrevCaption() const { return FFindPrevCaption; }
    void SetFindPrevCaption(const QString& v) { Store(FFindPrevCaption, v); }
    const QString& MatchCaseCaption() const { return FMatchCaseCaption; }
    void SetMatchCaseCaption(const QString& v) { Store(FMatchCaseCaption, v); }
    const QString& HighLightCaption() const { return FHighLightCaption; }
    void SetHighLightCaption(const QString& v) { Store(FHighLightCaption, v); }
    const QString& HintClose() const { return FHintClose; }
    void SetHintClose(const QString& v) { Store(FHintClose, v); }
    const QString& HintFindPrev() const { return FHintFindPrev; }
    void SetHintFindPrev(const QString& v) { Store(FHintFindPrev, v); }
    const QString& HintFindNext() const { return FHintFindNext; }
    void SetHintFindNext(const QString& v) { Store(FHintFindNext, v); }
    const QString& HintHighlight() const { return FHintHighLight; }
    void SetHintHighlight(const QString& v) { Store(FHintHighLight, v); }
    ui::TFont& Font() { return *FFont; }
    void SetFont(const ui::TFont& value);

    // Plain switches of the search itself.
    bool AutoSearch = true;
    QString LastSearch;
    int SearchColumn = -1;  // -1: all columns
    bool SearchActiveColumnOnly = false;
    bool SearchMatchStart = false;
    bool SearchFixedCells = false;
    bool SearchHiddenRows = false;
    bool AlwaysHighLight = false;
    TSearchDirection SearchDirection = sdTopBottom;
    THighlightType HighLight = hMatchingText;

private:
    template <typename T>
    void Store(T& field, const T& value) {
        field = value;
        Changed();
    }
    template <typename T>
    void StoreOnChange(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }
    void Changed() {
        if (OnChange) OnChange(this);
    }

    bool FShowFindPrev = true;
    bool FShowFindNext = true;
    QString FFindNextCaption;
    QString FFindPrevCaption;
    ui::TColor FColorTo = ui::clBtnFace;
    ui::TColor FColor = 0xFFFFFF;
    bool FVisible = false;
    bool FAutoThemeAdapt = false;
    bool FShowClose = true;
    bool FShowHighLight = true;
    bool FShowMatchCase = true;
    QString FMatchCaseCaption;
    QString FHintClose;
    QString FHintFindPrev;
    QString FHintHighLight;
    QString FHintFindNext;
    QString FHighLightCaption;
    std::unique_ptr<ui::TFont> FFont;
};

}  // namespace grid
