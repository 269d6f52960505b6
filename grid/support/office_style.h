#pragma once
// The looks and Office colour schemes the grid can follow, the two interfaces through which a
// component takes a look or explicit colour tones, and the detection routines behind them: the
// user's Office version and colour scheme (read from the settings store at each call), the
// desktop's visual-style colour scheme and the default user-interface font (from the kernel's
// platform facts). Every routine answers a plain value and never raises.
#include <QString>

#include "platform/ui/graphics.h"

namespace grid {

// The grid's named looks, in ordinal order.
enum TRUVIduze {
    tsOffice2003Blue,
    tsOffice2003Silver,
    tsOffice2003Olive,
    tsOffice2003Classic,
    tsOffice2007Luna,
    tsOffice2007Obsidian,
    tsWindowsXP,
    tsWhidbey,
    tsCustom,
    tsOffice2007Silver,
    tsWindowsVista,
    tsWindows7,
    tsTerminal,
    tsOffice2010Blue,
    tsOffice2010Silver,
    tsOffice2010Black,
    tsWindows8,
    tsOffice2013White,
    tsOffice2013LightGray,
    tsOffice2013Gray,
};

// The Office colour schemes, in ordinal order.
enum TOfficeTheme {
    ot2003Blue,
    ot2003Silver,
    ot2003Olive,
    ot2003Classic,
    ot2007Blue,
    ot2007Silver,
    ot2007Black,
    ot2010Blue,
    ot2010Silver,
    ot2010Black,
    ot2013White,
    ot2013Silver,
    ot2013Gray,
    otUnknown,
};

struct TColorTone {
    ui::TColor BrushColor = 0;
    ui::TColor BorderColor = 0;
    ui::TColor TextColor = 0;

    bool operator==(const TColorTone&) const = default;
};

struct TColorTones {
    TColorTone Background;
    TColorTone Foreground;
    TColorTone Selected;
    TColorTone Hover;
    TColorTone Disabled;

    bool operator==(const TColorTones&) const = default;
};

// A component that takes a named look from whoever asks it for this interface (dynamic_cast).
// The identifier names the interface wherever one is stored or exchanged.
class IRUVIduze {
public:
    static constexpr const char* IID = "{11AC2DDC-C087-4298-AB6E-EA1B5017511B}";
    virtual ~IRUVIduze() = default;
    virtual void SetComponentStyle(TRUVIduze style) = 0;
};

// A component that takes explicit colour tones from whoever asks it for this interface.
class IZvTones {
public:
    static constexpr const char* IID = "{1F492643-6699-4F25-8B34-3233FA735036}";
    virtual ~IZvTones() = default;
    virtual void SetColorTones(const TColorTones& tones) = 0;
};

// The newest Office installation with settings in the store: 1 for 12.0, 2 for 14.0, 3 for 15.0;
// 0 for 11.0 or none.
int InstalledOfficeVersion();
// The Office colour scheme the user chose, falling back to the desktop's visual-style scheme when
// no Office scheme is set. A value of the wrong type counts as absent. Never otUnknown.
TOfficeTheme CurrentOfficeTheme();
// The desktop's visual-style colour scheme: 1 "NormalColor", 2 "HomeStead", 3 "Metallic", 0 none
// or another (also when themed drawing is off or unavailable).
int XPVisualStyleScheme();
// Platform facts as the detection routines ask them.
bool IsWindowsXPOrLater();    // system version 5.1 or later
bool IsComCtl32Version6();    // common controls 6 or later
bool HasLocaleInfoEx();       // system version 6 or later
QString DefaultUIFontName();  // "Segoe UI" when HasLocaleInfoEx, else "Tahoma"

}  // namespace grid
