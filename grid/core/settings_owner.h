#pragma once
// What the grid's settings objects need of the grid that owns them. The settings classes are
// built without the grid class: the grid implements this interface and hands itself to the
// settings objects that take an owner. A settings object made without an owner (nullptr) acts
// as the settings of no grid: nothing is repainted, sorted or stretched, and a sort column or
// sort row is taken as it comes.
#include <cstdint>
#include <functional>

#include "platform/ui/graphics.h"

namespace ui {
class TPersistent;
}

namespace grid {

class TSortIndexList;

// The change notification of the settings objects (OnChange): the object that changed.
using TSettingsNotifyEvent = std::function<void(ui::TPersistent* sender)>;

// The 14 fixed-cell gradient colours of the control look, each with the grid's own drawing
// field of the same name.
enum TFixedGradientColor : std::uint8_t {
    fgFrom,
    fgTo,
    fgMirrorFrom,
    fgMirrorTo,
    fgHoverFrom,
    fgHoverTo,
    fgHoverMirrorFrom,
    fgHoverMirrorTo,
    fgHoverBorder,
    fgDownFrom,
    fgDownTo,
    fgDownMirrorFrom,
    fgDownMirrorTo,
    fgDownBorder
};

class TSettingsOwner {
public:
    virtual ~TSettingsOwner() = default;
    // Repaints the whole grid (the writers that "invalidate the grid").
    virtual void SettingsInvalidate() = 0;
    // Repaints one row (the sort header's row, the last fixed row).
    virtual void SettingsRepaintRow(int row) = 0;
    virtual int SettingsFixedRows() const = 0;
    // The number of columns a sort column or sort index entry may name: real columns, hidden
    // ones counted (TotalColCount).
    virtual int SettingsColCount() const = 0;
    // The grid's sort index list (SortIndexes).
    virtual TSortIndexList& SettingsSortIndexes() = 0;
    // The grid's sorts: QSort on SortSettings.Column and Direction, QSortIndexed on SortIndexes.
    virtual void SettingsQSort() = 0;
    virtual void SettingsQSortIndexed() = 0;
    // The control look's fixed-gradient writers copy their colour into the grid. fgFrom, fgTo,
    // fgMirrorFrom and fgMirrorTo go through the grid's writer (system colours resolved to RGB,
    // repaint); the others are stored in the grid's field unchanged, without repaint. The look
    // decides whether to call (a normal or hover From/To of clNone is not copied).
    virtual void SettingsSetFixedGradient(TFixedGradientColor which, ui::TColor value) = 0;
    // Whether the grid has a parent control (column stretching needs one).
    virtual bool SettingsHasParent() const = 0;
    // ZOzeVuzuroVize.ApplyColumnStretch (index, width).
    virtual void SettingsApplyColumnStretch(int index, int width) = 0;
};

}  // namespace grid
