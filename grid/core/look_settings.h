#pragma once
// The look settings every grid owns: the look of controls drawn in cells and of the fixed-cell
// gradients (TControlLook), the sort glyphs, sort column and direction, sort header colours and
// a compact text form of the current sort (TSortSettings), and a picture or gradient behind the
// cells (TBackGround). Each keeps its grid (not owned) as a TSettingsOwner; writers store the
// value and, unless a comment says otherwise, repaint the grid. Assign copies only from an object
// of the same class, without repainting, and ignores any other source.
#include <QString>
#include <cstdint>
#include <memory>

#include "grid/core/settings_owner.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace grid {

class THeaderAppearance;
class TFooterAppearance;

enum TControlStyle : std::uint8_t { csClassic, csFlat, csWinXP, csQuorvel, csVUD, csGlyph, csTheme };

class TControlLook : public ui::TPersistent {
public:
    explicit TControlLook(TSettingsOwner* owner = nullptr);
    // Resets the colours (see the .cpp); the presets of the looks and styles call it too.
    void Init();
    // Every setting but FlatButton, NoDisabledCheckRadioLook, NoDisabledButtonLook, ProgressXP
    // and FixedDropDownButton (the drop-down header and footer included); the gradient colours are stored
    // directly (the grid's drawing colours stay until the look or a style is applied again).
    void Assign(const ui::TPersistent* source) override;

    TSettingsOwner* Owner() const { return FOwner; }

    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor value);
    ui::TColor CommentColor() const { return FCommentColor; }
    void SetCommentColor(ui::TColor value);
    // The glyphs for csGlyph: writers copy the picture.
    ui::TBitmap& CheckedGlyph() { return FCheckedGlyph; }
    void SetCheckedGlyph(const ui::TBitmap& value);
    ui::TBitmap& UnCheckedGlyph() { return FUnCheckedGlyph; }
    void SetUnCheckedGlyph(const ui::TBitmap& value);
    ui::TBitmap& RadioOnGlyph() { return FRadioOnGlyph; }
    void SetRadioOnGlyph(const ui::TBitmap& value);
    ui::TBitmap& RadioOffGlyph() { return FRadioOffGlyph; }
    void SetRadioOffGlyph(const ui::TBitmap& value);

    // Fixed-cell gradient colours; each writer also copies the value into the grid's drawing
    // colour of the same name (SettingsSetFixedGradient): normal and hover From/To and the
    // borders only when not clNone, the mirror colours always.
    ui::TColor FixedGradient(TFixedGradientColor which) const { return FGradient[which]; }
    void SetFixedGradient(TFixedGradientColor which, ui::TColor value);
    ui::TColor FixedGradientFrom() const { return FGradient[fgFrom]; }
    void SetFixedGradientFrom(ui::TColor v) { SetFixedGradient(fgFrom, v); }
    ui::TColor FixedGradientTo() const { return FGradient[fgTo]; }
    void SetFixedGradientTo(ui::TColor v) { SetFixedGradient(fgTo, v); }
    ui::TColor FixedGradientMirrorFrom() const { return FGradient[fgMirrorFrom]; }
    void SetFixedGradientMirrorFrom(ui::TColor v) { SetFixedGradient(fgMirrorFrom, v); }
    ui::TColor FixedGradientMirrorTo() const { return FGradient[fgMirrorTo]; }
    void SetFixedGradientMirrorTo(ui::TColor v) { SetFixedGradient(fgMirrorTo, v); }
    ui::TColor FixedGradientHoverFrom() const { return FGradient[fgHoverFrom]; }
    void SetFixedGradientHoverFrom(ui::TColor v) { SetFixedGradient(fgHoverFrom, v); }
    ui::TColor FixedGradientHoverTo() const { return FGradient[fgHoverTo]; }
    void SetFixedGradientHoverTo(ui::TColor v) { SetFixedGradient(fgHoverTo, v); }
    ui::TColor FixedGradientHoverMirrorFrom() const { return FGradient[fgHoverMirrorFrom]; }
    void SetFixedGradientHoverMirrorFrom(ui::TColor v) { SetFixedGradient(fgHoverMirrorFrom, v); }
    ui::TColor FixedGradientHoverMirrorTo() const { return FGradient[fgHoverMirrorTo]; }
    void SetFixedGradientHoverMirrorTo(ui::TColor v) { SetFixedGradient(fgHoverMirrorTo, v); }
    ui::TColor FixedGradientHoverBorder() const { return FGradient[fgHoverBorder]; }
    void SetFixedGradientHoverBorder(ui::TColor v) { SetFixedGradient(fgHoverBorder, v); }
    ui::TColor FixedGradientDownFrom() const { return FGradient[fgDownFrom]; }
    void SetFixedGradientDownFrom(ui::TColor v) { SetFixedGradient(fgDownFrom, v); }
    ui::TColor FixedGradientDownTo() const { return FGradient[fgDownTo]; }
    void SetFixedGradientDownTo(ui::TColor v) { SetFixedGradient(fgDownTo, v); }
    ui::TColor FixedGradientDownMirrorFrom() const { return FGradient[fgDownMirrorFrom]; }
    void SetFixedGradientDownMirrorFrom(ui::TColor v) { SetFixedGradient(fgDownMirrorFrom, v); }
    ui::TColor FixedGradientDownMirrorTo() const { return FGradient[fgDownMirrorTo]; }
    void SetFixedGradientDownMirrorTo(ui::TColor v) { SetFixedGradient(fgDownMirrorTo, v); }
    ui::TColor FixedGradientDownBorder() const { return FGradient[fgDownBorder]; }
    void SetFixedGradientDownBorder(ui::TColor v) { SetFixedGradient(fgDownBorder, v); }

    bool FixedDropDownButton = false;  // plain field
    int HintMaxWidth = 0;              // plain field
    int CheckSize() const { return FCheckSize; }
    void SetCheckSize(int value);
    bool CheckAlwaysActive = false;  // plain field
    int RadioSize() const { return FRadioSize; }
    void SetRadioSize(int value);
    bool RadioAlwaysActive = false;  // plain field
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value);
    bool DropDownAlwaysVisible() const { return FDropDownAlwaysVisible; }
    void SetDropDownAlwaysVisible(bool value);
    int DropDownCount = 8;  // plain field
    bool SpinButtonsAlwaysVisible() const { return FSpinButtonsAlwaysVisible; }
    void SetSpinButtonsAlwaysVisible(bool value);
    bool FlatButton() const { return FFlatButton; }
    void SetFlatButton(bool value);
    bool NoDisabledCheckRadioLook() const { return FNoDisabledCheckRadioLook; }
    void SetNoDisabledCheckRadioLook(bool value);
    bool NoDisabledButtonLook() const { return FNoDisabledButtonLook; }
    void SetNoDisabledButtonLook(bool value);
    ui::TColor ProgressBorderColor = 0x808080;  // plain field
    int ProgressMarginX() const { return FProgressMarginX; }
    void SetProgressMarginX(int value);
    int ProgressMarginY() const { return FProgressMarginY; }
    void SetProgressMarginY(int value);
    bool ProgressXP() const { return FProgressXP; }
    void SetProgressXP(bool value);
    // The header and footer of the grid's drop-down editors; the writers copy and repaint
    // nothing (an open drop-down takes them when it opens next).
    THeaderAppearance& DropDownHeader() { return *FDropDownHeader; }
    void SetDropDownHeader(const THeaderAppearance& value);
    TFooterAppearance& DropDownFooter() { return *FDropDownFooter; }
    void SetDropDownFooter(const TFooterAppearance& value);
    ~TControlLook() override;

private:
    void Invalidate();
    TSettingsOwner* FOwner;
    std::unique_ptr<THeaderAppearance> FDropDownHeader;
    std::unique_ptr<TFooterAppearance> FDropDownFooter;
    ui::TColor FColor = 0x000000;
    ui::TColor FCommentColor = 0x0000FF;
    ui::TBitmap FCheckedGlyph;
    ui::TBitmap FUnCheckedGlyph;
    ui::TBitmap FRadioOnGlyph;
    ui::TBitmap FRadioOffGlyph;
    ui::TColor FGradient[fgDownBorder + 1] = {};
    int FCheckSize = 15;
    int FRadioSize = 10;
    TControlStyle FControlStyle = csTheme;
    bool FDropDownAlwaysVisible = false;
    bool FSpinButtonsAlwaysVisible = false;
    bool FFlatButton = false;
    bool FNoDisabledCheckRadioLook = false;
    bool FNoDisabledButtonLook = false;
    int FProgressMarginX = 2;
    int FProgressMarginY = 2;
    bool FProgressXP = false;
};

enum TSortStyle : std::uint8_t {
    ssAutomatic,
    ssAlphabetic,
    ssNumeric,
    ssDate,
    ssAlphaNoCase,
    ssAlphaCase,
    ssShortDateEU,
    ssShortDateUS,
    ssCustom,
    ssFinancial,
    ssAnsiAlphaCase,
    ssAnsiAlphaNoCase,
    ssRaw,
    ssHTML,
    ssImages,
    ssCheckBox,
    ssDateTime,
    ssTime,
    ssAlphaNumeric,
    ssAlphaNumericNoCase,
    ssNatural
};
enum TSortDirection : std::uint8_t { sdAscending, sdDescending };
enum TIndexSortKey : std::uint8_t { ikShift, ikCtrl };
enum TSortBlankPosition : std::uint8_t { blFirst, blLast };

class TSortSettings : public ui::TPersistent {
public:
    explicit TSortSettings(TSettingsOwner* owner = nullptr) : FOwner(owner) {}
    // Every setting but IgnoreCase and SortOnVirtualCells, stored directly (no repaint).
    void Assign(const ui::TPersistent* source) override;
    // "i;" and the grid's sort index list for an indexed sort, else "u" or "d" and Column.
    QString SaveToString() const;
    // Reads a text of SaveToString back and sorts (see the .cpp). A non-empty text shorter than 2
    // characters raises rtl::Exception "Invalid sort settings specifier". A column or index
    // entry that is not a column of the grid is ignored.
    void LoadFromString(const QString& value);
    // No sort column, the grid's index list emptied, the last fixed row repainted.
    void Remove();
    // Flips Direction without repainting.
    void ToggleDirection();

    TSettingsOwner* Owner() const { return FOwner; }
    bool AutoSortForGrouping = true;
    bool AutoColumnMerge = false;
    TSortStyle DefaultFormat = ssAlphabetic;
    int Column = -1;
    bool Show() const { return FShow; }
    void SetShow(bool value);  // repaints on a change
    bool IndexShow = false;
    ui::TColor IndexColor = 0x00FFFF;
    TIndexSortKey IndexSortKey = ikShift;
    bool Full = true;
    bool SingleColumn = false;
    bool IgnoreBlanks = false;
    TSortBlankPosition BlankPos = blFirst;
    bool AutoFormat = true;
    TSortDirection Direction = sdAscending;
    // The glyphs: writers copy the picture, no repaint.
    ui::TBitmap& UpGlyph() { return FUpGlyph; }
    void SetUpGlyph(const ui::TBitmap& value);
    ui::TBitmap& DownGlyph() { return FDownGlyph; }
    void SetDownGlyph(const ui::TBitmap& value);
    ui::TBitmap& IndexUpGlyph() { return FIndexUpGlyph; }
    void SetIndexUpGlyph(const ui::TBitmap& value);
    ui::TBitmap& IndexDownGlyph() { return FIndexDownGlyph; }
    void SetIndexDownGlyph(const ui::TBitmap& value);
    bool IgnoreCase = false;
    TSortDirection InitSortDirection = sdAscending;
    bool FixedCols = false;
    bool NormalCellsOnly = false;
    // A row not smaller than the grid's fixed rows raises rtl::Exception "Sort row should be
    // smaller than number of fixed rows" and leaves Row; no repaint.
    int Row() const { return FRow; }
    void SetRow(int value);
    bool UndoSort = false;
    bool SortOnVirtualCells = true;
    // Sort header colours: a changed value is stored and, when the grid has fixed rows, the last
    // fixed row repainted.
    ui::TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(ui::TColor value);
    ui::TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(ui::TColor value);
    ui::TColor HeaderMirrorColor() const { return FHeaderMirrorColor; }
    void SetHeaderMirrorColor(ui::TColor value);
    ui::TColor HeaderMirrorColorTo() const { return FHeaderMirrorColorTo; }
    void SetHeaderMirrorColorTo(ui::TColor value);
    // The four header colours back to clNone, stored without a repaint (the style presets).
    void ResetHeaderColors() {
        FHeaderColor = FHeaderColorTo = FHeaderMirrorColor = FHeaderMirrorColorTo = ui::clNone;
    }

private:
    void SetHeader(ui::TColor& field, ui::TColor value);
    void RepaintLastFixedRow();
    TSettingsOwner* FOwner;
    bool FShow = false;
    ui::TBitmap FUpGlyph;
    ui::TBitmap FDownGlyph;
    ui::TBitmap FIndexUpGlyph;
    ui::TBitmap FIndexDownGlyph;
    int FRow = 0;
    ui::TColor FHeaderColor = ui::clNone;
    ui::TColor FHeaderColorTo = ui::clNone;
    ui::TColor FHeaderMirrorColor = ui::clNone;
    ui::TColor FHeaderMirrorColorTo = ui::clNone;
};

enum TBackGroundDisplay : std::uint8_t { bdTile, bdFixed, bdGradientHorz, bdGradientVert };
enum TBackGroundCells : std::uint8_t { bcNormal, bcFixed, bcAll };

class TBackGround : public ui::TPersistent {
public:
    explicit TBackGround(TSettingsOwner* grid = nullptr) : FOwner(grid) {}
    // Top, Left, Display, the picture, Cells, Color and ColorTo, without repainting.
    void Assign(const ui::TPersistent* source) override;

    int Top() const { return FTop; }
    void SetTop(int value);
    int Left() const { return FLeft; }
    void SetLeft(int value);
    TBackGroundDisplay Display() const { return FDisplay; }
    void SetDisplay(TBackGroundDisplay value);
    ui::TBitmap& Bitmap() { return FBitmap; }
    const ui::TBitmap& Bitmap() const { return FBitmap; }
    void SetBitmap(const ui::TBitmap& value);  // copies the picture
    TBackGroundCells Cells() const { return FCells; }
    void SetCells(TBackGroundCells value);
    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor value);
    ui::TColor ColorTo() const { return FColorTo; }
    void SetColorTo(ui::TColor value);

private:
    void Invalidate();
    TSettingsOwner* FOwner;
    int FTop = 0;
    int FLeft = 0;
    TBackGroundDisplay FDisplay = bdTile;
    ui::TBitmap FBitmap;
    TBackGroundCells FCells = bcNormal;
    ui::TColor FColor = ui::clWindow;
    ui::TColor FColorTo = ui::clBtnFace;
};

}  // namespace grid
