#pragma once
// The adapter of the drop-down kinds and the set-up of a drop-down wrapper the grid makes, for the
// sources that prepare the editor controls (editor_preparation.cpp, calculator_editor.cpp).
#include <QString>

#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"

namespace grid::editordetail {

// The leading integer of a text (blanks and a sign allowed); 0 when there is none.
inline int LeadingInt(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    while (i < t.size() && t[i].isDigit()) ++i;
    bool ok = false;
    const int v = t.left(i).toInt(&ok);
    return ok ? v : 0;
}

// A control made on first use: owned and parented by the grid, hidden.
template <class T>
T* Hidden(T* control, ZOzeVuzuroVize& grid) {
    control->SetVisible(false);
    control->SetParent(&grid);
    return control;
}

// The drop-down wrappers' common set-up: hidden, the grid's look and tones.
template <class T>
T* NewDropDown(ZOzeVuzuroVize& grid) {
    T* d = Hidden(CreateDropDown<T>(&grid), grid);
    d->SetComponentStyle(grid.ComponentStyle());
    d->SetColorTones(grid.ColorTones());
    return d;
}

template <class Editor>
class TDropDownAdapter : public TEditorAdapter {
public:
    using TGetter = Editor* (ZOzeVuzuroVize::*)();
    explicit TDropDownAdapter(TGetter getter) : FGetter(getter) {}
    ui::TWinControl* CreateControl(ZOzeVuzuroVize& grid, TEditorType) override { return (grid.*FGetter)(); }
    void Start(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int col, int row,
               const QString& text) override {
        auto& e = static_cast<Editor&>(control);
        e.DropDownFooter().Assign(grid.ControlLook().DropDownFooter());
        e.DropDownHeader().Assign(grid.ControlLook().DropDownHeader());
        e.SetComponentStyle(grid.ComponentStyle());
        e.OnDropDownHeaderButtonClick = [&grid](ui::TControl* s, int i) {
            grid.DropDownHeaderButtonClick(s, i);
        };
        e.OnDropDownFooterButtonClick = [&grid](ui::TControl* s, int i) {
            grid.DropDownFooterButtonClick(s, i);
        };
        e.Cancelled = false;
        StartValue(grid, e, col, row, text);
        e.MarkStart(text);
    }
    void Place(ZOzeVuzuroVize&, ui::TWinControl& control, TEditorType, const ui::TRect& bounds) override {
        control.SetBounds(bounds.Left, bounds.Top, 0, 0);
        control.SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }
    void Opened(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType) override {
        auto& e = static_cast<Editor&>(control);
        if (grid.MouseActions().DirectComboDrop) e.ShowDropDown();
        if constexpr (std::is_same_v<Editor, TGridMemoDropDown>) {
            e.SetSelStart(0);
            e.SetSelLength(0);
        }
    }
    void WriteBack(ZOzeVuzuroVize& grid, ui::TWinControl& control, TEditorType, int realCol,
                   int row) override {
        auto& e = static_cast<Editor&>(control);
        if (e.Cancelled || !e.UserChanged()) return;
        WriteValue(grid, e, realCol, row);
    }

private:
    static void StartValue(ZOzeVuzuroVize& grid, Editor& e, int col, int row, const QString& text);
    static void WriteValue(ZOzeVuzuroVize& grid, Editor& e, int realCol, int row) {
        grid.SetEditedCellText(realCol, row, e.Text());
    }
    TGetter FGetter;
};

template <class Editor>
void TDropDownAdapter<Editor>::StartValue(ZOzeVuzuroVize&, Editor& e, int, int, const QString& text) {
    e.SetRawText(text);
}

}  // namespace grid::editordetail
