// The editor kinds' facts and the adapter table with its stand-in editor.
#include "grid/editing/editor_kinds.h"

#include <array>

#include "grid/core/string_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"

namespace grid {

namespace {

// The initialiser is positional: class, WritesBack, OwnColour, IsEditCtrl, WriteOnce, traits. The
// four false flags describe only separate controls, so what sets one text kind apart from another
// lies in the trait bits alone.
constexpr TEditorKindInfo Text(std::uint8_t traits) {
    return {ekText, false, false, false, false, traits};
}
// The bits are 1 | 2 | 4 = 7. Rows that lack a behaviour leave out its bit: edMixedCase has 3 and
// so closes on scroll, edValidChars has 6 and so does not write on each change.
constexpr std::uint8_t kAllTextTraits = tkWritesOnChange | tkReopensOnFocus | tkStaysOnScroll;
// These rows are positional too, so reordering the fields of TEditorKindInfo would silently change
// their meaning. TextTraits is left out and takes its default 0, which makes HasTextTrait answer
// false for them.
constexpr TEditorKindInfo kControl{ekControl, true, false, true, false};
constexpr TEditorKindInfo kOnce{ekControl, true, false, true, true};
constexpr TEditorKindInfo kNoValue{ekControl, false, true, false, false};     // the check box
constexpr TEditorKindInfo kButton{ekControl, false, true, true, false};       // the cell button
constexpr TEditorKindInfo kOwnColourOnce{ekControl, true, true, true, true};  // colour and image
// The value is written back on close, yet the control does not become EditCtrl while open.
constexpr TEditorKindInfo kNotEditCtrl{ekControl, true, false, false, false};

// In the order of TEditorType.
constexpr std::array<TEditorKindInfo, kEditorKindCount> kKinds{
    Text(kAllTextTraits),                       // edNormal
    kControl,                                   // edSpinEdit
    kOnce,                                      // edComboEdit
    kOnce,                                      // edComboList
    kOnce,                                      // edEditBtn
    kNoValue,                                   // edCheckBox
    kControl,                                   // edDateEdit
    kControl,                                   // edDateEditUpDown
    kControl,                                   // edTimeEdit
    kButton,                                    // edButton
    {ekNoControl, false, false, false, false},  // edDataCheckBox
    Text(tkWritesOnChange),                     // edNumeric
    Text(tkWritesOnChange),                     // edPositiveNumeric
    Text(tkWritesOnChange),                     // edFloat
    Text(kAllTextTraits),                       // edCapital
    Text(tkWritesOnChange | tkReopensOnFocus),  // edMixedCase
    Text(tkWritesOnChange),                     // edPassword
    kOnce,                                      // edUnitEditBtn
    Text(kAllTextTraits),                       // edLowerCase
    Text(kAllTextTraits),                       // edUpperCase
    kControl,                                   // edFloatSpinEdit
    kControl,                                   // edTimeSpinEdit
    kControl,                                   // edDateSpinEdit
    kOnce,                                      // edNumericEditBtn
    kOnce,                                      // edFloatEditBtn
    kControl,                                   // edCustom
    kControl,                                   // edRichEdit
    {ekNone, false, false, false, false},       // edNone
    kNotEditCtrl,                               // edDateTimeEdit
    Text(tkReopensOnFocus | tkStaysOnScroll),   // edValidChars
    kOnce,                                      // edTrackbarDropDown
    kOnce,                                      // edMemoDropDown
    kOnce,                                      // edCalculatorDropDown
    kOnce,                                      // edTimePickerDropDown
    kOnce,                                      // edDetailDropDown
    kOnce,                                      // edGridDropDown
    kOwnColourOnce,                             // edColorPickerDropDown
    kOwnColourOnce,                             // edImagePickerDropDown
    kOnce,                                      // edZvGridDropDown
    kOnce,                                      // edControlDropDown
    Text(tkWritesOnChange),                     // edPositiveFloat
    kOnce,                                      // edNumericUnitEditBtn
    kOnce,                                      // edFloatUnitEditBtn
    kOnce,                                      // edMaskEditBtn
};
// This ties the count to the last enumerator, but it does not count the rows above. A kind added
// without its row would leave a zero-filled entry at the end, and an entry out of place would
// shift the facts of the kinds after it.
static_assert(edMaskEditBtn + 1 == kEditorKindCount);

// The stand-in control: a plain edit whose leaving keys end the edit as an editor control's do.
class TStandInEditor : public ui::TEdit {
public:
    // The grid is passed as the owner, which ties the edit's lifetime to the grid and keeps the
    // FGrid reference valid.
    TStandInEditor(ZOzeVuzuroVize& grid) : ui::TEdit(&grid), FGrid(grid) {}

protected:
    // The leaving keys and Esc return before the base class call, so the plain edit handles only
    // the remaining keys.
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override {
        switch (key) {
            case ui::VK_RETURN:
            case ui::VK_TAB:
            case ui::VK_UP:
            case ui::VK_DOWN: {
                // The key is copied before it is cleared: the caller sees 0 and does nothing more
                // with it, while the grid still learns which key ended the edit.
                const std::uint16_t k = key;
                key = 0;
                FGrid.DoneInplaceEdit(k, shift);
                return;
            }
            case ui::VK_ESCAPE:
                // The close writes the edit's text back, so the edit takes the old text too.
                key = 0;
                // The text must be replaced before HideInplaceEdit, since WriteBack reads whatever
                // the edit holds at the close.
                SetText(FGrid.CellCache());
                FGrid.RestoreEditCell();
                FGrid.HideInplaceEdit();
                return;
            default: break;
        }
        ui::TEdit::KeyDown(key, shift);
    }

private:
    ZOzeVuzuroVize& FGrid;
};

// One adapter serves every kind without a registered one. It keeps no state of its own, so grids
// and kinds can share it.
class TStandInAdapter : public TEditorAdapter {
public:
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override {
        // The grid owns the edit, so nothing here deletes it. It is hidden before it gets its
        // parent, so that it does not appear before the grid places it.
        auto* edit = new TStandInEditor(grid);
        edit->SetVisible(false);
        edit->SetParent(&grid);
        return edit;
    }
    void Start(ZOzeVuzuroVize&, ui::TWinControl& control, TEditorType, int, int,
               const QString& editText) override {
        // The cast holds only for a control made by this adapter's CreateControl.
        auto& edit = static_cast<TStandInEditor&>(control);
        edit.SetText(editText);
        // With everything selected, the first typed character replaces the old text.
        edit.SelectAll();
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType kind, int realCol,
                   int row) override {
        if (EditorKindInfo(kind).WritesBack)
            grid.SetEditedCellText(realCol, row, static_cast<TStandInEditor&>(control).Text());
    }
};

TStandInAdapter& StandIn() {
    static TStandInAdapter adapter;
    return adapter;
}

std::array<TEditorAdapter*, kEditorKindCount>& Table() {
    static std::array<TEditorAdapter*, kEditorKindCount> table{};
    return table;
}

}  // namespace

const TEditorKindInfo& EditorKindInfo(TEditorType kind) {
    // A value past the end, such as 44, gets the row of edNone, which opens no editor, instead of
    // reading outside the table.
    return kKinds[kind < kEditorKindCount ? kind : edNone];
}

void TEditorAdapter::Prepare(ZOzeVuzuroVize&, ui::TWinControl&, TEditorType) {}

void TEditorAdapter::Shown(ZOzeVuzuroVize&, ui::TWinControl&, TEditorType, int, int) {}

void TEditorAdapter::Place(ZOzeVuzuroVize&, ui::TWinControl& control, TEditorType, const ui::TRect& bounds) {
    control.SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

TEditorAdapter& EditorAdapter(TEditorType kind) {
    TEditorAdapter* a = kind < kEditorKindCount ? Table()[kind] : nullptr;
    return a ? *a : StandIn();
}

TEditorAdapter* SetEditorAdapter(TEditorType kind, TEditorAdapter* adapter) {
    if (kind >= kEditorKindCount) return nullptr;
    // The old entry is read before it is overwritten, so a caller can pass the answer back later
    // to restore it, nullptr included.
    TEditorAdapter* old = Table()[kind];
    Table()[kind] = adapter;
    return old;
}

}  // namespace grid
