#pragma once
// Colours as text, in the framework's form: the identifier of a standard colour constant when the
// value has one ("clBlack", "clBtnFace", "clNone"), otherwise '$' and eight upper-case hexadecimal
// digits of the value ("$00EACAB6").
#include <QString>

#include "platform/ui/graphics.h"

namespace ui {

QString ColorToString(TColor color);
// An identifier (without regard to case) or an integer (decimal, or hexadecimal after '$' or
// '0x'; hexadecimal may use all 32 bits). Raises rtl::EConvertError "'<text>' is not a valid integer value"
// for anything else.
TColor StringToColor(const QString& text);

}  // namespace ui
