#pragma once
// The floating footer: its settings (TFloatingFooter, the grid's FloatingFooter) and the panel
// docked at the bottom of the grid that shows it (TFooterPanel): the grid's last row as a fixed
// summary row with per-column calculations, a preview of one column of the current row, an HTML
// template filled from the current row, or what an event paints.
#include <QString>
#include <cstdint>
#include <functional>

#include "grid/core/grid_types.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace grid {

class ZOzeVuzuroVize;

enum TFooterStyle : std::uint8_t { fsFixedLastRow, fsColumnPreview, fsCustomPreview, fsCustomPaint };
using TCalcFooterEvent = std::function<void(ui::TComponent* sender, int col, int row, QString& value)>;
using TFooterPaintEvent =
    std::function<void(ui::TComponent* sender, int column, ui::TCanvas& canvas, ui::TRect rect)>;

class TFloatingFooter : public ui::TPersistent {
public:
    explicit TFloatingFooter(ZOzeVuzuroVize* owner);
    // Copies CalculateHiddenRows, Color, Column, CustomTemplate, FooterStyle and ShowHint, and
    // Visible through its writer; another class is ignored.
    void Assign(const ui::TPersistent* source) override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TFooterStyle FooterStyle() const { return FFooterStyle; }
    void SetFooterStyle(TFooterStyle value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor value);
    ui::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(ui::TColor value);
    int Column() const { return FColumn; }
    void SetColumn(int value);
    const QString& CustomTemplate() const { return FCustomTemplate; }
    void SetCustomTemplate(const QString& value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool CalculateHiddenRows = true;
    bool EnableCalculation = true;
    TCalcFooterEvent OnCalcFooter;

    // The calculation of a column: the CalcType of its cell in the last row (acNONE without
    // properties); the writer stores it and recalculates that cell.
    TColumnCalcType GetColumnCalc(int col) const;
    void SetColumnCalc(int col, TColumnCalcType value);
    // Whether the footer added one row to the grid (the preview and paint styles).
    bool DidInc() const { return FDidInc; }
    void Invalidate();

private:
    void AdjustExtraRow(TFooterStyle style);
    ZOzeVuzuroVize* FGrid;
    bool FVisible = false;
    TFooterStyle FFooterStyle = fsFixedLastRow;
    int FHeight = 0;
    ui::TColor FColor = ui::clBtnFace;
    ui::TColor FBorderColor = ui::clNone;
    int FColumn = 0;
    QString FCustomTemplate;
    bool FShowHint = false;
    bool FDidInc = false;
};

// "<#n>" in the template becomes the display text of cell (n, row); a placeholder whose number
// does not read is dropped.
QString ExpandFooterTemplate(ZOzeVuzuroVize& grid, const QString& templ, int row);

class TFooterPanel : public ui::TCustomControl {
public:
    TFooterPanel(ui::TComponent* owner, ZOzeVuzuroVize* grid);
    ZOzeVuzuroVize* Grid() const { return FGrid; }
    // The column under an x-position of the panel (fixed columns, then those from LeftCol on);
    // -1 beyond the last.
    int ColumnAt(int x) const;
    int LastHintX() const { return FLastHintX; }

protected:
    void CreateWnd() override;
    void Paint() override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void WndProc(ui::TMessage& m) override;

private:
    int PaintFixedLastRow(ui::TCanvas& canvas);
    int PaintPreview(ui::TCanvas& canvas, bool templ);
    ZOzeVuzuroVize* FGrid;
    int FLastHintX = -1;
};

}  // namespace grid
