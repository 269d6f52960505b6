#pragma once
// The column filter conditions (TFilter of TFilterData), the look of the filter drop-down
// (TFilterDropDown), the filter-edit row's settings (TFilterEdit) and the two pop-up lists the
// drop-down shows (TDropList, TDropCheckList). The grid evaluates the conditions; these classes
// hold them.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"
#include "platform/ui/list_box.h"

namespace grid {

class ZOzeVuzuroVize;

enum TFilterOperation : std::uint8_t { foSHORT, foNONE, foAND, foXOR, foOR };
enum TFilterCells : std::uint8_t { fcVirtual, fcNormal, fcStripHTML, fcCalculated, fcRow };
enum TFilterMethod : std::uint8_t { fmExpression, fmLiteral };
enum TFilterType : std::uint8_t {
    ftStartsWith,
    ftEndsWith,
    ftContains,
    ftNotContains,
    ftEqual,
    ftNotEqual,
    ftLargerThan,
    ftSmallerThan,
    ftClear,
    ftNone
};

// One condition: which text of a row is tested and how its result joins the running result.
class TFilterData : public ui::TPersistent {
public:
    // Copies Column, Condition, CaseSensitive, Data, Prefix, Suffix, Operation and RemoveAccented
    // (not FriendlyName, Method, FilterType or Enabled); another class raises rtl::EConvertError.
    void Assign(const ui::TPersistent* source) override;
    // Condition from a plain value by FilterType: a value with a blank is quoted first, then
    // ftStartsWith "s*", ftEndsWith "*s", ftContains "*s*", ftNotContains "!*s*", ftEqual "s",
    // ftNotEqual "!s", ftLargerThan ">s", ftSmallerThan "<s"; ftClear and ftNone keep Condition.
    void BuildCondition(const QString& value);

    int Column = 0;  // real column; not used for fcRow
    QString Condition;
    bool CaseSensitive = true;
    QString Suffix;
    QString Prefix;
    QString FriendlyName;
    TFilterOperation Operation = foSHORT;
    TFilterCells Data = fcVirtual;
    TFilterMethod Method = fmExpression;
    TFilterType FilterType = ftStartsWith;
    bool Enabled = true;
    bool RemoveAccented = false;
};

// The conditions in evaluation order. Every change of the list repaints the owner's row 0.
class TFilter : public ui::TPersistent {
public:
    explicit TFilter(ZOzeVuzuroVize* owner = nullptr) : FOwner(owner) {}
    // Copies the conditions (each through TFilterData::Assign); another class is ignored.
    void Assign(const ui::TPersistent* source) override;

    int Count() const { return static_cast<int>(FItems.size()); }
    TFilterData& Items(int index) const;  // raises rtl::EListError outside 0 .. Count - 1
    void SetItems(int index, const TFilterData& value) { Items(index).Assign(&value); }
    // Appends a condition joined by foNONE when it is the only one, else by foAND.
    TFilterData& Add();
    // Appends a plain condition (operation foSHORT); the index is not used.
    TFilterData& Insert(int index);
    void Delete(int index);
    void Clear();
    // The first condition of the column; a new one (through Add) when there is none.
    TFilterData& GetColFilter(int col);
    // Deletes every condition of the column and repaints its header.
    void RemoveColumnFilter(int col);
    bool HasFilter(int col) const;
    bool HasOtherFilter(int col) const;
    // The type of the column's first condition, ftContains when it has none.
    TFilterType HasFilterType(int col) const;

private:
    void Update();
    ZOzeVuzuroVize* FOwner;
    std::vector<std::unique_ptr<TFilterData>> FItems;
};

// The pop-up list's look and the texts of data check-box columns.
class TFilterDropDown : public ui::TPersistent {
public:
    TFilterDropDown();
    // Copies CaseSensitive, Color, ColumnWidth, Font, Height, Width, both glyphs, TextChecked and
    // TextUnChecked (not AutoSize or Sorted).
    void Assign(const ui::TPersistent* source) override;

    int Width = 150;
    int Height = 150;
    bool AutoSize = false;
    bool ColumnWidth = false;
    ui::TColor Color = ui::clWindow;
    ui::TFont& Font() { return FFont; }
    // The glyph of a column without and with a condition; their writers fire OnChange.
    ui::TBitmap& Glyph() { return *FGlyph; }
    void SetGlyph(const ui::TBitmap& value);
    ui::TBitmap& GlyphActive() { return *FGlyphActive; }
    void SetGlyphActive(const ui::TBitmap& value);
    bool CaseSensitive = false;
    bool Sorted = true;
    QString TextChecked;
    QString TextUnChecked;
    std::function<void()> OnChange;

private:
    ui::TFont FFont;
    std::unique_ptr<ui::TBitmap> FGlyph, FGlyphActive;
};

// Which columns show a filter drop-down or a filter edit: the non-fixed ones, or all.
enum TFilterDropDownColumns : std::uint8_t { fdNormal, fdAll };

// The filter-edit row: a fixed row in which conditions are typed per column.
class TFilterEdit : public ui::TPersistent {
public:
    explicit TFilterEdit(ZOzeVuzuroVize* owner = nullptr);
    // Copies all six settings through their writers.
    void Assign(const ui::TPersistent* source) override;

    bool Enabled() const { return FEnabled; }
    // On a change: repaints, switches filtering off, clears the conditions and the row's texts.
    void SetEnabled(bool value);
    int Row() const { return FRow; }
    void SetRow(int value);
    ui::TColor Color() const { return FColor; }
    void SetColor(ui::TColor value);
    TFilterDropDownColumns Columns() const { return FColumns; }
    void SetColumns(TFilterDropDownColumns value);
    // The names of the filter types offered for a column, in TFilterType order.
    const QStringList& TypeNames() const { return FTypeNames; }
    void SetTypeNames(const QStringList& value) { FTypeNames = value; }
    bool CaseSensitive = true;

private:
    void Invalidate();
    ZOzeVuzuroVize* FOwner;
    bool FEnabled = false;
    int FRow = 0;
    ui::TColor FColor = 0xFFFFFF;
    TFilterDropDownColumns FColumns = fdNormal;
    QStringList FTypeNames;
};

using TDropSelectEvent = std::function<void(ui::TComponent* sender, int itemIndex)>;

// The plain list: one choice, made by a release of the mouse or Enter, which hide the list.
class TDropList : public ui::TListBox {
public:
    using ui::TListBox::TListBox;
    TDropSelectEvent OnSelect;
    // Closes the list when the pointer lies outside it (20 pixels above it count as inside: the
    // header glyph); the grid hears of it through OnClose.
    std::function<void()> OnClose;

protected:
    void WndProc(ui::TMessage& m) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
};

// The check list: each toggled check box reports the current entry.
class TDropCheckList : public ui::TCheckListBox {
public:
    using ui::TCheckListBox::TCheckListBox;
    TDropSelectEvent OnSelect;
    std::function<void()> OnClose;

protected:
    void WndProc(ui::TMessage& m) override;
    void ClickCheck() override;
};

}  // namespace grid
