// The grid's multi-column and grid drop-down editors: the wrappers, the getters that make them on
// first use, their adapters (start value and preparation) and their release.
#include "grid/editing/grid_picker_editors.h"

#include "grid/editing/calculator_editor.h"
#include "grid/editing/drop_down_adapter.h"
#include "grid/editing/drop_down_wrapper_impl.h"

namespace grid {

template class TGridDropDownWrapper<ZazAdazeZidovoDodaZuda::TZazAdazeZidovoDodaZuda>;
template class TGridDropDownWrapper<ZuzEzivezIrazOdevAvov::TCustomZvGridDropDown>;

namespace editordetail {

// Both lists are rebuilt after OnGetEditorProp, which may have filled them; a non-empty text
// selects its item, an empty one the first.
template <>
void TDropDownAdapter<TGridGridDropDown>::StartValue(ZOzeVuzuroVize&, TGridGridDropDown& e, int, int,
                                                     const QString& text) {
    e.BeginUpdate();
    e.EndUpdate();
    e.SetItemIndex(text.isEmpty() ? 0 : e.GetItemIndex(text));
    e.SetRawText(text);
}

template <>
void TDropDownAdapter<TGridZvGridDropDown>::StartValue(ZOzeVuzuroVize&, TGridZvGridDropDown& e, int, int,
                                                       const QString& text) {
    e.BeginUpdate();
    e.EndUpdate();
    if (e.UseItems) {
        int index = 0;
        if (!text.isEmpty()) {
            QString found;
            e.FindLookupText(text, found, index);
        }
        e.SetItemIndex(index);
    }
    e.SetRawText(text);
}

}  // namespace editordetail

namespace {

// The editor is enabled before OnGetEditorProp, so the program may turn it off there; the grid
// drop-down's header row stays however its rows are filtered.
template <class Editor>
class TGridPickerAdapter : public editordetail::TDropDownAdapter<Editor> {
public:
    using editordetail::TDropDownAdapter<Editor>::TDropDownAdapter;
    void Prepare(ZOzeVuzuroVize&, ui::TWinControl& control, TEditorType) override {
        auto& e = static_cast<Editor&>(control);
        e.SetEditorEnabled(true);
        if constexpr (std::is_same_v<Editor, TGridZvGridDropDown>) {
            if (e.Grid()) e.Grid()->SetFixedRowAlways(true);
        }
    }
};

template <class Editor>
void Release(ZOzeVuzuroVize& grid, Editor*& field) {
    Editor* control = field;
    field = nullptr;
    ReleaseEditorControl(grid, control);
}

template <class Editor>
void Forget(Editor*& field, ui::TComponent* component) {
    if (field && static_cast<ui::TComponent*>(field) == component) field = nullptr;
}

}  // namespace

TGridGridDropDown* ZOzeVuzuroVize::GridDropDown() {
    if (!FEditGridPicker) FEditGridPicker = editordetail::NewDropDown<TGridGridDropDown>(*this);
    return FEditGridPicker;
}

TGridZvGridDropDown* ZOzeVuzuroVize::ZvGridDropDown() {
    if (!FEditZvGridPicker) FEditZvGridPicker = editordetail::NewDropDown<TGridZvGridDropDown>(*this);
    return FEditZvGridPicker;
}

void RegisterGridPickerEditors() {
    static TGridPickerAdapter<TGridGridDropDown> multiColumn(&ZOzeVuzuroVize::GridDropDown);
    static TGridPickerAdapter<TGridZvGridDropDown> gridPicker(&ZOzeVuzuroVize::ZvGridDropDown);
    SetEditorAdapter(edGridDropDown, &multiColumn);
    SetEditorAdapter(edZvGridDropDown, &gridPicker);
}

void FreeGridPickerEditors(ZOzeVuzuroVize& grid) {
    Release(grid, grid.FEditGridPicker);
    Release(grid, grid.FEditZvGridPicker);
}

void ForgetGridPickerEditors(ZOzeVuzuroVize& grid, ui::TComponent* component) {
    Forget(grid.FEditGridPicker, component);
    Forget(grid.FEditZvGridPicker, component);
}

}  // namespace grid
