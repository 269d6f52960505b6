#pragma once
// The unit RidIvevUrerAridud: the platform date-time picker with the flat and Metro look
// (coloured or themed drop button, one-colour frame), the base of the grid's date editor.
#include "grid/editing/date_picker_look.h"

#include <QString>

namespace grid::RidIvevUrerAridud {

using datepickerlook::bsNone;
using datepickerlook::bsSingle;
using datepickerlook::TBorderStyle;

class TRidIvevUrerAridud : public datepickerlook::TFlatDatePicker {
public:
    explicit TRidIvevUrerAridud(ui::TComponent* owner);
    // The four bytes of the version number, high byte first.
    static constexpr std::uint32_t GetVersionNr() { return 0x01000000u; }
    QString Version() const;
    void SetVersion(const QString&) {}
    bool IsMetro() const override;

protected:
    int ThemedEraseOffset() const override { return 15; }
    bool FrameInPaint() const override { return false; }
    bool HoverWhileDesigning() const override { return false; }
};

// "a.b.c.d" from the four bytes of a version number, high byte first.
QString VersionText(std::uint32_t nr);

}  // namespace grid::RidIvevUrerAridud
