// The grid unit's start-up and its process-wide values: the window hook that keeps the focus
// frame in place, the class registrations, the clipboard format and window messages, the locale
// accessors and the file-version reader.
#include <QStringList>

#include "grid/core/header_drag_button.h"
#include "grid/core/string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/class_registry.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/messages.h"
#include "platform/ui/platform_facts.h"

namespace grid {

namespace {

struct TGridUnitState {
    bool Started = false;
    int Hook = 0;
    ZOzeVuzuroVize* FocusFrameGrid = nullptr;
    bool ComCtrls470 = false;
    std::uint16_t CellsFormat = 0;
    std::uint16_t EditDone = 0, EditShow = 0, EditProp = 0, ShiftFocus = 0;
    ui::TCursor LinkCursor = 0;
};

TGridUnitState& Unit() {
    static TGridUnitState state;
    return state;
}

constexpr std::uint32_t kWindowPosChanging = 0x0046;  // WM_WINDOWPOSCHANGING
constexpr std::uint32_t kWindowPosChanged = 0x0047;   // WM_WINDOWPOSCHANGED

// Whether a message tells of a window's new position or size: the window system's position
// messages, and WM_MOVE and WM_SIZE, which the kernel sends after every change of bounds.
bool IsPositionMessage(std::uint32_t msg) {
    return msg == kWindowPosChanging || msg == kWindowPosChanged || msg == ui::WM_MOVE || msg == ui::WM_SIZE;
}

// Re-places the focus frame of the focus-frame grid when any window of the GUI thread moves: the
// frame follows its cell, and a grid whose current cell left the view hides it and stops being
// the focus-frame grid.
void GridCallWndProcHook(ui::TWinControl*, const ui::TMessage& m) {
    if (!IsPositionMessage(m.Msg)) return;
    if (ZOzeVuzuroVize* g = Unit().FocusFrameGrid) g->PlaceFocusFrame();
}

std::uint16_t Register16(const QString& name, bool format) {
    return static_cast<std::uint16_t>(format ? ui::RegisterClipboardFormat(name)
                                             : ui::RegisterWindowMessage(name));
}

}  // namespace

const QStringList& GridClassNames() {
    static const QStringList names = {
        QStringLiteral("ZOzeVuzuroVize"),
        QStringLiteral("TDropList"),
        QStringLiteral("TArrowWindow"),
        QStringLiteral("TGridCombo"),
        QStringLiteral("TGridSpin"),
        QStringLiteral("TGridTransEdit"),
        QStringLiteral("TGridTransCombo"),
        QStringLiteral("TGridCheckBox"),
        QStringLiteral("TGridEditBtn"),
        QStringLiteral("TGridDateTimePicker"),
        QStringLiteral("TGridUnitEditBtn"),
        QStringLiteral("TGridTrackbarDropDown"),
        QStringLiteral("TGridMemoDropDown"),
        QStringLiteral("TGridCalculatorDropDown"),
        QStringLiteral("TGridTimepickerDropDown"),
        QStringLiteral("TGridDetailPickerDropDown"),
        QStringLiteral("TGridGridDropDown"),
        QStringLiteral("TGridColorDropDown"),
        QStringLiteral("TGridImageDropDown"),
        QStringLiteral("TGridButton"),
        QStringLiteral("TGridDatePicker"),
        QStringLiteral("THeaderDragButton"),
        QStringLiteral("TControlEdit"),
        QStringLiteral("TControlCombo"),
        QStringLiteral("TScrollBar"),
        QStringLiteral("TZvRichEdit"),
        QStringLiteral("TFooterPanel"),
        QStringLiteral("TSearchPanel"),
    };
    return names;
}

void GridUnitStartup() {
    TGridUnitState& u = Unit();
    if (u.Started) return;
    u.Started = true;
    // OLE needs no start-up here; the focus-frame grid starts empty.
    u.FocusFrameGrid = nullptr;
    if (!u.Hook) u.Hook = ui::AddCallWndProcHook(GridCallWndProcHook);
    try {
        // The classes that exist so far register with their factories; the other names are kept
        // in the table so that a second registration under them is refused as the framework
        // refuses it.
        ui::RegisterClass<ZOzeVuzuroVize>(GridClassNames().front());
        for (qsizetype i = 1; i < GridClassNames().size(); ++i) {
            const QString& name = GridClassNames()[i];
            if (name == QLatin1String("THeaderDragButton"))
                ui::RegisterClass<THeaderDragButton>(name);
            else
                ui::RegisterClass(name, std::type_index(typeid(TGridUnitState)));
        }
    } catch (const ui::EClassRegistryError&) {
        // A name taken by another class ends the registration; the program goes on.
    }
    u.ComCtrls470 = GetFileVersionNumber(QStringLiteral("comctl32.dll")) >= ((4 << 16) | 70);
    u.CellsFormat = Register16(QStringLiteral("ZOzeVuzuroVize Cells"), true);
    u.EditDone = Register16(QStringLiteral("GridEditDone"), false);
    u.EditShow = Register16(QStringLiteral("GridEditShow"), false);
    u.EditProp = Register16(QStringLiteral("GridEditProp"), false);
    u.ShiftFocus = Register16(QStringLiteral("DTPShiftFocus"), false);
}

void GridUnitShutdown() {
    TGridUnitState& u = Unit();
    if (u.Hook) ui::RemoveCallWndProcHook(u.Hook);
    u.Hook = 0;
    u.Started = false;
}

bool GridUnitStarted() {
    return Unit().Started;
}

ZOzeVuzuroVize* FocusFrameGrid() {
    return Unit().FocusFrameGrid;
}
void SetFocusFrameGrid(ZOzeVuzuroVize* grid) {
    Unit().FocusFrameGrid = grid;
}
bool ComCtrls470() {
    return Unit().ComCtrls470;
}
std::uint16_t CF_GRIDCELLS() {
    return Unit().CellsFormat;
}
std::uint16_t WM_GRIDEDITDONE() {
    return Unit().EditDone;
}
std::uint16_t WM_GRIDEDITSHOW() {
    return Unit().EditShow;
}
std::uint16_t WM_GRIDEDITPROP() {
    return Unit().EditProp;
}
std::uint16_t WM_DTPSHIFTFOCUS() {
    return Unit().ShiftFocus;
}
ui::TCursor LinkCursor() {
    return Unit().LinkCursor;
}
void SetLinkCursor(ui::TCursor cursor) {
    Unit().LinkCursor = cursor;
}
int GridHookHandle() {
    return Unit().Hook;
}

QChar LocaleTimeSeparator() {
    return QChar(ui::AppFormatSettings().TimeSeparator);
}
QChar LocaleDateSeparator() {
    return QChar(ui::AppFormatSettings().DateSeparator);
}
QChar LocaleThousandSeparator() {
    return QChar(ui::AppFormatSettings().ThousandSeparator);
}
QChar LocaleDecimalSeparator() {
    return QChar(ui::AppFormatSettings().DecimalSeparator);
}
QString LocaleShortDateFormat() {
    return QString::fromStdString(ui::AppFormatSettings().ShortDateFormat);
}
QString LocaleShortTimeFormat() {
    return QString::fromStdString(ui::AppFormatSettings().ShortTimeFormat);
}
QString LocaleLongTimeFormat() {
    return QString::fromStdString(ui::AppFormatSettings().LongTimeFormat);
}

int GetFileVersionNumber(const QString& fileName) {
    return ui::SystemModuleVersion(fileName);
}

}  // namespace grid
