#pragma once
// Four settings objects the grid publishes and streams with its form: growing cells while typing
// (TSizeWhileTyping), column size persistence and stretching (TColumnSize), the HTML export
// (THTMLSettings) and printing (TPrintSettings). The editing, stretching, export and printing
// code reads them; here they hold their values, defaults, owned objects and copying.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "grid/core/settings_owner.h"
#include "grid/core/support_lists.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace grid {

// No copy of its own: Assign is TPersistent's, which refuses every source.
class TSizeWhileTyping : public ui::TPersistent {
public:
    bool Height = false;
    bool Width = false;
};

enum TColumnSizeLocation : std::uint8_t { clRegistry, clIniFile };
enum TAutoSizeRows : std::uint8_t { arAll, arNormal, arFixed };

class TColumnSize : public ui::TPersistent {
public:
    // owner: the grid (nullptr: no grid, nothing is stretched).
    explicit TColumnSize(TSettingsOwner* owner = nullptr) : FOwner(owner) {}
    // Rows, Save, Key, Section, Stretch, StretchColumn, SynchWithGrid, SynchNormalCellsOnly and
    // Location, as fields (nothing is stretched); not StretchAll.
    void Assign(const ui::TPersistent* source) override;

    TSettingsOwner* Owner() const { return FOwner; }
    bool Save = false;
    QString Key;
    QString Section;
    // Stores; when the grid has a parent, stretches StretchColumn.
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    int StretchColumn = -1;
    // Nothing when unchanged; turning on sets StretchColumn to -1; stores and stretches all.
    bool StretchAll() const { return FStretchAll; }
    void SetStretchAll(bool value);
    bool SynchWithGrid = false;
    bool SynchNormalCellsOnly = false;
    TColumnSizeLocation Location = clRegistry;
    TAutoSizeRows Rows = arAll;

private:
    TSettingsOwner* FOwner;
    bool FStretch = false;
    bool FStretchAll = false;
};

class THTMLSettings : public ui::TPersistent {
public:
    THTMLSettings() : FColWidths(-1, -1) {}
    // Every setting but ExportImages and the ColWidths list.
    void Assign(const ui::TPersistent* source) override;

    bool AutoPreview = false;
    bool ConvertSpecialChars = false;
    bool NonBreakingText = false;
    bool SaveColor = true;
    bool SaveFonts = true;
    QString FooterFile;
    QString HeaderFile;
    int BorderSize = 1;
    int CellSpacing = 0;
    int CellPadding = 0;
    QString TableStyle;
    QString PrefixTag;
    QString SuffixTag;
    QString Summary;
    QString HeaderText;
    QString FooterText;
    int Width = 100;
    TIntList& ColWidths() { return FColWidths; }
    const TIntList& ColWidths() const { return FColWidths; }
    bool XHTML = false;
    bool ExportImages = true;

private:
    TIntList FColWidths;
};

enum TPrintPosition : std::uint8_t {
    ppNone,
    ppTopLeft,
    ppTopRight,
    ppTopCenter,
    ppBottomLeft,
    ppBottomRight,
    ppBottomCenter
};
enum TPrintBorders : std::uint8_t {
    pbNoborder,
    pbSingle,
    pbDouble,
    pbVertical,
    pbHorizontal,
    pbAround,
    pbAroundVertical,
    pbAroundHorizontal,
    pbCustom
};
enum TFitToPage : std::uint8_t { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };
enum TPrinterOrientation : std::uint8_t { poPortrait, poLandscape };

class TPrintSettings : public ui::TPersistent {
public:
    TPrintSettings() = default;
    // Only from a TPrintSettings (any other source, nullptr too, raises rtl::EConvertError
    // "Invalid class typecast"); every setting but FixedCellsAlways.
    void Assign(const ui::TPersistent* source) override;

    TPrintPosition Time = ppNone;
    TPrintPosition Date = ppNone;
    TPrintPosition PageNr = ppNone;
    QString PageNumSep = QStringLiteral("/");
    QString DateFormat = QStringLiteral("dd/mm/yyyy");
    TPrintPosition Title = ppNone;
    // The four fonts and the title lines are owned; their writers copy the value.
    ui::TFont& Font() { return FFont; }
    const ui::TFont& Font() const { return FFont; }
    void SetFont(const ui::TFont& value) { FFont.Assign(value); }
    ui::TFont& HeaderFont() { return FHeaderFont; }
    const ui::TFont& HeaderFont() const { return FHeaderFont; }
    void SetHeaderFont(const ui::TFont& value) { FHeaderFont.Assign(value); }
    ui::TFont& FooterFont() { return FFooterFont; }
    const ui::TFont& FooterFont() const { return FFooterFont; }
    void SetFooterFont(const ui::TFont& value) { FFooterFont.Assign(value); }
    ui::TFont& FixedFont() { return FFixedFont; }
    const ui::TFont& FixedFont() const { return FFixedFont; }
    void SetFixedFont(const ui::TFont& value) { FFixedFont.Assign(value); }
    TPrintBorders Borders = pbSingle;
    ui::TPenStyle BorderStyle = ui::psSolid;
    QString TitleText;
    QStringList& TitleLines() { return FTitleLines; }
    const QStringList& TitleLines() const { return FTitleLines; }
    void SetTitleLines(const QStringList& value) { FTitleLines = value; }
    bool Centered = true;
    bool RepeatFixedRows = false;
    bool RepeatFixedCols = false;
    int FooterSize = 0;
    int HeaderSize = 0;
    int LeftSize = 0;
    int RightSize = 0;
    int ColumnSpacing = 0;
    int RowSpacing = 0;
    int TitleSpacing = 0;
    TPrinterOrientation Orientation = poPortrait;
    QString PagePrefix;
    QString PageSuffix;
    int FixedHeight = 0;
    bool UseFixedHeight = false;
    int FixedWidth = 0;
    bool UseFixedWidth = false;
    TFitToPage FitToPage = fpNever;
    bool NoAutoSize = false;
    bool PrintGraphics = false;
    QString JobName;
    bool NoAutoSizeRow = false;
    int PageNumberOffset = 0;
    int MaxPagesOffset = 0;
    bool UseDisplayFont = true;
    bool UseDefaultOrientation = false;
    bool FixedCellsAlways = false;
    ui::TColor BorderColor = ui::clBlack;

private:
    ui::TFont FFont;
    ui::TFont FHeaderFont;
    ui::TFont FFooterFont;
    ui::TFont FFixedFont;
    QStringList FTitleLines;
};

}  // namespace grid
