#pragma once
// The drop-down gallery: every editor control and drop-down of the grid on one form, each in the
// states worth seeing. The form is made of sections, one source file each: a section is a
// function that puts its controls on the form below `top` and answers the y where the next
// section may start. Sections are registered in the order the form shows them (gallery.cpp lists
// them); a later control or drop-down adds its own section file and one line to that list.
namespace ui {
class TWinControl;
}

namespace gallery {

using TSectionBuilder = int (*)(ui::TWinControl* parent, int top);
void RegisterSection(const char* title, TSectionBuilder build);

// Helpers the sections share: a row caption at the left of the form, and the x where a row's
// controls begin.
inline constexpr int RowCaptionWidth = 150;
void RowCaption(ui::TWinControl* parent, int top, const char* text);

// The sections, one source file each.
int BuildEditorControls(ui::TWinControl* parent, int top);   // section_editor_controls.cpp
int BuildSimpleDropDowns(ui::TWinControl* parent, int top);  // section_simple_dropdowns.cpp
int BuildPickers(ui::TWinControl* parent, int top);          // section_pickers.cpp
int BuildDatePickers(ui::TWinControl* parent, int top);      // section_date_pickers.cpp
int BuildCalculatorClock(ui::TWinControl* parent, int top);  // section_calculator_clock.cpp
int BuildGridDropDown(ui::TWinControl* parent, int top);     // section_grid_drop_down.cpp
int BuildGridEditors(ui::TWinControl* parent, int top);      // section_grid_editors.cpp

}  // namespace gallery
