#pragma once
// The small value types the base grid shares with the string grid: alignments, gradient
// directions, calculation and editor kinds, selection styles and the hover-row cell kinds.
#include <cstdint>

#include "platform/ui/edit.h"

namespace grid {

using ui::TAlignment;

enum TVAlignment : std::uint8_t { vtaTop, vtaCenter, vtaBottom };

enum TCellGradientDirection : std::uint8_t { GradientVertical, GradientHorizontal };

// The calculation a calculated (footer) cell holds.
enum TColumnCalcType : std::uint8_t {
    acNONE,
    acSUM,
    acAVG,
    acCOUNT,
    acMIN,
    acMAX,
    acSPREAD,
    acCUSTOM,
    acDISTINCT,
    acSTDDEV
};

// The editor kinds of a cell, in their stored order (ordinal 0 … 43).
enum TEditorType : std::uint8_t {
    edNormal,
    edSpinEdit,
    edComboEdit,
    edComboList,
    edEditBtn,
    edCheckBox,
    edDateEdit,
    edDateEditUpDown,
    edTimeEdit,
    edButton,
    edDataCheckBox,
    edNumeric,
    edPositiveNumeric,
    edFloat,
    edCapital,
    edMixedCase,
    edPassword,
    edUnitEditBtn,
    edLowerCase,
    edUpperCase,
    edFloatSpinEdit,
    edTimeSpinEdit,
    edDateSpinEdit,
    edNumericEditBtn,
    edFloatEditBtn,
    edCustom,
    edRichEdit,
    edNone,
    edDateTimeEdit,
    edValidChars,
    edTrackbarDropDown,
    edMemoDropDown,
    edCalculatorDropDown,
    edTimePickerDropDown,
    edDetailDropDown,
    edGridDropDown,
    edColorPickerDropDown,
    edImagePickerDropDown,
    edZvGridDropDown,
    edControlDropDown,
    edPositiveFloat,
    edNumericUnitEditBtn,
    edFloatUnitEditBtn,
    edMaskEditBtn
};

// How selected cells are painted: the plain framework colours or a rounded box.
enum TGridSelectionStyle : std::uint8_t { ssDefault, ssVista, ssWin7, ssOffice2007 };

// The kinds of cells the hover-row colour is laid over (a set of bits).
enum THoverRowCell : std::uint8_t { hcNormal = 1, hcFixed = 2, hcSelected = 4 };
using THoverRowCells = std::uint8_t;

}  // namespace grid
