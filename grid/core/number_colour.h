/*
 * Holds colour and option values and passes word of a change outwards through events. A colour
 * setter ends in Changed, which fires that object's OnChange; TAutoColor occupies this event on
 * both of its members and repeats it as its own, so a listener needs to hook just the outer
 * object. Progress options take the same route in one step, from setter to Changed to OnChange.
 * Copying goes round the setters: the number colours are copied silently, while the progress
 * options report once at the end.
 */
#pragma once
// The number colours (AutoColor: text and background of negative and positive numbers) and the
// colours and options of cell progress bars (ProgressAppearance). Owned by the grid; writers
// store a changed value and fire OnChange, which the grid answers with a repaint.
#include "grid/core/settings_owner.h"
#include "platform/ui/graphics.h"

namespace grid {

class TColorSetting : public ui::TPersistent {
public:
    // Both colours, without firing.
    void Assign(const ui::TPersistent* source) override;
    ui::TColor TextColor() const { return FTextColor; }
    void SetTextColor(ui::TColor value);
    ui::TColor BkgColor() const { return FBkgColor; }
    void SetBkgColor(ui::TColor value);
    // Not copied by Assign, so the listener stays with the object it was attached to.
    TSettingsNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    // clNone is the starting value and the one TAutoColor::HasColors counts as no colour set.
    ui::TColor FTextColor = ui::clNone;
    ui::TColor FBkgColor = ui::clNone;
};

class TAutoColor : public ui::TPersistent {
public:
    // Takes over OnChange of both members; putting another handler there cuts the link to this
    // object's own OnChange.
    TAutoColor();
    void Assign(const ui::TPersistent* source) override;
    TColorSetting& NegativeNumber() { return FNegativeNumber; }
    const TColorSetting& NegativeNumber() const { return FNegativeNumber; }
    // Goes through Assign, so replacing the colours this way fires no event, unlike writing a
    // colour through NegativeNumber().
    void SetNegativeNumber(const TColorSetting& value) { FNegativeNumber.Assign(&value); }
    TColorSetting& PositiveNumber() { return FPositiveNumber; }
    const TColorSetting& PositiveNumber() const { return FPositiveNumber; }
    void SetPositiveNumber(const TColorSetting& value) { FPositiveNumber.Assign(&value); }
    // False exactly when all four colours are clNone.
    bool HasColors() const;
    TSettingsNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    TColorSetting FNegativeNumber, FPositiveNumber;
};

enum TProgressStyle : std::uint8_t { psXP, psClassic };

class TGridProgressAppearance : public ui::TPersistent {
public:
    // Every property, then OnChange once (even when nothing differs).
    void Assign(const ui::TPersistent* source) override;

// Each use expands to a getter, a setter that fires on a real change, and a private field with its
// default. The expansion closes with "public:" so that the next property, and OnChange after the
// last one, are public again. The setters check no range.
#define ZELTO_PROGRESS_PROP(Type, Name, Default) \
    Type Name() const {                          \
        return F##Name;                          \
    }                                            \
    void Set##Name(Type value) {                 \
        if (value == F##Name) return;            \
        F##Name = value;                         \
        Changed();                               \
    }                                            \
                                                 \
private:                                         \
    Type F##Name = Default;                      \
                                                 \
public:
    ZELTO_PROGRESS_PROP(ui::TColor, CompleteColor, 0x0000FF)
    ZELTO_PROGRESS_PROP(ui::TColor, CompleteFontColor, 0xFF0000)
    ZELTO_PROGRESS_PROP(ui::TColor, UnCompleteColor, ui::clNone)
    ZELTO_PROGRESS_PROP(ui::TColor, UnCompleteFontColor, ui::clWindowText)
    ZELTO_PROGRESS_PROP(ui::TColor, Level0Color, 0x00FF00)
    ZELTO_PROGRESS_PROP(ui::TColor, Level0ColorTo, 0xE1FFE1)
    ZELTO_PROGRESS_PROP(ui::TColor, Level1Color, 0x00FFFF)
    ZELTO_PROGRESS_PROP(ui::TColor, Level1ColorTo, 0xCAFFFF)
    ZELTO_PROGRESS_PROP(ui::TColor, Level2Color, 0x53A9FF)
    ZELTO_PROGRESS_PROP(ui::TColor, Level2ColorTo, 0xA8D3FF)
    ZELTO_PROGRESS_PROP(ui::TColor, Level3Color, 0x0000FF)
    ZELTO_PROGRESS_PROP(ui::TColor, Level3ColorTo, 0xCACAFF)
    ZELTO_PROGRESS_PROP(int, Level1Perc, 70)
    ZELTO_PROGRESS_PROP(int, Level2Perc, 90)
    ZELTO_PROGRESS_PROP(ui::TColor, BorderColor, 0x000000)
    ZELTO_PROGRESS_PROP(bool, ShowBorder, false)
    ZELTO_PROGRESS_PROP(bool, Stacked, false)
    ZELTO_PROGRESS_PROP(bool, ShowPercentage, true)
    ZELTO_PROGRESS_PROP(bool, CompletionSmooth, true)
    ZELTO_PROGRESS_PROP(bool, ShowGradient, true)
    ZELTO_PROGRESS_PROP(int, Steps, 11)
    ZELTO_PROGRESS_PROP(TProgressStyle, Style, psXP)
#undef ZELTO_PROGRESS_PROP

    TSettingsNotifyEvent OnChange;

protected:
    virtual void Changed();
};

}  // namespace grid
