// The grid's own part of its window procedure: the notifications of its editors, the wheel
// (scrolling, moving the selection, zooming), wheel-button panning with its cursors, marker and
// timer, and the framework's wheel steps as the grid narrows them.
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "grid/core/filter_settings.h"
#include "grid/core/html_hint.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/string_grid.h"
#include "grid/editing/editor_kinds.h"
#include "platform/ui/application.h"
#include "platform/ui/control_messages.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/timers.h"

namespace grid {

namespace {

constexpr int kPanDeadZone = 5;
constexpr int kPanInterval = 10;
constexpr int kPanMarkerSize = 32;
constexpr int kZoomLimit = 20;

// The directions of the pan cursors 8001 .. 8008 as (h, v): down, left, right, up, up-right,
// up-left, down-right, down-left.
constexpr int kPanDirections[8][2] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};

// A ring with a dot; each direction adds a triangle pointing that way.
QImage PanCursorImage(int h, int v) {
    QImage image(kPanMarkerSize, kPanMarkerSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 5, 5);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(16, 16), 1.5, 1.5);
    if (h != 0 || v != 0) {
        const double len = std::hypot(h, v);
        const double dx = h / len, dy = v / len;
        const QPointF tip(16 + dx * 15, 16 + dy * 15);
        const QPointF base(16 + dx * 8, 16 + dy * 8);
        const QPointF side(-dy * 4, dx * 4);
        const QPointF triangle[3] = {tip, base + side, base - side};
        p.drawPolygon(triangle, 3);
    }
    return image;
}

// Registers the nine pan cursors once.
void RegisterPanCursors() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    ui::RegisterCursor(ZOzeVuzuroVize::crPanNeutral,
                       QCursor(QPixmap::fromImage(PanCursorImage(0, 0)), 16, 16));
    for (int i = 0; i < 8; ++i)
        ui::RegisterCursor(
            ZOzeVuzuroVize::crPanNeutral + 1 + i,
            QCursor(QPixmap::fromImage(PanCursorImage(kPanDirections[i][0], kPanDirections[i][1])), 16, 16));
}

// The pan origin markers "INTLI1" (both directions), "INTLI2" (sideways) and "INTLI3" (up and
// down): arrows on white, the white being the colour that stays transparent.
QImage PanMarkerImage(ZOzeVuzuroVize::TIntelliPan pan) {
    QImage image(kPanMarkerSize, kPanMarkerSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
    auto arrow = [&p](int h, int v) {
        const QPointF tip(16 + h * 14, 16 + v * 14);
        const QPointF base(16 + h * 8, 16 + v * 8);
        const QPointF side(-v * 4, h * 4);
        const QPointF triangle[3] = {tip, base + side, base - side};
        p.drawPolygon(triangle, 3);
    };
    if (pan != ZOzeVuzuroVize::ipHorizontal) {
        arrow(0, -1);
        arrow(0, 1);
    }
    if (pan != ZOzeVuzuroVize::ipVertical) {
        arrow(-1, 0);
        arrow(1, 0);
    }
    return image;
}

// Rounds halves to the even neighbour.
int RoundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

// ---- the window procedure ----------------------------------------------------------------------

void ZOzeVuzuroVize::GridWindowMessage(ui::TMessage& m) {
    if (Destroying()) {
        TBaseGrid::WndProc(m);
        return;
    }
    const ui::TGridRect selection = GetSelection();

    switch (m.Msg) {
        case ui::WM_CANCELMODE:
            // A pan is a capture of its own: losing the mode ends it like a press would.
            if (wheelpan) EndPanning();
            CancelEnhancedMove();
            break;
        case ui::CM_HINTSHOW: CMHintShow(m); return;
        case ui::CN_KEYDOWN:
            // Taken before the form's dialog keys see it: the editor decides about Tab and Esc.
            if (ResumeEditOutOfView(static_cast<std::uint16_t>(m.WParam))) {
                ui::HandKeyDownTo(InplaceEditor(), m.WParam, m.LParam);
                m.Result = 1;
                return;
            }
            break;
        case ui::WM_CAPTURECHANGED:
            if (wheelpan) EndPanning();
            break;
        case ui::WM_COMMAND:
            if (EditorCommand(m)) return;
            break;
        case ui::WM_THEMECHANGED:
            if (AutoThemeAdapt) AdaptToOfficeTheme();
            break;
        case ui::WM_DESTROY:
            // The window's handle dies: the theme notifier must not send to it (a new window
            // registers again), and a frame left floating would mark a cell of no window.
            FollowThemeNotifier(false);
            RevokeOleDropTarget();
            if (FGridTimerID != 0) {
                ui::KillTimer(this, FGridTimerID);
                FGridTimerID = 0;
            }
            if (FocusHelper().Enabled) HideFocusFrame();
            break;
        case ui::WM_PAINT:
            if (FPaintCount == 0) FollowScrollProportions();
            break;
        default: break;
    }

    if (m.Msg == ui::WM_TIMER && static_cast<std::uintptr_t>(m.WParam) == kPanTimerID && wheelmsg != 0 &&
        wheelpan && IntelliPan != ipNone) {
        PanStep();
        if (GetSelection() != selection) {
            const ui::TGridRect s = GetSelection();
            SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
        }
        return;
    }

    if (m.Msg == ui::WM_MBUTTONDOWN && wheelmsg != 0 && !wheelpan && IntelliPan != ipNone &&
        RowCount() > FixedRows()) {
        StartPanning({ui::XFromLParam(m.LParam), ui::YFromLParam(m.LParam)});
        return;
    }
    if (wheelpan && (m.Msg == ui::WM_MBUTTONDOWN || m.Msg == ui::WM_LBUTTONDOWN ||
                     m.Msg == ui::WM_RBUTTONDOWN || m.Msg == ui::WM_KEYDOWN)) {
        // The press or key that ends panning does nothing else.
        EndPanning();
        return;
    }

    // A notch over the open editor comes up from it as the framework's wheel message: it moves as
    // far as a notch over the grid does, and the grid takes the focus as after any wheel step.
    const bool notchFromEditor = m.Msg == ui::CM_MOUSEWHEEL && EditMode && !FilterDropDownShown() &&
                                 EnableWheel && MouseActions().WheelAction() == waMoveSelection;
    if (wheelmsg != 0 && (m.Msg == wheelmsg || notchFromEditor) && !wheelpan) {
        WheelMessage(m);
        if (notchFromEditor && CanFocus()) SetFocus();
        if (GetSelection() != selection) {
            const ui::TGridRect s = GetSelection();
            SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
        }
        return;
    }

    const int row = Row();
    TBaseGrid::WndProc(m);
    if (Destroying()) return;
    // The framework sets its bars' ranges again when the size or the layout changes; the
    // proportional thumbs follow once it has.
    if (m.Msg == ui::WM_SIZE || m.Msg == ui::WM_LBUTTONUP || m.Msg == ui::CM_UIACTIVATE)
        FollowScrollProportions();
    // A partner grid that follows the selection row hears of the move through the row's writer.
    if (Row() != row && FSyncGrid->Grid() && FSyncGrid->SelectionRow) SetRow(Row());
}

void ZOzeVuzuroVize::FollowScrollProportions() {
    if (!ScrollProportional() || FScrollType == ssMetro || IsDesigning()) return;
    UpdateVertScrollProportion();
    UpdateHorzScrollProportion();
}

bool ZOzeVuzuroVize::EditorCommand(ui::TMessage& m) {
    const std::uint16_t code = ui::HiWord(static_cast<std::uintptr_t>(m.WParam));
    ui::TWinControl* sender = ui::FindControl(static_cast<std::uintptr_t>(m.LParam));
    if (!sender || sender == this) return false;
    const bool fromCombo = sender == EditorControl(edComboEdit) || sender == EditorControl(edComboList);

    if (code == ui::EN_CHANGE) {
        // The child hears its own notification first, then the grid keeps the editor's text as
        // the cell's edit text.
        sender->Perform(ui::CN_COMMAND, m.WParam, m.LParam);
        if (FShowEditProcess) sender->Perform(ui::WM_SETREDRAW, 0, 0);
        if (!FNoEditChange && EditMode) {
            const bool textKind = HasTextTrait(EditControl, tkWritesOnChange);
            const bool spinKind = EditControl == edSpinEdit || EditControl == edFloatSpinEdit ||
                                  EditControl == edTimeSpinEdit || EditControl == edDateSpinEdit;
            const bool buttonKind = EditControl == edEditBtn || EditControl == edNumericEditBtn ||
                                    EditControl == edFloatEditBtn || EditControl == edUnitEditBtn ||
                                    EditControl == edNumericUnitEditBtn ||
                                    EditControl == edFloatUnitEditBtn || EditControl == edMaskEditBtn;
            ui::TWinControl* editor = nullptr;
            if (textKind)
                editor = InplaceEditor();
            else if (spinKind || buttonKind)
                editor = EditorControl(EditControl);
            if (editor && editor == sender) SetEditText(Col(), Row(), editor->Text());
        }
        if (FShowEditProcess) sender->Perform(ui::WM_SETREDRAW, 1, 0);
        return true;
    }

    // Every other notification of a child reaches the child.
    sender->Perform(ui::CN_COMMAND, m.WParam, m.LParam);
    if (code == ui::CBN_SELCHANGE || code == ui::CBN_EDITCHANGE) {
        if (fromCombo) {
            if (EditMode) FireComboChange(*sender);
        } else if (EditMode && EditControl == edCustom && code == ui::CBN_SELCHANGE) {
            // The control of an application's own editor.
            if (OnComboChange) {
                const int index = static_cast<int>(sender->Perform(ui::CB_GETCURSEL, 0, 0));
                QString text = index >= 0 ? ComboItemText(*sender, index) : QString();
                OnComboChange(this, Col(), Row(), index, text);
            }
        } else if (code == ui::CBN_EDITCHANGE && OnComboChange) {
            ui::TWinControl* combo = EditorControl(edComboEdit);
            QString text = combo ? combo->Text() : sender->Text();
            OnComboChange(this, Col(), Row(), -1, text);
        }
        return true;
    }
    if (fromCombo && code == ui::CBN_CLOSEUP) {
        if (MouseActions().DirectComboClose && EditMode) {
            const int index = static_cast<int>(sender->Perform(ui::CB_GETCURSEL, 0, 0));
            if (index >= 0) sender->SetText(ComboItemText(*sender, index));
            FireComboChange(*sender);
            // Both combo kinds share one control: the open kind stays.
            if (EditControl != edComboEdit && EditControl != edComboList)
                EditControl = sender == EditorControl(edComboList) ? edComboList : edComboEdit;
            EditMode = true;
            {
                TValueScope<bool> directEdit(MouseActions().DirectEdit, false);
                HideInplaceEdit();
            }
            if (CanFocus()) SetFocus();
        }
        ComboCloseUp(Row(), GetRealCol());
    } else if (fromCombo && code == ui::CBN_DROPDOWN) {
        ComboDropDown(Row(), GetRealCol());
    }
    return true;
}

QString ZOzeVuzuroVize::ComboItemText(ui::TWinControl& combo, int index) {
    const auto length = combo.Perform(ui::CB_GETLBTEXTLEN, static_cast<ui::WPARAM>(index), 0);
    if (length <= 0) return {};
    std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
    ui::TTextBuffer text{buffer.data(), static_cast<int>(buffer.size())};
    const auto written =
        combo.Perform(ui::CB_GETLBTEXT, static_cast<ui::WPARAM>(index), reinterpret_cast<ui::LPARAM>(&text));
    return QString::fromStdU16String(
        buffer.substr(0, static_cast<std::size_t>(std::max<ui::LRESULT>(written, 0))));
}

bool ZOzeVuzuroVize::FilterDropDownShown() const {
    return (FDropList && FDropList->Visible()) || (FDropCheckList && FDropCheckList->Visible());
}

void ZOzeVuzuroVize::FireComboChange(ui::TWinControl& combo) {
    const int index = static_cast<int>(combo.Perform(ui::CB_GETCURSEL, 0, 0));
    const int col = GetRealCol();
    QString text = index == -1 ? combo.Text() : ComboItemText(combo, index);
    const std::uintptr_t object = index == -1 ? 0
                                              : static_cast<std::uintptr_t>(combo.Perform(
                                                    ui::CB_GETITEMDATA, static_cast<ui::WPARAM>(index), 0));
    if (OnComboChange) {
        QString value = text;
        OnComboChange(this, col, Row(), index, value);
    }
    if (OnComboObjectChange) OnComboObjectChange(this, col, Row(), index, text, object);
}

// ---- the wheel ---------------------------------------------------------------------------------

void ZOzeVuzuroVize::WheelMessage(ui::TMessage& m) {
    const int delta = static_cast<std::int16_t>(ui::HiWord(static_cast<std::uintptr_t>(m.WParam)));
    const bool towardsUser = delta < 0;
    if (FScrollBar && FScrollBar->Visible()) FScrollBar->Hide();
    const ui::TPoint screen{ui::XFromLParam(m.LParam), ui::YFromLParam(m.LParam)};
    const ui::TPoint client = ScreenToClient(screen);
    if (MouseActions().WheelActive == waMouseOver && !ClientRect().Contains(client)) return;
    if (Parent() && Parent()->Perform(ui::CM_MOUSEWHEEL, m.WParam, m.LParam) != 0) return;

    const bool ctrl = (ui::LoWord(static_cast<std::uintptr_t>(m.WParam)) & ui::MK_CONTROL) != 0 ||
                      ui::GetKeyState(ui::VK_CONTROL) < 0;
    if (ctrl && IntelliZoom) {
        Zoom(towardsUser ? -wheelscrl : wheelscrl);
        IntelliZoomDone();
        return;
    }
    if (!EnableWheel || (FixedRowAlways() && RowCount() == 1)) return;

    const TWheelAction action = MouseActions().WheelAction();
    int d = MouseActions().WheelIncrement >= 1 ? MouseActions().WheelIncrement : wheelscrl;
    int target = Row();
    if (action == waScroll) {
        const int maxTop = RowCount() - VisibleRowCount();
        if (towardsUser) {
            if (TopRow() < maxTop) SetTopRow(std::min(TopRow() + d, maxTop));
        } else {
            if (TopRow() - d < FixedRows()) d = TopRow() - FixedRows();
            if (TopRow() > FixedRows()) SetTopRow(TopRow() - d);
        }
    } else {
        target = towardsUser ? Row() + d : Row() - d;
    }
    const int lastData = RowCount() - FFixedFooters - 1;
    target = std::max(FixedRows(), std::min(target, lastData));
    if (Col() >= ColCount() && Row() >= RowCount()) FocusCell(ColCount() - 1, RowCount() - 1);
    if (Col() < FixedCols() || Col() > ColCount() - 1)
        SetCol(std::max(FixedCols(), std::min(Col(), ColCount() - 1)));

    const int rowBefore = Row(), topBefore = TopRow();
    if (target >= 0 && target < RowCount() && action == waMoveSelection) {
        const int leftCol = LeftCol();
        StartUpdate();
        TScopeExit reset([this] { ResetUpdate(); });
        if (MouseActions().DisjunctRowSelect()) ClearRowSelectFlags();
        SetRow(target);
        // A row that may not be selected: step on by the same distance while inside the grid.
        const int shortfall = target - Row();
        while (shortfall != 0 && Row() != target) {
            const int next = target + shortfall;
            if (next < FixedRows() || next > lastData) break;
            target = next;
            SetRow(target);
        }
        if (Row() != target) {
            SetRow(Row() + RoundHalfEven((target - Row()) / 2.0));
            if (TopRow() > FixedRows()) SetTopRow(TopRow() - 1);
        }
        // A row a merged block covers: the block's base cell takes the move, as for the keys (typing
        // then reaches the base alone); a move down from the block's own base goes on past the
        // block, so a block taller than a notch never stops the wheel.
        if (IsMergedNonBaseCell(RealColIndex(Col()), Row())) {
            const ui::TRect block = FullCell(RealColIndex(Col()), Row());
            if (towardsUser && block.Top == rowBefore && block.Bottom < lastData) SetRow(block.Bottom + 1);
            MoveToBaseCell();
        }
        if ((Options() & ui::goRowSelect) && Navigation().KeepHorizScroll) SetLeftCol(leftCol);
    }
    // Painting was held back during the move.
    if (action == waMoveSelection && (Row() != rowBefore || TopRow() != topBefore)) Invalidate();

    bool handled = false;
    MouseWheelHandled(target - rowBefore, handled);
    if (handled) {
        m.Result = 1;
        ui::TShiftState shift = 0;
        ui::TPoint mousePos{0, 0};
        if (MouseActions().DisjunctRowSelect()) {
            shift = ui::ShiftStateFromKeyboard();
            mousePos = screen;
        } else if (MouseActions().WheelActive == waMouseOver) {
            mousePos = client;
        }
        bool eventHandled = false;
        if (towardsUser) {
            if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, eventHandled);
        } else if (OnMouseWheelUp) {
            OnMouseWheelUp(this, shift, mousePos, eventHandled);
        }
    }
    if (FSearchFooter->Visible() && TopRow() == RowCount() - VisibleRowCount())
        KeepCurrentRowAboveSearchPanel();
}

void ZOzeVuzuroVize::MouseWheelHandled(int /*delta*/, bool& handled) {
    handled = true;
}

bool ZOzeVuzuroVize::DoMouseWheelDown(ui::TShiftState shift, ui::TPoint mousePos) {
    return WheelNotch(true, shift, mousePos);
}

bool ZOzeVuzuroVize::DoMouseWheelUp(ui::TShiftState shift, ui::TPoint mousePos) {
    return WheelNotch(false, shift, mousePos);
}

// One notch either way: with waScroll or the wheel off only the application's event answers;
// otherwise the framework's step, keeping the left column in row selection with KeepHorizScroll
// and the focus with an open editor. An upward notch outside the cells does nothing.
bool ZOzeVuzuroVize::WheelNotch(bool down, ui::TShiftState shift, ui::TPoint mousePos) {
    if (FilterDropDownShown()) return false;
    if (MouseActions().WheelAction() == waScroll || !EnableWheel) {
        bool handled = false;
        if (const ui::TMouseWheelUpDownEvent& event = down ? OnMouseWheelDown : OnMouseWheelUp)
            event(this, shift, mousePos, handled);
        return handled;
    }
    const auto frameworkStep = [&] {
        return down ? TBaseGrid::DoMouseWheelDown(shift, mousePos)
                    : TBaseGrid::DoMouseWheelUp(shift, mousePos);
    };
    TValueScope<bool> directEdit(MouseActions().DirectEdit, false);
    const bool wasEditing = EditMode;
    bool result = !down;
    if ((Options() & ui::goRowSelect) && Navigation().KeepHorizScroll) {
        const int leftCol = LeftCol();
        StartUpdate();
        TScopeExit reset([this] { ResetUpdate(); });
        result = frameworkStep();
        SetLeftCol(leftCol);
    } else if (down || (Row() < RowCount() && Col() < ColCount())) {
        result = frameworkStep();
        if (wasEditing && CanFocus()) SetFocus();
    }
    return result;
}

// ---- zoom --------------------------------------------------------------------------------------

void ZOzeVuzuroVize::Zoom(int x) {
    const int n = ZoomFactor + x;
    if (n > kZoomLimit || n < -kZoomLimit) return;
    {
        TValueScope<bool> scrollLock(FScrollLock, true);
        ZoomFactor = n;
        BeginUpdate();
        TScopeExit end([this] { EndUpdate(); });
        for (int col = 0; col < ColCount(); ++col) {
            const int w = ColWidths(col);
            if (w > 0 && w + x > 0) SetColWidths(col, w + x);
        }
        for (int row = 0; row < RowCount(); ++row) {
            const int h = RowHeights(row);
            if (h > 0 && h + x > 0) SetRowHeights(row, h + x);
        }
    }
    if (ScrollProportional() && FScrollType != ssMetro) {
        UpdateVertScrollProportion();
        UpdateHorzScrollProportion();
    }
}

// ---- panning -----------------------------------------------------------------------------------

void ZOzeVuzuroVize::StartPanning(ui::TPoint origin) {
    RegisterPanCursors();
    FICursor = crPanNeutral;
    prevcurs = Cursor();
    SetCursor(FICursor);
    wheelpan = true;
    wheeltimer = ui::SetTimer(this, kPanTimerID, kPanInterval);
    wheelpanpos = origin;
    ui::SetCapture(this);
    FPanHints = ShowHint();
    SetShowHint(false);
    LoadPanBitmap();
}

void ZOzeVuzuroVize::EndPanning() {
    if (!wheelpan) return;
    // Cleared first: giving up the capture reports back to this grid.
    wheelpan = false;
    if (ui::GetCapture() == this) ui::ReleaseCapture();
    ui::KillTimer(this, kPanTimerID);
    wheeltimer = 0;
    SetCursor(prevcurs);
    SetShowHint(FPanHints);
    InvalidatePanMarker();
}

void ZOzeVuzuroVize::PanStep() {
    const ui::TPoint p = ScreenToClient(ui::GetCursorPos());
    int v = 0, h = 0;
    if (IntelliPan != ipHorizontal) {
        if (p.Y < wheelpanpos.Y - kPanDeadZone) v = -1;
        if (p.Y > wheelpanpos.Y + kPanDeadZone) v = 1;
    }
    if (IntelliPan != ipVertical) {
        if (p.X > wheelpanpos.X + kPanDeadZone) h = 1;
        if (p.X < wheelpanpos.X - kPanDeadZone) h = -1;
    }
    const int firstRow = FixedRows(), lastRow = RowCount() - FFixedFooters - 1;
    const int firstCol = FixedCols(), lastCol = ColCount() - FFixedRightCols - 1;
    if (lastRow >= firstRow && (Row() < firstRow || Row() > lastRow))
        SetRow(std::max(firstRow, std::min(Row(), lastRow)));
    if (lastCol >= firstCol && (Col() < firstCol || Col() > lastCol))
        SetCol(std::max(firstCol, std::min(Col(), lastCol)));

    if (MouseActions().WheelAction() == waScroll) {
        const int left = LeftCol() + h, top = TopRow() + v;
        const bool moveCol = h != 0 && left >= FixedCols() && left <= ColCount() - VisibleColCount();
        const bool moveRow = v != 0 && top >= FixedRows() && top <= RowCount() - VisibleRowCount();
        if (moveCol || moveRow) InvalidatePanMarker();
        if (moveCol) SetLeftCol(left);
        if (moveRow) SetTopRow(top);
    } else {
        const int col = Col() + h, row = Row() + v;
        const bool moveCol = h != 0 && col >= firstCol && col <= lastCol;
        const bool moveRow = v != 0 && row >= firstRow && row <= lastRow;
        if (moveCol || moveRow) {
            const int left = LeftCol(), top = TopRow();
            if (moveCol) SetCol(col);
            if (moveRow) SetRow(row);
            if (LeftCol() != left || TopRow() != top) InvalidatePanMarker();
        }
    }

    ui::TCursor cursor = FICursor;
    for (int i = 0; i < 8; ++i)
        if ((h != 0 || v != 0) && kPanDirections[i][0] == h && kPanDirections[i][1] == v)
            cursor = crPanNeutral + 1 + i;
    SetCursor(cursor);
    LoadPanBitmap();
}

void ZOzeVuzuroVize::LoadPanBitmap() {
    if (!HandleAllocated()) return;
    const QImage marker = PanMarkerImage(IntelliPan);
    // The marker's top-left colour is the transparent one.
    const QRgb key = marker.pixel(0, 0);
    ui::TCanvas& canvas = Canvas();
    for (int y = 0; y < marker.height(); ++y)
        for (int x = 0; x < marker.width(); ++x)
            if (marker.pixel(x, y) != key)
                canvas.SetPixel(wheelpanpos.X + x, wheelpanpos.Y + y, ui::FromQRgb(marker.pixel(x, y)));
}

void ZOzeVuzuroVize::InvalidatePanMarker() {
    if (!HandleAllocated()) return;
    const ui::TRect r{wheelpanpos.X, wheelpanpos.Y, wheelpanpos.X + kPanMarkerSize,
                      wheelpanpos.Y + kPanMarkerSize};
    InvalidateRect(&r, false);
}

}  // namespace grid
