// The grid's appearance presets: looks (the Look writer), styles (SetStyle), component styles,
// colour tones and the Windows XP colour schemes, and the plain appearance writers that clamp.
#include <algorithm>

#include "grid/core/string_grid.h"
#include "grid/support/cell_text.h"
#include "platform/ui/resources.h"

namespace grid {
namespace {

// In the tables and writers below this means "no colour". The look's writers store it, but for the
// normal From and To they do not copy it into FFixedGradient, so code that must clear those
// drawing colours writes the array itself.
constexpr ui::TColor N = ui::clNone;
constexpr ui::TColor BtnFace = ui::clBtnFace;

// Texts of one look: the enumerator's own spelling for GetLookName and the display text for
// GetLookCaption.
struct TLookText {
    const char* Name;
    const char* Caption;
};
// Indexed directly by TGridLook, so the rows must follow the enum's order and there must be a row
// for every look below glCustom. A look inserted in the enum without a row here shifts the texts
// of those after it.
constexpr TLookText kLookTexts[] = {
    {"glStandard", "Standard"},     {"glSoft", "Soft"},
    {"glClassic", "Classic"},       {"glVUD", "VUD"},
    {"glXP", "Windows XP"},         {"glListView", "ListView"},
    {"glVista", "Windows Vista"},   {"glWin7", "Windows 7"},
    {"glOffice2007", "Office2007"},
};

// The styles whose fixed cells use only the normal gradient. kKeep marks a value the style leaves.
constexpr ui::TColor kKeep = 0x7FFFFFFF;
// One row per style, applied by SetStyle after the look has been switched. A style with a row in
// neither table, such as gsTerminal, ends with what the reset and its look gave it.
struct TPlainStyle {
    TZvGridStyle Style;
    // SetStyle tests only Selection, SelectionTo and SelectionText for kKeep. In the other columns
    // the marker would be stored as if it were a real colour.
    ui::TColor Active, ActiveTo, Selection, SelectionTo, SelectionText, GridLines, FixedLines, From, To,
        Footer;
    bool LookTakesGradient;  // ControlLook's From/To take the fixed colours (else clNone)
};
constexpr TPlainStyle kPlainStyles[] = {
    {gsOffice2003Blue, 0x94E6FB, 0x1595EE, 0x94E6FB, 0x1595EE, 0, 0xC0C0C0, 0x808080, 0xFCE1CB, 0xE0A57D,
     0xFCE1CB, true},
    {gsOffice2003Silver, 0x94E6FB, 0x1595EE, 0x94E6FB, 0x1595EE, 0, 0xC0C0C0, 0x808080, 0xECE2E1, 0xB39698,
     0xECE2E1, true},
    {gsOffice2003Olive, 0x94E6FB, 0x1595EE, 0x94E6FB, 0x1595EE, 0, 0xC0C0C0, 0x808080, 0xCFF0EA, 0x8CC0B1,
     0xCFF0EA, true},
    {gsOffice2003Classic, 0xD8D5D4, 0xD8D5D4, kKeep, kKeep, kKeep, 0xC0C0C0, 0x808080, 0xFFFFFF, 0xCCD4D8,
     0xFFFFFF, false},
    {gsWindowsXP, BtnFace, BtnFace, kKeep, kKeep, kKeep, 0xC0C0C0, 0x808080, BtnFace, BtnFace, BtnFace,
     false},
    {gsWhidbey, 0x94E6FB, 0x1595EE, kKeep, kKeep, kKeep, 0xC0C0C0, 0x808080, 0xFFFFFF, BtnFace, 0xFFFFFF,
     false},
    {gsOffice2007Luna, 0x9DD8F9, 0x5EC1F1, 0x5EC1F1, kKeep, 0, 0xF1EDEB, 0xD1BBA4, 0xFBF9F6, 0xE8DBD2,
     0xFBF9F6, true},
    {gsOffice2007Obsidian, 0x9DD8F9, 0x5EC1F1, 0x5EC1F1, kKeep, 0, 0xE5D7D0, 0x808080, 0xF7F7F7, 0xDEDEDE,
     0xF7F7F7, true},
    {gsOffice2007Silver, 0x99CCFF, 0x699CFF, 0x95C7F5, kKeep, 0, 0xE5D7D0, 0x808080, 0xF3F3F1, 0xCAC9C8,
     0xF3F3F1, true},
};

// The styles with full fixed-cell gradients: the grid's colours, then the fourteen fixed-cell
// look colours in TFixedGradientColor order.
struct TGradientStyle {
    TZvGridStyle Style;
    // Only Border may hold kKeep here, as it is the one column SetStyle tests. SortHeader fills
    // both the From and the To header colour, while the mirror pair has a column for each end.
    ui::TColor Active, ActiveTo, Selection, SelectionText, GridLines, FixedLines, Border, Footer, FooterTo,
        SortHeader, SortMirror, SortMirrorTo;
    // SetStyle indexes this with enumerators up to fgDownBorder, so the length must stay
    // fgDownBorder + 1 and the order must be that of the enum.
    ui::TColor Fixed[14];
};
constexpr TGradientStyle kGradientStyles[] = {
    {gsWindowsVista,
     0xFDF8F1,
     0xFCEFD5,
     0xEACAB6,
     0,
     0xECECF0,
     0xD4D2D1,
     kKeep,
     0xFFFFFF,
     0xF4F2F1,
     0xFCF9F2,
     0xF9F1E1,
     0xF6ECD8,
     {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1, 0xFFF7E3, 0xFFF7E3, 0xFFEDBD, 0xFBE7B7, 0xE3C993, 0xF9E4BC,
      0xF9E4BC, 0xF7D68D, 0xF5D18A, 0xAE904F}},
    {gsWindows7,
     0xFCEBDC,
     0xFCDBC1,
     0xEACAB6,
     0,
     0xECECF0,
     0xD4D2D1,
     kKeep,
     0xFDFCFA,
     0xF7E9DD,
     0xFCF9F2,
     0xF9F1E1,
     0xF6ECD8,
     {0xFDFCFA, 0xFAF0E6, 0xF4E6DC, 0xF7E9DD, 0xFEFBF8, 0xFAF2ED, 0xF4E4D7, 0xE8D2C1, 0xEEE8E3, 0xF1E8DD,
      0xF1E4D8, 0xECDBCF, 0xEDDCCF, 0xD5BCAA}},
    {gsOffice2010Blue,
     0x5BD5FF,
     0x71EFFF,
     0xFFDBB7,
     0,
     0xC0C0C0,
     0xC7B0A0,
     kKeep,
     0xF5E7DA,
     0xF5E7DA,
     0xD6CEC7,
     0xD6CEC7,
     0xD6CEC7,
     {0xF5E7DA, 0xF5E7DA, 0xF5E7DA, 0xF5E7DA, 0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8, 0x5BD5FF,
      0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}},
    {gsOffice2010Silver,
     0x5BD5FF,
     0x71EFFF,
     0xFFDBB7,
     0,
     0xC0C0C0,
     0xBAB5B1,
     kKeep,
     0xE8E3DF,
     0xE8E3DF,
     0xAAAAAA,
     0xAAAAAA,
     0xAAAAAA,
     {0xE8E3DF, 0xE8E3DF, 0xE8E3DF, 0xE8E3DF, 0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8, 0x5BD5FF,
      0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}},
    {gsOffice2010Black,
     0x5BD5FF,
     0x71EFFF,
     0xFFDBB7,
     0,
     0xC0C0C0,
     0x444444,
     kKeep,
     0x6A6A6A,
     0x6A6A6A,
     0xBABABA,
     0xBABABA,
     0xBABABA,
     {0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8, 0x5BD5FF,
      0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}},
    {gsWindows8,
     0xF7F6F5,
     0xF7F6F5,
     0xDAA026,
     0xFFFFFF,
     0xDCDBDA,
     0xDCDBDA,
     0xE4E3E2,
     0xF7F6F5,
     0xF7F6F5,
     0xF7F6F5,
     0xF7F6F5,
     0xF7F6F5,
     {0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4, 0xF7E0C9,
      0xF7E0C9, 0xF7E0C9, 0xF7E0C9, 0xE4A262}},
    {gsOffice2013white,
     0xEEEEEE,
     0xEEEEEE,
     0xDAA026,
     0xFFFFFF,
     0xD4D4D4,
     0xD4D4D4,
     0xD4D4D4,
     0xEEEEEE,
     0xEEEEEE,
     0xEEEEEE,
     0xEEEEEE,
     0xEEEEEE,
     {0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E, 0xFCE2C8,
      0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xE59D56}},
    {gsOffice2013LightGray,
     0xFAFAFA,
     0xFAFAFA,
     0xDAA026,
     0xFFFFFF,
     0xC6C6C6,
     0xC6C6C6,
     0xC6C6C6,
     0xFAFAFA,
     0xFAFAFA,
     0xFAFAFA,
     0xFAFAFA,
     0xFAFAFA,
     {0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0xFAFAFA, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E, 0xFCE2C8,
      0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xE59D56}},
    {gsOffice2013Gray,
     0xF3F3F3,
     0xF3F3F3,
     0xDAA026,
     0xFFFFFF,
     0xABABAB,
     0xABABAB,
     0xABABAB,
     0xF3F3F3,
     0xF3F3F3,
     0xF3F3F3,
     0xF3F3F3,
     0xF3F3F3,
     {0xF3F3F3, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E, 0xFCE2C8,
      0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xE59D56}},
};

// The hover and down colours of the VUD and XP looks (hover From, To, MirrorFrom, MirrorTo, then
// down From, To, MirrorFrom, MirrorTo).
constexpr TFixedGradientColor kHoverDown[] = {fgHoverFrom, fgHoverTo, fgHoverMirrorFrom, fgHoverMirrorTo,
                                              fgDownFrom,  fgDownTo,  fgDownMirrorFrom,  fgDownMirrorTo};
// Paired by position with kHoverDown. The loop in ApplyLook takes its count from kHoverDown, so
// the two arrays must keep the same length: entry 0, 0xCFD0D1, goes to fgHoverFrom and entry 4,
// 0x868788, to fgDownFrom.
constexpr ui::TColor kXPHoverDown[] = {0xCFD0D1, 0xBEC6C8, 0xBEC6C8, 0xABBCBF,
                                       0x868788, 0x737C7E, 0x737C7E, 0x627376};

// From to MirrorTo go straight to the grid's drawing colours; LookFrom and LookTo go through the
// control look's writers. They are separate because a scheme can draw a gradient while its look
// colours stay clNone, as xpNone does.
struct TSchemeColors {
    ui::TColor From, To, MirrorFrom, MirrorTo, Active, ActiveTo, LookFrom, LookTo, Footer, FooterTo;
};
// Indexed by TXPColorScheme, so the rows follow its order and vistaAero, the upper bound tested in
// SetTheme, must remain the last row.
constexpr TSchemeColors kSchemes[] = {
    /* xpNone */ {0xFFFFFF, BtnFace, N, N, 0xFFFFFF, 0xFFD9B3, N, N, 0xFFFFFF, 0xFFD9B3},
    /* xpBlue */ {0xFCE1CB, 0xE0A57D, N, N, 0x94E6FB, 0x1595EE, 0xFCE1CB, 0xE0A57D, 0xFCE1CB, 0xE0A57D},
    /* xpGreen */ {0xCFF0EA, 0x8CC0B1, N, N, 0x94E6FB, 0x1595EE, 0xCFF0EA, 0x8CC0B1, 0xCFF0EA, 0x8CC0B1},
    /* xpGray */ {0xECE2E1, 0xB39698, N, N, 0x94E6FB, 0x1595EE, 0xECE2E1, 0xB39698, 0xECE2E1, 0xB39698},
    /* vistaAero */
    {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1, 0x94E6FB, 0x1595EE, 0xFFFFFF, 0xFFFFFF, 0xECE2E1, 0xB39698},
};

// Loads a named bitmap resource and hands it to one of the look's glyph writers. The writer copies
// the picture, so the local bitmap may go out of scope here.
void LoadGlyph(TControlLook& look, void (TControlLook::*setter)(const ui::TBitmap&), const char* name) {
    ui::TBitmap bmp;
    const QImage image = ui::FindResourceBitmap(QString::fromLatin1(name));
    // When the resource is not found the bitmap stays empty and is still passed on, so the look's
    // earlier glyph is replaced by an empty one rather than kept.
    if (!image.isNull()) bmp.LoadFromImage(image);
    (look.*setter)(bmp);
}

}  // namespace

// FControlLook must exist before this is called. The normal From and To are not taken here; the
// looks, styles and schemes write those.
void ZOzeVuzuroVize::InitFixedStateColors() {
    // The control look stores its hovered and pressed defaults without copying them (only its
    // writers copy), so the drawing colours take them here; the mirror colours came through the
    // writers already.
    for (TFixedGradientColor c : {fgHoverFrom, fgHoverTo, fgHoverBorder, fgDownFrom, fgDownTo, fgDownBorder})
        FFixedGradient[c] = FControlLook->FixedGradient(c);
}

// For glCustom, which has no row in the table, the caller's text is left as it was, so a caller
// can fill in a default beforehand.
void ZOzeVuzuroVize::GetLookName(TGridLook look, QString& text) {
    if (look < glCustom) text = QString::fromLatin1(kLookTexts[look].Name);
}

// Leaves the text untouched for glCustom, as GetLookName does.
void ZOzeVuzuroVize::GetLookCaption(TGridLook look, QString& text) {
    if (look < glCustom) text = QString::fromLatin1(kLookTexts[look].Caption);
}

void ZOzeVuzuroVize::SetSelectionColorMixerFactor(int value) {
    // Clamping comes before the comparison, so an out-of-range value equal to the stored one after
    // clamping causes no repaint: with 100 stored, writing 150 becomes 100 and returns.
    value = std::clamp(value, 0, 100);
    if (value == FSelectionColorMixerFactor) return;
    FSelectionColorMixerFactor = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetLook(TGridLook value) {
    // Writing the current look again must not reset colours a style or the user set after it.
    if (value == FLook) return;
    // Must be stored before ApplyLook runs, because some looks come back here through their style.
    // SetLook(glVista) leads to ApplyLook, then SetStyle(gsWindowsVista), then SetLook(glVista)
    // again, and that inner call ends only because FLook already matches.
    FLook = value;
    ApplyLook(value);
}

// Applies a look's colours without testing whether it is the current one. Vista, Windows 7 and
// Office 2007 delegate to SetStyle, the other presets are written out in the default branch, and
// glCustom changes no colours. The common tail then resets the scroll type and repaints.
void ZOzeVuzuroVize::ApplyLook(TGridLook look) {
    TControlLook& cl = *FControlLook;
    if (look != glCustom) {
        cl.SetFixedGradientMirrorFrom(N);
        cl.SetFixedGradientMirrorTo(N);
        cl.SetFixedGradientFrom(N);
        cl.SetFixedGradientTo(N);
        // The look's writers above skip the copy of clNone for From and To, so without this loop
        // the previous look's gradient would still be drawn.
        for (TFixedGradientColor c : {fgFrom, fgTo, fgMirrorFrom, fgMirrorTo}) FFixedGradient[c] = N;
        FSortSettings->SetHeaderColor(N);
    }
    switch (look) {
        case glVista:
            SetStyle(gsWindowsVista);
            // FStyle is written directly, after SetStyle, because SetStyle itself never stores it.
            // SetComponentStyle writes its own value again afterwards for the same reason.
            FStyle = tsWindowsVista;
            SetSelectionStyle(ssVista);
            break;
        case glWin7:
            SetStyle(gsWindows7);
            FStyle = tsWindows7;
            SetSelectionStyle(ssWin7);
            break;
        case glOffice2007:
            SetStyle(gsOffice2007Luna);
            FStyle = tsOffice2007Luna;
            SetSelectionStyle(ssOffice2007);
            break;
        case glCustom: break;
        default: {
            // This happens even while loading, and SetComponentStyle therefore passes its own
            // style to the drop-downs after the look has been applied.
            PassStyleToDropDowns(tsWindowsXP);
            SetSelectionStyle(ssDefault);
            // Leaves the switch, not the method: during loading the line, selection and footer
            // colours below are not preset, but the scroll type and border after the switch are
            // still set.
            if (IsLoading()) break;
            const bool vudOrXP = look == glVUD || look == glXP;
            if (look == glStandard || look == glSoft || look == glClassic) {
                SetFixedColor(BtnFace);
                cl.SetFixedGradientFrom(BtnFace);
                // Storing clNone does not touch the drawing colour, which the loop at the top has
                // already cleared. The fixed cells thus end with From = clBtnFace and To = clNone.
                cl.SetFixedGradientTo(N);
            } else {
                // Reached by glVUD, glXP and glListView. Being non-clNone, both values are also
                // copied into FFixedGradient, which the search footer reads below.
                cl.SetFixedGradientFrom(0xFFFFFF);
                cl.SetFixedGradientTo(BtnFace);
            }
            SetGridFixedLineColor(0x808080);
            cl.SetFixedGradientMirrorFrom(N);
            cl.SetFixedGradientMirrorTo(N);
            FFixedGradient[fgMirrorFrom] = N;
            FFixedGradient[fgMirrorTo] = N;
            SetGridLineColor(0xC0C0C0);
            if (vudOrXP) {
                ActiveCellColor = 0xEACAB6;
                ActiveCellColorTo = N;
                SetSelectionColor(0xEACAB6);
                SetSelectionColorTo(N);
                SetSelectionTextColor(0x000000);
                // Takes the drawing colours before the gradient is written again below. For glVUD
                // the footer therefore runs from 0xFFFFFF to clBtnFace, while the fixed cells end
                // in 0xC0C0C0.
                FSearchFooter->SetColor(FFixedGradient[fgFrom]);
                FSearchFooter->SetColorTo(FFixedGradient[fgTo]);
                cl.SetFixedGradientFrom(0xFFFFFF);
                cl.SetFixedGradientTo(look == glXP ? BtnFace : 0xC0C0C0);
                for (std::size_t i = 0; i < std::size(kHoverDown); ++i)
                    cl.SetFixedGradient(kHoverDown[i], kXPHoverDown[i]);
            } else {
                // Shared by glStandard, glSoft, glClassic and glListView. SelectionColorTo is not
                // written here, so callers that need a plain selection clear it themselves, as
                // SetColorTones does.
                ActiveCellColor = 0x808080;
                ActiveCellColorTo = N;
                SetSelectionColor(ui::clHighlight);
                SetSelectionTextColor(ui::clHighlightText);
                FSearchFooter->SetColor(BtnFace);
                FSearchFooter->SetColorTo(BtnFace);
            }
            break;
        }
    }
    SetScrollType(ssNormal);
    // Styles with a border colour of their own set it after this, once SetLook has returned to
    // SetStyle.
    if (FLook != glCustom) SetBorderColor(0xB99D7F);
    Invalidate();
    if (!IsLoading()) UpdateFooter();
}

// Works in three steps whose order matters: reset the selection, sort header and look colours,
// switch to the look the style is based on, then write the style's table row over it. From glXP,
// gsOffice2010Blue first gets all the Luna colours through SetLook(glOffice2007) and a nested
// SetStyle, and its own row then replaces them.
void ZOzeVuzuroVize::SetStyle(TZvGridStyle style) {
    TControlLook& cl = *FControlLook;
    SetSelectionColor(ui::clHighlight);
    // A row with kKeep for SelectionTo, such as gsOffice2007Luna, relies on this clNone; otherwise
    // the end colour of the previous style would remain.
    SetSelectionColorTo(N);
    SetSelectionMirrorColor(N);
    SetSelectionMirrorColorTo(N);
    SetSelectionTextColor(ui::clHighlightText);
    SetSelectionStyle(ssDefault);
    FSortSettings->ResetHeaderColors();
    cl.Init();

    switch (style) {
        case gsOffice2003Blue:
        case gsOffice2003Silver:
        case gsOffice2003Olive:
        case gsOffice2003Classic:
        case gsWindowsXP: SetLook(glXP); break;
        case gsWindowsVista: SetLook(glVista); break;
        case gsWindows7: SetLook(glWin7); break;
        case gsTerminal: SetLook(glStandard); break;
        // These two stay on whatever look is current. gsWhidbey still gets its row from the table
        // below, while gsCustom gets only the reset above.
        case gsWhidbey:
        case gsCustom: break;
        // Besides the Office 2007 styles this catches the Office 2010, Windows 8 and Office 2013
        // ones, which use the Office 2007 look as a base and then overwrite it from
        // kGradientStyles.
        default: SetLook(glOffice2007); break;
    }

    for (const TPlainStyle& s : kPlainStyles) {
        if (s.Style != style) continue;
        ActiveCellColor = s.Active;
        ActiveCellColorTo = s.ActiveTo;
        if (s.Selection != kKeep) SetSelectionColor(s.Selection);
        if (s.SelectionTo != kKeep) SetSelectionColorTo(s.SelectionTo);
        if (s.SelectionText != kKeep) SetSelectionTextColor(s.SelectionText);
        SetGridLineColor(s.GridLines);
        SetGridFixedLineColor(s.FixedLines);
        // The look and the grid may differ on purpose of the table: for gsWhidbey the look stores
        // clNone, which is not copied, and the direct writes below make the grid draw 0xFFFFFF to
        // clBtnFace.
        cl.SetFixedGradientFrom(s.LookTakesGradient ? s.From : N);
        cl.SetFixedGradientTo(s.LookTakesGradient ? s.To : N);
        FFixedGradient[fgFrom] = s.From;
        FFixedGradient[fgTo] = s.To;
        FSearchFooter->SetColor(s.Footer);
        if (style == gsOffice2007Silver) {
            // The silver footer ends in the mirror colour the fixed cells already have.
            FSearchFooter->SetColorTo(FFixedGradient[fgMirrorTo]);
        } else {
            FFixedGradient[fgMirrorFrom] = N;
            FFixedGradient[fgMirrorTo] = N;
            FSearchFooter->SetColorTo(N);
        }
        if (style == gsOffice2007Luna) {
            // Needed although ApplyLook sets it too: if the look was already glOffice2007, SetLook
            // returned at once and the selection style is still the ssDefault of the reset.
            SetSelectionStyle(ssOffice2007);
            const ui::TColor hover[] = {0xE4E2DF, 0xDBD3CD, 0xDBD3CD, 0xD2C5BC};
            // The first four entries of kHoverDown are the hover colours, in the order of this
            // array. The writer copies the mirror colours into the grid's drawing colours as well.
            for (int i = 0; i < 4; ++i) cl.SetFixedGradient(kHoverDown[i], hover[i]);
            cl.SetFixedGradientHoverBorder(0xB79F87);
            for (TFixedGradientColor c :
                 {fgDownFrom, fgDownTo, fgDownMirrorFrom, fgDownMirrorTo, fgDownBorder})
                cl.SetFixedGradient(c, 0xE4C19D);
        }
    }

    for (const TGradientStyle& s : kGradientStyles) {
        if (s.Style != style) continue;
        ActiveCellColor = s.Active;
        ActiveCellColorTo = s.ActiveTo;
        SetSelectionColor(s.Selection);
        SetSelectionTextColor(s.SelectionText);
        // For the styles based on the Office 2007 look this also takes back the ssOffice2007 that
        // switching the look may have set.
        SetSelectionStyle(style == gsWindowsVista ? ssVista : style == gsWindows7 ? ssWin7 : ssDefault);
        SetGridLineColor(s.GridLines);
        SetGridFixedLineColor(s.FixedLines);
        // Only the Windows 8 and Office 2013 rows have a border colour; the others keep the
        // current one, which is 0xB99D7F after a look change.
        if (s.Border != kKeep) SetBorderColor(s.Border);
        FSearchFooter->SetColor(s.Footer);
        FSearchFooter->SetColorTo(s.FooterTo);
        FSortSettings->SetHeaderColor(s.SortHeader);
        FSortSettings->SetHeaderColorTo(s.SortHeader);
        FSortSettings->SetHeaderMirrorColor(s.SortMirror);
        FSortSettings->SetHeaderMirrorColorTo(s.SortMirrorTo);
        const bool keepLookHoverBorder = style == gsWindowsVista || style == gsWindows7;
        // Starts at fgMirrorFrom because the look's own From and To are set to clNone below. For
        // Windows Vista and Windows 7 the look also keeps its hover border instead of the table's.
        for (int c = fgMirrorFrom; c <= fgDownBorder; ++c) {
            if (c == fgHoverBorder && keepLookHoverBorder) continue;
            cl.SetFixedGradient(static_cast<TFixedGradientColor>(c), s.Fixed[c]);
        }
        cl.SetFixedGradientFrom(N);
        cl.SetFixedGradientTo(N);
        // Writes all fourteen drawing colours directly, since the look's writers did not deliver
        // From and To, nor the hover border where it was skipped.
        for (int c = fgFrom; c <= fgDownBorder; ++c) FFixedGradient[c] = s.Fixed[c];
    }
    Invalidate();
}

void ZOzeVuzuroVize::SetComponentStyle(TRUVIduze style) {
    FStyle = style;
    // The cast requires TRUVIduze and TZvGridStyle to number the same styles alike; add or move a
    // style in both enums together.
    SetStyle(static_cast<TZvGridStyle>(style));
    // A look change inside SetStyle stores the look's own style; editors made later must take
    // the style asked for here, as the ones that exist already do.
    FStyle = style;
    // Must follow SetStyle: a change to a look such as glXP passes tsWindowsXP to the drop-downs,
    // and this replaces it with the requested style.
    PassStyleToDropDowns(style);
    // ApplyLook resets the scroll type only when the look really changes. This covers styles that
    // keep the current look, so metro scroll bars do not outlive the colour tones.
    if (style != tsCustom && FScrollType == ssMetro) SetScrollType(ssNormal);
}

void ZOzeVuzuroVize::SetColorTones(const TColorTones& tones) {
    FTones = tones;
    const TColorTone& bg = FTones.Background;
    const TColorTone& fg = FTones.Foreground;
    const TColorTone& sel = FTones.Selected;
    // Comes first because applying the look writes the fixed, selection, line and footer colours
    // and the scroll type, all of which are set again below. If the look is already glClassic this
    // does nothing and only the values below change.
    SetLook(glClassic);
    SetFlat(true);
    SetScrollType(ssMetro);
    SetFixedColor(fg.BrushColor);
    FixedFont().SetColor(fg.TextColor);
    FixedFont().SetName(DefaultUIFontName());
    SetColor(bg.BrushColor);
    Font().SetName(DefaultUIFontName());
    Font().SetColor(bg.TextColor);
    SetSelectionColor(sel.BrushColor);
    SetSelectionTextColor(sel.TextColor);
    // The glClassic look leaves this colour alone, so the gradient end of an earlier style would
    // otherwise remain behind the tone's plain selection colour.
    SetSelectionColorTo(N);
    SetGridLineColor(0xE6E6E6);
    SetGridFixedLineColor(ShiftColorBrightness(fg.BrushColor, -20));
    SetBorderStyle(bsNone);
    TControlLook& cl = *FControlLook;
    // Makes the check boxes and radio buttons use the four glyphs loaded next.
    cl.SetControlStyle(csGlyph);
    LoadGlyph(cl, &TControlLook::SetCheckedGlyph, "metrocheckon");
    LoadGlyph(cl, &TControlLook::SetUnCheckedGlyph, "metrocheckoff");
    LoadGlyph(cl, &TControlLook::SetRadioOffGlyph, "metroradiooff");
    LoadGlyph(cl, &TControlLook::SetRadioOnGlyph, "metroradioon");
    PassTonesToEditors();
    cl.SetFlatButton(true);
    FFloatingFooter->SetColor(fg.BrushColor);
    FSearchFooter->SetColor(fg.BrushColor);
    FSearchFooter->SetColorTo(fg.BrushColor);
    FCellNode->SetNodeType(cnFlat);
}

// Recolours the fixed cells, active cell and search footer only; FLook and FStyle keep their
// values, so a later SetLook with the current look will not undo the scheme.
void ZOzeVuzuroVize::SetTheme(TXPColorScheme scheme) {
    // A value beyond the last scheme falls back to the xpNone row instead of reading past the
    // table.
    const TSchemeColors& s = kSchemes[scheme <= vistaAero ? scheme : xpNone];
    FFixedGradient[fgFrom] = s.From;
    FFixedGradient[fgTo] = s.To;
    FFixedGradient[fgMirrorFrom] = s.MirrorFrom;
    FFixedGradient[fgMirrorTo] = s.MirrorTo;
    ActiveCellColor = s.Active;
    ActiveCellColorTo = s.ActiveTo;
    // For xpNone these are clNone and leave the drawing colours set above in place; in the other
    // rows they equal From and To, so the copy changes nothing.
    FControlLook->SetFixedGradientFrom(s.LookFrom);
    FControlLook->SetFixedGradientTo(s.LookTo);
    FSearchFooter->SetColor(s.Footer);
    FSearchFooter->SetColorTo(s.FooterTo);
}

// ---- appearance property writers ---------------------------------------------------------------

namespace {

// Stores a change of a plain look setting; true when it changed.
template <class T>
bool StoreChange(T& field, T value) {
    // Writing an equal value reports no change, so the nested passes of SetStyle and ApplyLook do
    // not ask for a repaint for colours that stay the same.
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

void ZOzeVuzuroVize::SetSelectionColor(ui::TColor value) {
    if (StoreChange(FSelectionColor, value)) Invalidate();
}

void ZOzeVuzuroVize::SetSelectionColorTo(ui::TColor value) {
    if (StoreChange(FSelectionColorTo, value)) Invalidate();
}

void ZOzeVuzuroVize::SetSelectionMirrorColor(ui::TColor value) {
    if (StoreChange(FSelectionMirrorColor, value)) Invalidate();
}

void ZOzeVuzuroVize::SetSelectionMirrorColorTo(ui::TColor value) {
    if (StoreChange(FSelectionMirrorColorTo, value)) Invalidate();
}

void ZOzeVuzuroVize::SetSelectionTextColor(ui::TColor value) {
    if (StoreChange(FSelectionTextColor, value)) Invalidate();
}

void ZOzeVuzuroVize::SetSelectionColorMixer(bool value) {
    if (StoreChange(FSelectionColorMixer, value)) Invalidate();
}

void ZOzeVuzuroVize::SetSelectionRectangle(bool value) {
    if (StoreChange(FSelectionRectangle, value)) Invalidate();
}

void ZOzeVuzuroVize::SetSelectionResizer(bool value) {
    if (StoreChange(FSelectionResizer, value)) Invalidate();
}

void ZOzeVuzuroVize::SetShowSelection(bool value) {
    if (!StoreChange(FShowSelection, value)) return;
    // FPaintSelection follows only on a real change; writing the stored value again leaves it as
    // other code may have set it.
    FPaintSelection = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetVAlignment(TVAlignment value) {
    FVAlignment = value;
    // The value is stored even inside an update block, but the repaint is then not requested here.
    if (UpdateCount() == 0) Invalidate();
}

void ZOzeVuzuroVize::SetFlat(bool value) {
    FFlat = value;
    if (!IsLoading()) Invalidate();
}

// ---- spreadsheet mode and sizing with the form ---------------------------------------------------------

void ZOzeVuzuroVize::SetSpreadSheet(bool value) {
    FSpreadSheet = value;
    // Either value switches the spreadsheet behaviour on; nothing is switched back off.
    SetSelectionRectangle(true);
    SetSelectionResizer(true);
    FNavigation->AllowSmartClipboard = true;
    // Adds the two options to those already set, so the grid's other options survive.
    SetOptions(Options() | ui::goRangeSelect | ui::goEditing);
    FMouseActions->RangeSelectAndEdit = true;
    Invalidate();
}

void ZOzeVuzuroVize::SetSizeWithForm(bool value) {
    if (value == FSizeWithForm) return;
    FSizeWithForm = value;
    SetAnchors(ui::akLeft | ui::akTop | ui::akRight | ui::akBottom);
}

}  // namespace grid
