#pragma once
// ZOzeVuzuroVize, the string grid control. The class is declared here once; its members are
// defined in the folder of the part of the grid that gives them their behaviour, one source per
// part (grid/README.md lists which). Members that a later part of the grid builds keep a
// neutral default (the grid without that feature) until then; grid/README.md lists them.
#include <QString>
#include <QStringList>
#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "grid/core/base_grid.h"
#include "grid/core/cell_checker.h"
#include "grid/core/cell_graphics.h"
#include "grid/core/cell_node.h"
#include "grid/core/check_arrow.h"
#include "grid/core/companion_settings.h"
#include "grid/core/drag_scroll_options.h"
#include "grid/core/filter_settings.h"
#include "grid/core/floating_footer.h"
#include "grid/core/focus_window.h"
#include "grid/core/grouping_settings.h"
#include "grid/core/look_settings.h"
#include "grid/core/navigation_settings.h"
#include "grid/core/number_colour.h"
#include "grid/core/search_footer.h"
#include "grid/core/settings_owner.h"
#include "grid/core/small_settings.h"
#include "grid/core/support_lists.h"
#include "grid/core/undo_redo.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/office_style.h"
#include "platform/ui/edit.h"

namespace ui {
class IDropTarget;
class TCustomRichEdit;
class TToolTipWindow;
class TImageList;
class TTimer;
class TPopupMenu;
class TCustomListBox;
class TBitmap;
class TForm;
class TScrollBar;
struct THintInfo;
}  // namespace ui
namespace rtl {
class TStream;
}
namespace os {
class TEncoding;
}

namespace grid {

class THTMLPictureCache;
class TPictureContainer;
class ZOzeVuzuroVize;
class TGridCombo;
class TGridEditBtn;
class TGridUnitEditBtn;
class TEditLink;
class TZvInplaceEdit;
class TGridTransEdit;
class TGridTransCombo;

// The grid library's own errors.
ZELTO_EXCEPTION_CLASS(VEvuDiraVeduz, rtl::Exception);

// The most cells a grid holds: it counts its cells (a selection's, a paste's) in an int, so a load
// or paste that would make ColCount × RowCount larger is refused before anything changes.
inline constexpr std::int64_t kMaxGridCells = 2147483647;
// Whether a grid of cols × rows stays within kMaxGridCells (each count within an int).
inline bool FitsGrid(std::int64_t cols, std::int64_t rows) {
    return cols >= 0 && rows >= 0 && cols <= kMaxGridCells && rows <= kMaxGridCells &&
           (cols == 0 || rows <= kMaxGridCells / cols);
}

enum TGridLook : std::uint8_t {
    glStandard,
    glSoft,
    glClassic,
    glVUD,
    glXP,
    glListView,
    glVista,
    glWin7,
    glOffice2007,
    glCustom
};
enum TScrollType : std::uint8_t { ssNormal, ssFlat, ssEncarta, ssMetro };
enum TScrollHintType : std::uint8_t { shNone, shVertical, shHorizontal, shBoth };
// The grid's colour presets; ordinals equal those of TRUVIduze, value for value.
enum TZvGridStyle : std::uint8_t {
    gsOffice2003Blue,
    gsOffice2003Silver,
    gsOffice2003Olive,
    gsOffice2003Classic,
    gsOffice2007Luna,
    gsOffice2007Obsidian,
    gsWindowsXP,
    gsWhidbey,
    gsCustom,
    gsOffice2007Silver,
    gsWindowsVista,
    gsWindows7,
    gsTerminal,
    gsOffice2010Blue,
    gsOffice2010Silver,
    gsOffice2010Black,
    gsWindows8,
    gsOffice2013white,
    gsOffice2013LightGray,
    gsOffice2013Gray
};
enum TXPColorScheme : std::uint8_t { xpNone, xpBlue, xpGreen, xpGray, vistaAero };
enum TScrollBarAlways : std::uint8_t { saNone, saVert, saHorz, saBoth };
enum TScrollPosition : std::uint8_t { spMiddle, spTrailing, spLeading };
enum THoverFixedCells : std::uint8_t { hfNone, hfAll, hfFixedRows, hfFixedColumns };
enum THintShowLargeTextPos : std::uint8_t { hpCell, hpMouse };
enum TInvalidEntryIcon : std::uint8_t { ieNone, ieInfo, ieWarning, ieError };
enum TGridBorderStyle : std::uint8_t { bsNone, bsSingle };

enum TDragScrollDirectionFlag : std::uint8_t { dsdUp = 1, dsdDown = 2, dsdLeft = 4, dsdRight = 8 };
using TDragScrollDirection = std::uint8_t;

// The packed version the grid reports: major shl 24, minor shl 16, release shl 8, build.
inline constexpr int kGridVersionNr = 0x07050300;

// Hears of the cell rectangles the editing code changes (RegisterNotifier); not owned by the grid.
class TGridChangeNotifier : public ui::TComponent {
public:
    using ui::TComponent::TComponent;
    virtual void CellsChanged(const ui::TRect& r) { (void)r; }
};

// Hears of current-cell moves (RegisterSelListener).
class IZOzeVuzuroVizeSelect {
public:
    virtual ~IZOzeVuzuroVizeSelect() = default;
    virtual void SelectionChanged(int col, int row) = 0;
};

// Events (parameter orders are part of the interface).
using TRowChangingEvent = std::function<void(ui::TComponent* sender, int oldRow, int newRow, bool& allow)>;
using TColChangingEvent = std::function<void(ui::TComponent* sender, int oldCol, int newCol, bool& allow)>;
using TCellChangingEvent =
    std::function<void(ui::TComponent* sender, int oldRow, int oldCol, int newRow, int newCol, bool& allow)>;
using TRowChangedEvent = std::function<void(ui::TComponent* sender, int oldRow, int newRow)>;
using TClickCellEvent = std::function<void(ui::TComponent* sender, int row, int col)>;
using TScrollCellEvent = std::function<void(ui::TComponent* sender, int col, int row, int scrollPosition,
                                            int scrollMin, int scrollMax)>;
using TCellsChangedEvent = std::function<void(ui::TComponent* sender, const ui::TRect& r)>;
using TGridNotifyEvent = std::function<void(ui::TComponent* sender)>;
using TColumnSizeEvent = std::function<void(ui::TComponent* sender, int col, int& width)>;
using TEndColumnSizeEvent = std::function<void(ui::TComponent* sender, int col)>;
using TEndRowSizeEvent = std::function<void(ui::TComponent* sender, int row)>;
using TDragScrollEvent = std::function<void(ui::TComponent* sender, int topRow, int leftCol,
                                            TDragScrollDirection& direction, bool& canScroll)>;
using TGetEditMaskEvent = std::function<void(ui::TComponent* sender, int col, int row, QString& value)>;

// ---- cell painting: per-cell query hooks and their events (parameter orders as listed) -------
enum TCellBorder : std::uint8_t { cbTop = 1, cbLeft = 2, cbRight = 4, cbBottom = 8 };
using TCellBorders = std::uint8_t;
using TGridColorEvent = std::function<void(ui::TComponent* sender, int row, int col, ui::TGridDrawState state,
                                           ui::TBrush& brush, ui::TFont& font)>;
using TGridBorderEvent =
    std::function<void(ui::TComponent* sender, int row, int col, ui::TPen& pen, TCellBorders& borders)>;
using TGridBorderPropEvent = std::function<void(ui::TComponent* sender, int row, int col, ui::TPen& leftPen,
                                                ui::TPen& topPen, ui::TPen& rightPen, ui::TPen& bottomPen)>;
using TGridAlignEvent =
    std::function<void(ui::TComponent* sender, int row, int col, TAlignment& hAlign, TVAlignment& vAlign)>;
using TWordWrapEvent = std::function<void(ui::TComponent* sender, int col, int row, bool& wordWrap)>;
using TIsFixedCellEvent = std::function<void(ui::TComponent* sender, int row, int col, bool& isFixed)>;
using TIsPasswordCellEvent = std::function<void(ui::TComponent* sender, int row, int col, bool& isPassword)>;
using TCanShowFixedDropDownEvent = std::function<void(ui::TComponent* sender, int col, bool& allow)>;
using TCanEditCellEvent = std::function<void(ui::TComponent* sender, int row, int col, bool& canEdit)>;
using TGetEditorTypeEvent =
    std::function<void(ui::TComponent* sender, int col, int row, TEditorType& editor)>;
using THasButtonEvent = std::function<void(ui::TComponent* sender, int col, int row, bool& has)>;
using TGridGradientEvent =
    std::function<void(ui::TComponent* sender, int row, int col, ui::TColor& color, ui::TColor& colorTo,
                       ui::TColor& mirrorColor, ui::TColor& mirrorColorTo, TCellGradientDirection& gd)>;
using TCustomCellDrawEvent = std::function<void(ui::TComponent* sender, ui::TCanvas& canvas, int col, int row,
                                                ui::TGridDrawState state, ui::TRect rect, bool printing)>;
using TGetColumnFilterEvent = std::function<void(ui::TComponent* sender, int column, QStringList& filter)>;
using TCellSaveLoadEvent = std::function<void(ui::TComponent* sender, int col, int row, QString& value)>;
using TFloatFormatEvent =
    std::function<void(ui::TComponent* sender, int col, int row, bool& isFloat, QString& floatFormat)>;
using TGridHintEvent = std::function<void(ui::TComponent* sender, int row, int col, QString& hint)>;
using TGridWideHintEvent = std::function<void(ui::TComponent* sender, int row, int col, QString& hint)>;
using TOfficeHintEvent =
    std::function<void(ui::TComponent* sender, int col, int row, TZvHintInfo& officeHint)>;
using TCellCursorEvent =
    std::function<void(ui::TComponent* sender, int col, int row, int x, int y, ui::TCursor& cursor)>;
using TSelectionChanged =
    std::function<void(ui::TComponent* sender, int left, int top, int right, int bottom)>;
using TFilterShowEvent = std::function<void(ui::TComponent* sender, int col, bool& allow)>;
using TFilterCloseEvent = std::function<void(ui::TComponent* sender, int col)>;
using TFixedEditEvent = std::function<void(ui::TComponent* sender, int col, int row,
                                           TGridFixedCellEditor& editor, QStringList& values)>;
using TAutoDeleteRowEvent = std::function<void(ui::TComponent* sender, int row)>;
using TGetCheckEvent = std::function<void(ui::TComponent* sender, int col, int row, QString& value)>;
using TGridFormatEvent =
    std::function<void(ui::TComponent* sender, int col, TSortStyle& style, QString& prefix, QString& suffix)>;
using TCanSortEvent = std::function<void(ui::TComponent* sender, int col, bool& doSort)>;
using TCustomCompareEvent =
    std::function<void(ui::TComponent* sender, const QString& str1, const QString& str2, int& res)>;
using TRawCompareEvent = std::function<void(ui::TComponent* sender, int col, int row1, int row2, int& res)>;
// What ColumnType guesses from a column's first two data rows.
enum TColumnType : std::uint8_t { ctNumeric, ctFloat, ctAlpha, ctDate, ctTime, ctBoolean };
enum TSearchAction : std::uint8_t { saFindFirst, saFindPrevious, saFindNext };
using TSearchFooterActionEvent =
    std::function<void(ui::TComponent* sender, const QString& value, int col, int row, TSearchAction action)>;
using TButtonClickEvent = std::function<void(ui::TComponent* sender, int col, int row)>;
using TExpandClickEvent = std::function<void(ui::TComponent* sender, int col, int row, bool expanded)>;
// Progress of a long file operation, a whole percentage 0..100, told only when it changes.
using TFileProgressEvent = std::function<void(ui::TComponent* sender, std::int16_t progress)>;
// What the exporters, the find and the clipboard report through ExportNotification /
// ImportNotification, with a row (-1 at the start and end of some of them).
enum TGridExportState : std::uint8_t {
    esExportStart,
    esExportNewRow,
    esExportDone,
    esExportSelRow,
    esExportFail,
    esExportNextRow
};
enum TGridImportState : std::uint8_t { isImportStart, isImportNewRow, isImportDone, isImportSelRow };

enum TFormatType : std::uint8_t { ftVCL, ftExcel };
// Drops on the grid: a text, rich text or URL about to land at a cell (or a file name at -1, -1)
// may be refused; the dropped block; a drag over a cell may be refused; a column dropped.
using TOleDragDropEvent =
    std::function<void(ui::TComponent* sender, int row, int col, const QString& data, bool& allow)>;
using TOleDroppedEvent = std::function<void(ui::TComponent* sender, const ui::TGridRect& rect)>;
using TOleDragOverEvent = std::function<void(ui::TComponent* sender, int row, int col, bool& allow)>;
using TOleDropColEvent = std::function<void(ui::TComponent* sender, int row, int col, int dropCol)>;
// The last clipboard operation of a grid (what the paste side tells MarkPastedRows).
enum TClipOperation : std::uint8_t { coCut, coCopy };
// A value about to be pasted into a cell (may be changed or refused), and after it was.
using TClipboardBeforePasteEvent =
    std::function<void(ui::TComponent* sender, int col, int row, QString& value, bool& allow)>;
using TClipboardAfterPasteEvent =
    std::function<void(ui::TComponent* sender, int col, int row, const QString& value)>;

// The aggregates of a rectangle.
enum TCalcType : std::uint8_t { ctSum, ctAvg, ctMin, ctMax };
// (sender, column, first row, last row, result starting at 0)
using TGroupCalcEvent =
    std::function<void(ui::TComponent* sender, int col, int fromRow, int toRow, double& result)>;

// The options of a search, flag n being bit n of the set.
enum TFindParameters : std::uint8_t {
    fnMatchCase,
    fnMatchFull,
    fnMatchRegular,
    fnDirectionLeftRight,
    fnMatchStart,
    fnFindInCurrentRow,
    fnFindInCurrentCol,
    fnIncludeFixed,
    fnAutoGoto,
    fnIgnoreHTMLTags,
    fnBackward,
    fnIncludeHiddenColumns,
    fnFindInPresetCol,
    fnFindInPresetRow,
    fnSelectedCells,
    fnIncludeHiddenRows
};
class TFindParams {
public:
    TFindParams() = default;
    TFindParams(std::initializer_list<TFindParameters> flags) {
        for (TFindParameters f : flags) Include(f);
    }
    bool Has(TFindParameters f) const { return (FBits >> f) & 1u; }
    void Include(TFindParameters f) { FBits = static_cast<std::uint16_t>(FBits | (1u << f)); }
    void Exclude(TFindParameters f) { FBits = static_cast<std::uint16_t>(FBits & ~(1u << f)); }
    std::uint16_t Bits() const { return FBits; }

private:
    std::uint16_t FBits = 0;
};
// How FindMulti turns each value into a condition.
enum TSearchType : std::uint8_t { stStartsWith, stEndsWith, stContains, stEqual, stNotEqual, stNotContains };
enum TBiDiMode : std::uint8_t {
    bdLeftToRight,
    bdRightToLeft,
    bdRightToLeftNoAlign,
    bdRightToLeftReadingOnly
};
struct TCellDrawContext;
struct TPlainCellText;
class TZvRichEdit;
class THeaderDragButton;
class TSearchPanel;
class TScrollControl;
class THTMLHintWindow;
class TGridSpin;
class TGridDatePicker;
class TGridDateTimePicker;
class TGridCheckBox;
class TGridButton;
class TGridTrackbarDropDown;
class TGridMemoDropDown;
class TGridCalculatorDropDown;
class TGridTimepickerDropDown;
class TGridDetailPickerDropDown;
class TGridColorDropDown;
class TGridImageDropDown;
class TGridControlDropDown;
class TGridGridDropDown;
class TGridZvGridDropDown;

// Mixes two colours: percent of color1, the rest of color2, per channel (system colours resolved).
// 100 or more gives color1; 0 or less, or color1 clNone, gives color2; color2 clNone gives color1.
ui::TColor MixColors(ui::TColor color1, ui::TColor color2, int percent);

// What a left press at the pointer will do; the hover step sets it, the press reads it.
enum TMouseSelectMode : std::uint8_t { msNormal, msColumn, msRow, msAll, msURL, msResize };

class ZOzeVuzuroVize : public TBaseGrid, public TSettingsOwner, public IRUVIduze, public IZvTones {
public:
    explicit ZOzeVuzuroVize(ui::TComponent* owner);
    ~ZOzeVuzuroVize() override;

    // ---- the framework's operations the grid overrides -----------------------------------------
    // Copies another string grid (settings, dimensions, widths, heights, then the cells); a
    // source of any other class, or none, is ignored.
    virtual void Assign(const ui::TComponent* source);
    void Loaded() override;
    void Invalidate() override;
    void SetBounds(int left, int top, int width, int height) override;

    // ---- the grid's own virtual operations, in their order -------------------------------------
    virtual void ClickCell(int row, int col);
    virtual void UpdateColumnSize(int col, int& width);
    virtual void UpdateAutoColumnSize(int col, int& width);
    virtual void ColumnHeadersChanged();
    virtual void RecalcFooter(int col, int row);
    virtual void StoreOldCell(int col, int row);
    virtual void InitMouseWheel(bool useLegacyDriver);
    virtual void CellsChanged(const ui::TRect& r);
    virtual void AllCellsChanged();
    virtual void DeleteRowRange(int row, int count);
    virtual void MouseActionsChanged(ui::TPersistent* sender);
    virtual void MouseActionsIsDesigning(ui::TPersistent* sender, bool& isDesigning);
    virtual void MouseActionsInvalidate(ui::TPersistent* sender);
    virtual void NavigationChanged(ui::TPersistent* sender);
    // Asked before the current cell moves to (newCol, newRow): fires OnRowChanging,
    // OnColChanging and OnCellChanging; clearing allow refuses the move.
    virtual void CellChanging(int newCol, int newRow, bool& allow);
    virtual void ScrollCell(int col, int row, int scrollMax, int scrollMin, int scrollPosition);
    virtual void AssignCells(const ui::TComponent* source);
    virtual int GetVersionNr();
    virtual QString GetVersionString();
    virtual bool ValidateCell(const QString& value);
    virtual void RemoveRowsEx(int rowIndex, int rCount);
    virtual void RemoveRows(int rowIndex, int rCount);
    // Removes sorted, distinct displayed rows as RemoveRows removes a block, in one pass.
    void RemoveRowSet(const std::vector<int>& rows);
    virtual void InsertRows(int rowIndex, int rCount, bool updateCellControls = true);
    virtual void RemoveCols(int colIndex, int cCount);
    virtual void InsertCols(int colIndex, int cCount);
    virtual void ClearRect(int col1, int row1, int col2, int row2);
    virtual void QSort();
    virtual void QSortIndexed();
    virtual void QSortGroup();
    virtual void QSortGroupIndexed();
    virtual void QUnSort();
    virtual void TrimRect(int col1, int row1, int col2, int row2);
    virtual void CellSelectorClick() {}
    virtual void EditFormulaMode(bool isFormula) { (void)isFormula; }
    virtual void CalcFooter(int footerCol);

    // ---- life cycle (construction, window, loading, copying) -----------------------------------
    bool FLoaded = false;
    int UpdateCount() const { return FUpdateCount; }
    // The window timer of the grid (id 111, 500 ms from window creation), 0 before.
    std::uintptr_t GridTimerID() const { return FGridTimerID; }

    // ---- update lock, control messages, timer, paint and size messages (grid/editing) ----------
    // BeginUpdate: only while the grid is visible, one level more and (with a window) redrawing
    // off. EndUpdate: one level less while above 0, shown or not; the end that reaches 0 (not
    // while destroying) clears the selection-changed mark, turns redrawing on, invalidates the
    // client area and the border and re-lays out a shown search footer. An end without a block
    // does that only when a ResetUpdate inside a block left redrawing off.
    // StartUpdate / ResetUpdate: one level more / none at all, without any message or repaint.
    void BeginUpdate();
    void EndUpdate();
    void StartUpdate();
    void ResetUpdate();
    bool LockUpdate() const { return FUpdateCount > 0; }
    void SetLockUpdate(bool value);
    // Ends the sizing and hover states of the fixed cells; a hovered fixed cell is repainted.
    void ResetFixedCellHighlight();
    // The incremental search text and the grid timer's ticks since its last character; the
    // fourth tick forgets the text.
    QString SearchInc;
    int SearchTics = 0;
    // Stored only: the window's retained surface already composes each paint off screen.
    bool DoubleBuffered = false;
    int TimerTicks() const { return FTimerTicks; }
    bool GridBlink() const { return FGridBlink; }
    int PaintCount() const { return FPaintCount; }
    // Fired after a resize stretched the stretch column.
    TGridNotifyEvent OnGridResize;
    // The parts of the search footer's panel that the accelerators, the update lock and the size
    // step reach; nullptr while there is no such part.
    enum TSearchPanelPart : std::uint8_t {
        spPanel,
        spEdit,
        spForwardButton,
        spBackwardButton,
        spHighlightButton
    };
    virtual ui::TControl* SearchPanelPart(TSearchPanelPart part) const;
    virtual void SearchForwardClick();
    virtual void SearchBackwardClick();
    virtual void SearchHighLightClick();
    // Flat scroll bars do not exist here (ssFlat and ssEncarta show standard bars): nothing.
    void UpdateFlatVertScroll();
    void UpdateFlatHorzScroll();
    void ShowFlatScrollBar(int bar, bool show);

    // ---- window procedure, wheel, zoom, panning; scroll-time updates and cell controls ---------
    // (grid/editing/window_proc.cpp, grid/editing/scroll_updates.cpp)
    // The grid's own part of its window procedure: the editors' notifications, the wheel,
    // zooming and wheel-button panning, then the framework's handling.
    void GridWindowMessage(ui::TMessage& m);
    // With proportional bars (not thin ones, not designing): both thumbs sized again.
    void FollowScrollProportions();
    // Registers the grid's window with the shared theme notifier, or unregisters it.
    void FollowThemeNotifier(bool on);
    // Grows every shown column width and row height by x pixels while the sum of all zoom steps
    // stays within -20 .. 20; a width or height that would reach 0 or less keeps its size.
    virtual void Zoom(int x);
    // Asked after a wheel notch moved the grid by delta rows; sets handled.
    virtual void MouseWheelHandled(int delta, bool& handled);
    // Wheel-button panning: active, and the client point where it started.
    bool Panning() const { return wheelpan; }
    ui::TPoint PanOrigin() const { return wheelpanpos; }
    // Ends panning: capture, timer, cursor and hints as they were before it.
    void EndPanning();
    // The pan cursors: neutral, then down, left, right, up, up-right, up-left, down-right,
    // down-left.
    static constexpr ui::TCursor crPanNeutral = 8000;
    static constexpr std::uintptr_t kPanTimerID = 999;
    // The combo editors' choice: (sender, real column, row, item index or -1, text).
    std::function<void(ui::TComponent* sender, int col, int row, int index, QString& value)> OnComboChange;
    std::function<void(ui::TComponent* sender, int col, int row, int index, QString& value,
                       std::uintptr_t object)>
        OnComboObjectChange;
    // The search bar's six events, hooked to these when the grid is made.
    virtual void SearchEditChange();
    virtual void SearchCloseClick();
    virtual void SearchMatchCaseClick();
    void HookSearchPanel();
    // Keeps the current row above the shown search bar, scrolling down as far as needed.
    void KeepCurrentRowAboveSearchPanel();
    std::function<void(ui::TComponent* sender, const ui::TGridRect& cellRect)> OnClipboardPasteDone;
    // Small hooks: each fires its event when one is assigned.
    virtual void ClickSort(int col);
    virtual void PrintGetPageNum(int pageNum, int pageColNum, QString& text);
    virtual void StartBlockFocus();
    virtual void EndBlockFocus();
    // result := s, then OnEllipsClick (real column) may change it.
    virtual void EllipsClick(const QString& s, QString& result);
    // ShowModifiedChanged repaints column 0, BandsChanged the whole grid; ClearEditingOption
    // takes goEditing away; SpareIntHook answers 0.
    virtual void ShowModifiedChanged();
    virtual void BandsChanged();
    virtual void ClearEditingOption();
    virtual int SpareIntHook();
    std::function<void(ui::TComponent* sender, int col)> OnClickSort;
    TGridNotifyEvent OnStartBlockFocus, OnEndBlockFocus;
    std::function<void(ui::TComponent* sender, int col, int row, QString& value)> OnEllipsClick;
    // The unit editor's unit change (the grid hooks it when it makes the editor): fires
    // OnUnitChanged with the column, the new unit and the row.
    virtual void UnitEditUnitChanged(ui::TControl* sender, const QString& newUnit);
    std::function<void(ui::TComponent* sender, int col, const QString& unit, int row)> OnUnitChanged;

protected:
    bool DoMouseWheelDown(ui::TShiftState shift, ui::TPoint mousePos) override;
    bool DoMouseWheelUp(ui::TShiftState shift, ui::TPoint mousePos) override;
    bool WheelNotch(bool down, ui::TShiftState shift, ui::TPoint mousePos);
    // The wheel notch of a wheel message (step of GridWindowMessage).
    void WheelMessage(ui::TMessage& m);
    // WM_COMMAND from a child: its notification reaches it, then the grid's answer for its
    // editors; true when handled.
    bool EditorCommand(ui::TMessage& m);
    static QString ComboItemText(ui::TWinControl& combo, int index);
    // OnComboChange and OnComboObjectChange for the combo's selected item, or its text.
    void FireComboChange(ui::TWinControl& combo);
    bool FilterDropDownShown() const;
    void StartPanning(ui::TPoint origin);
    void PanStep();
    void LoadPanBitmap();
    void InvalidatePanMarker();
    bool wheelpan = false;
    ui::TPoint wheelpanpos{0, 0};
    std::uintptr_t wheeltimer = 0;
    ui::TCursor prevcurs = ui::crDefault;
    ui::TCursor FICursor = crPanNeutral;
    bool FPanHints = false;
    int FOldLeftCol = 0, FOldTopRow = 0;
    bool FSyncingPartner = false;

protected:
    void WMTimer(ui::TMessage& m) override;
    void WMPaint(ui::TMessage& m) override;
    void WMEraseBkgnd(ui::TMessage& m) override;
    void WMSize(ui::TMessage& m) override;
    void CMDialogChar(ui::TMessage& m) override;
    void CMEnabledChanged(ui::TMessage& m) override;
    void CMColorChanged(ui::TMessage& m) override;
    // CM_CURSORCHANGED, which has no handler of its own in the framework.
    void Dispatch(ui::TMessage& m) override;
    void CMCursorChanged(ui::TMessage& m);
    // Focus, cursor and style (grid/editing/focus_style.cpp). FocusStyleMessage answers
    // WM_SETCURSOR and CM_STYLECHANGED; true when m was one of them.
    void WMSetFocus(ui::TMessage& m) override;
    void WMKillFocus(ui::TMessage& m) override;
    void DoEnter() override;
    void DoExit() override;
    bool FocusStyleMessage(ui::TMessage& m);
    int FTimerTicks = 0;
    bool FGridBlink = false;
    int FPaintCount = 0;
    bool FInWMSize = false;
    bool FDisableSize = false;
    // The grid width the reference column widths (OrigColSizes) belong to; 0: none.
    int FOldSize = 0;
    // The hover code sets it just before it changes the cursor itself.
    bool Invokedchange = false;
    TMouseSelectMode FMouseSelectMode = msNormal;
    bool FSizeFixed = false, FSizeFixedR = false, FNoMouseLeave = false;
    int FHoverFixedX = -1, FHoverFixedY = -1;

public:
    // The wheel message and the lines per notch (InitMouseWheel).
    std::uint32_t WheelMsg() const { return wheelmsg; }
    int WheelScrollLines() const { return wheelscrl; }
    bool IsWinXP() const { return FIsWinXP; }
    bool IsWin7() const { return FIsWin7; }
    bool IsWinVista() const { return FIsWinVista; }
    bool IsComCtl6() const { return FIsComCtl6; }
    int MaxRowCount() const { return FMaxRowCount; }
    int MaxColCount() const { return FMaxColCount; }
    int FixedRowsMin() const { return FFixedRowsMin; }
    // The fixed rows the framework dropped because rows hid (or went while others were hidden), which
    // the grid fixes again as soon as it shows rows below them; 0 when none are held back.
    int FixedRowsHeldBack() const { return FFixedRowsSqueezed; }
    // The caption rows, those held back included: no drop lands in them.
    int CaptionRows() const { return std::max(FixedRows(), FFixedRowsSqueezed); }
    int FixedColsMin() const { return FFixedColsMin; }
    bool IsDesigning() const { return ComponentState() & ui::csDesigning; }

    void UpdateScrollBarState(bool force);
    ui::TInplaceEdit* CreateEditor() override;
    QString GetEditMask(int col, int row) override;
    static ui::TForm* FindParentForm(ui::TControl* control);

    // ---- dimensions (counts, fixed lines, sizes) -----------------------------------------------
    int GetRowCount() const { return TBaseGrid::RowCount(); }
    void SetRowCount(int value);
    int GetColCount() const { return TBaseGrid::ColCount(); }
    void SetColCount(int value);
    void SetCol(int value);
    void SetRow(int value);
    void SetTopRow(int value);
    int FixedRows() const;
    void SetFixedRows(int value);
    int FixedCols() const;
    void SetFixedCols(int value);
    void SetDefaultRowHeight(int value);
    int FixedRowHeight() const { return FFixedRowHeight; }
    void SetFixedRowHeight(int value);
    int FixedColWidth() const { return ColWidths(0); }
    void SetFixedColWidth(int value);
    int FixedFooters() const { return FFixedFooters; }
    void SetFixedFooters(int value);
    int FixedRightCols() const { return FFixedRightCols; }
    void SetFixedRightCols(int value);
    ui::TAlignment DefaultAlignment() const { return FDefaultAlignment; }
    void SetDefaultAlignment(ui::TAlignment value);
    bool WordWrap() const { return FWordWrapEx; }
    void SetWordWrap(bool value);
    bool FixedRowAlways() const { return FFixedRowAlways; }
    void SetFixedRowAlways(bool value) { FFixedRowAlways = value; }
    bool FixedColAlways() const { return FFixedColAlways; }
    void SetFixedColAlways(bool value) { FFixedColAlways = value; }
    // The real columns: the shown ones and the hidden ones (none until columns can be hidden).
    int AllColCount() const { return ColCount() + FNumHidden; }
    int NumHiddenColumns() const { return FNumHidden; }
    bool ColumnVisible(int realCol) const;
    // One entry per real column: whether it is shown, and the width it had when it was hidden.
    const std::vector<bool>& VisibleColumns() const { return FVisibleCol; }
    const std::vector<int>& AllColWidths() const { return FAllColWidths; }
    int AllColWidth(int realCol) const;
    int TotalColCount() const override { return ColCount() + FNumHidden; }
    // The smallest rectangle of displayed cells holding every non-empty cell; (0, 0, 0, 0) for an
    // empty grid. A descendant may answer its own.
    virtual ui::TRect GetUsedCells();
    ui::TRect UsedCells() { return GetUsedCells(); }
    int SaveStartCol() const;
    int SaveEndCol() const;
    int SaveColCount() const;
    int SaveStartRow() const;
    int SaveEndRow() const;
    int SaveRowCount() const;
    void ScreenToCell(ui::TPoint screen, int& col, int& row) const;
    bool IsOnSizingBorder(int x, int y) const;
    // The framework's scaling, then the fixed and active-cell fonts (not at design time).
    void ChangeScale(int m, int d) override;

    // ---- layout reactions ----------------------------------------------------------------------
    void StretchColumns();
    void StretchRightColumn();
    // Raises Exception "Stretch column index out of range" for an index of ColCount or more,
    // and for one below -1; the widths are unchanged then.
    void ApplyColumnStretch(int index, int width);
    void ScrollInView(int col, int row, TScrollPosition position = spMiddle);
    void RegisterSelListener(IZOzeVuzuroVizeSelect* listener) { FISelect = listener; }
    void UnRegisterSelListener(IZOzeVuzuroVizeSelect*) { FISelect = nullptr; }
    IZOzeVuzuroVizeSelect* SelListener() const { return FISelect; }
    void RegisterNotifier(TGridChangeNotifier* notifier);
    void UnRegisterNotifier(TGridChangeNotifier* notifier);
    int NotifierCount() const { return static_cast<int>(FNotifierList.size()); }
    // The drag-scroll timer while drag scrolling runs, owned by the grid; nullptr otherwise.
    ui::TTimer* DragScrollTimer() const { return FDragTmr; }
    TDragScrollDirection DragScrollDirection() const { return FDragScrollDirection; }
    // Sizing state the mouse handling sets: a user sizing just ended on this column or row,
    // which had this size when it started.
    void SetUserColSizing(int col, int startWidth);
    void SetUserRowSizing(int row, int startHeight);
    void DragOver(ui::TControl* source, int x, int y, ui::TDragState state, bool& accept) override;

    // ---- in-place editing: gate, open and close, editor kinds, validation ------------------------
    // (grid/editing: edit_life_cycle.cpp, validation.cpp, cell_checker.cpp). Columns are displayed
    // columns unless a name or comment says real.
    // Closes whatever editor is open and writes its value back; nothing while none is open.
    void HideInplaceEdit();
    // Opens the editor of the current cell (nothing on a control cell).
    void ShowInplaceEdit();
    // The gate the framework asks before each editor update: decides the editor kind of the cell.
    bool CanEditShow() override;
    // A non-text editor left with a key: closes it, then the key moves the cursor on the grid.
    void DoneInplaceEdit(std::uint16_t key, ui::TShiftState shift);
    void ShowCellEdit();
    void HideCellEdit();
    // Places, fills, shows and focuses the control of EditControl over the cell.
    void ShowEditorControl(int col, int row);
    // An open editor control (or custom editor in the cell) is put on its cell's rectangle again,
    // after the columns or rows around it changed size.
    void PlaceEditorControl();
    // Writes the open control's value back and hides it.
    void HideEditorControl(int col, int row);
    // End of an edit: OnEditingDone now, OnEditCellDone (real column) through the posted
    // "GridEditDone".
    void NotifyEditDone(int col, int row);
    // The one write path of the non-text editors (real column).
    virtual void SetEditedCellText(int col, int row, const QString& value);
    // Before a text the user typed is written into (col, row) (a real column): where the cell stands
    // in for its merged block's hidden base row, the block is cut there (CutBlockAtStandIn) inside a
    // step of the undo store opened here, so that the cut and the text are undone as one. Answers the
    // step, which the caller holds until the text is written and recorded (null: none opened).
    TOpenStep CutForTypedText(int col, int row);
    // Puts FCellCache back into the current cell (the editors' Esc).
    virtual void RestoreEditCell();
    // Every editor claims Tab exactly when this holds.
    bool EditorWantsTab();
    // Lets OnGetEditorProp and OnGetEditorPropInt prepare the opening editor (real column).
    virtual void GetEditorProp(int col, int row, ui::TComponent* editLink);
    bool CanEditBaseCell(int col, int row);
    void Select() { SelectCell(Col(), Row()); }
    // "GridEditShow" and "GridEditDone" sent or posted to the grid; true when m was one of them.
    bool EditingMessage(ui::TMessage& m);
    // Forgets an editor control or checker that is being freed.
    void EditingNotification(ui::TComponent* component);
    // The item list of the combo editors (the combo kinds fill their control from it).
    void ClearComboString();
    void AddComboString(const QString& s);
    void AddComboStringObject(const QString& s, std::uintptr_t object);
    bool RemoveComboString(const QString& s);
    bool SetComboSelectionString(const QString& s);
    void SetComboSelection(int index);
    int GetComboCount() const { return static_cast<int>(FComboItems.size()); }
    const QStringList& ComboItems() const { return FComboItems; }
    std::uintptr_t ComboObject(int index) const;
    int GetComboIndex(int col, int row);
    // Writes item index into the cell; an index outside the list changes nothing.
    void SetComboIndex(int col, int row, int index);
    // The control of each control kind, made through the editor adapter table on first use.
    ui::TWinControl* EditorControl(TEditorType kind) const;
    // The pre-edit snapshot and validation of an edited value (StoreOldCell and ValidateCell are
    // among the virtual operations above).
    virtual bool ValidateCellWide(const QString& value);
    void Click() override;
    ZOzeVuzuroVizeCheck* CellChecker() const { return FCellChecker; }
    void SetCellChecker(ZOzeVuzuroVizeCheck* value);
    bool EditActive() const { return FEditActive; }
    const QString& CellCache() const { return FCellCache; }
    bool GridModified() const { return FGridModified; }
    void SetGridModified(bool value) { FGridModified = value; }
    // Editing state the editors read and write.
    bool EditMode = false;
    ui::TWinControl* EditCtrl = nullptr;
    bool FEntered = false;
    bool FSpecialEditor = false;
    bool FEditActive = false;
    bool FValidating = false;
    bool FShowEditProcess = false;
    char16_t FStartEditChar = 0;
    bool FBlockKill = false;
    bool FBlockFocus = false;
    bool FLastValidation = true;
    int FComboIdx = -1;
    bool FForceComboSel = false;
    bool FSpinUpClick = false;
    bool FSpinDnClick = false;
    bool FModified = false;
    bool FGridModified = false;
    bool AlwaysValidate = false;
    int FOldCol = 0, FOldRow = 0;
    QString FOldCellText;
    QString FOldCellTextWide;
    bool FOldModifiedValue = false;
    QString FNewCellText;
    // ---- the editor controls of the spin, date, check box, button and drop-down kinds
    // (grid/editing: editor_controls.cpp, drop_down_editors.cpp, editor_preparation.cpp) ---------
    // Made on first use, owned and parented by the grid, hidden.
    TGridSpin* SpinEdit();
    TGridDatePicker* DateTimePicker();
    TGridDateTimePicker* DateAndTimePicker();
    TGridTrackbarDropDown* TrackbarDropDown();
    TGridMemoDropDown* MemoDropDown();
    TGridCalculatorDropDown* CalculatorDropDown();
    TGridTimepickerDropDown* TimePickerDropDown();
    TGridDetailPickerDropDown* DetailPickerDropDown();
    TGridColorDropDown* ColorPickerDropDown();
    TGridImageDropDown* ImagePickerDropDown();
    TGridControlDropDown* ControlDropDown();
    // (grid_picker_editors.cpp)
    TGridGridDropDown* GridDropDown();
    TGridZvGridDropDown* ZvGridDropDown();
    // Made with the grid (nullptr while designing).
    TGridCheckBox* EditCheck() const { return FEditCheck; }
    TGridButton* GridButton() const { return FGridButton; }
    // The grid's own key-down step, for a key an editor control hands back.
    void EditorPassKey(std::uint16_t& key, ui::TShiftState shift) { KeyDown(key, shift); }
    // The grid's answer whether the current cell may be modified, for the editors' change step.
    bool EditorCanModify() { return CanEditModify(); }
    // A refused value keeps the current cell: the key that was refused does not move the cursor.
    bool FNoAutoAdvance = false;
    // The date-and-time editor's value when it opened.
    double FOriginalDateTime = 0;
    // (sender, displayed column, row, value, up)
    std::function<void(ui::TComponent* sender, int col, int row, int value, bool up)> OnSpinClick;
    std::function<void(ui::TComponent*sender, int col, int row, double value, bool up)> OnFloatSpinClick,
        OnDateSpinClick, OnTimeSpinClick;
    // (sender, row, displayed column)
    std::function<void(ui::TComponent*sender, int row, int col)> OnDatePickerCloseUp, OnDatePickerDropDown;
    // (sender, displayed column, row, button index)
    std::function<void(ui::TComponent*sender, int col, int row, int buttonIndex)> OnDropDownHeaderButtonClick,
        OnDropDownFooterButtonClick;
    // (sender, displayed column, row, colour / image index) when the picker's selection changes
    // (sender, displayed column, row, the picked colour, its text)
    std::function<void(ui::TComponent* sender, int col, int row, ui::TColor colour, const QString& text)>
        OnColorSelect;
    std::function<void(ui::TComponent* sender, int col, int row, int index)> OnImageSelect;
    // (sender, displayed column, row, colour, text) / (sender, displayed column, row, index) before
    // the picker's value is written
    std::function<void(ui::TComponent* sender, int col, int row, ui::TColor& colour, QString& text)>
        OnColorSelected;
    std::function<void(ui::TComponent* sender, int col, int row, int& index)> OnImageSelected;
    // (sender, text, date) reads a cell's text as the date editor's start value
    std::function<void(ui::TComponent* sender, const QString& text, double& date)> OnCustomStrToDate;
    // The handlers hooked on the controls.
    void DatePickerChange(ui::TControl* sender);
    void DatePickerCloseUp(ui::TControl* sender);
    void DatePickerDropDown(ui::TControl* sender);
    void DateTimePickerTimeChange(ui::TControl* sender);
    void MemoDropDownChange(ui::TControl* sender);
    void DropDownHeaderButtonClick(ui::TControl* sender, int buttonIndex);
    void DropDownFooterButtonClick(ui::TControl* sender, int buttonIndex);
    // (grid_life_cycle.cpp calls these two)
    void CreateStandingEditors();
    void FreeEditorControls();
    // Clears the reference to an editor control that is being freed (edit_life_cycle.cpp calls it).
    void ForgetEditorControl(ui::TComponent* component);
    TGridSpin* FEditSpin = nullptr;
    TGridDatePicker* FEditDate = nullptr;
    TGridDateTimePicker* FEditDateTime = nullptr;
    TGridTrackbarDropDown* FEditTrackBar = nullptr;
    TGridMemoDropDown* FEditMemo = nullptr;
    TGridCalculatorDropDown* FEditCalculator = nullptr;
    TGridTimepickerDropDown* FEditTimePicker = nullptr;
    TGridDetailPickerDropDown* FEditDetailPicker = nullptr;
    TGridColorDropDown* FEditColorPicker = nullptr;
    TGridImageDropDown* FEditImagePicker = nullptr;
    TGridControlDropDown* FEditControlPicker = nullptr;
    TGridGridDropDown* FEditGridPicker = nullptr;
    TGridZvGridDropDown* FEditZvGridPicker = nullptr;
    TGridCheckBox* FEditCheck = nullptr;
    TGridButton* FGridButton = nullptr;
    // (sender, column, row, the editor link or nullptr)
    std::function<void(ui::TComponent* sender, int col, int row, ui::TComponent* editLink)> OnGetEditorProp;
    std::function<void(ui::TComponent* sender, int col, int row, ui::TComponent* editLink)>
        OnGetEditorPropInt;
    TGridNotifyEvent OnEditingDone;
    std::function<void(ui::TComponent* sender, int col, int row)> OnEditCellDone;
    // (sender, real column, row, value, valid)
    std::function<void(ui::TComponent* sender, int col, int row, QString& value, bool& valid)> OnCellValidate;
    std::function<void(ui::TComponent* sender, int col, int row, QString& value, bool& valid)>
        OnCellValidateWide;
    // ---- the combo, edit-button and unit editors and the custom editor link (grid/editing:
    // combo_editors.cpp, edit_link.cpp) -------------------------------------------------------------
    // The three free-text editors, made with the grid (nullptr once freed).
    TGridCombo* EditCombo() const { return FEditCombo; }
    TGridEditBtn* EditBtn() const { return FEditBtn; }
    TGridUnitEditBtn* UnitEditBtn() const { return FUnitEditBtn; }
    // The application's own cell editor of the edCustom kind (not owned; forgotten when freed).
    TEditLink* EditLink() const { return FEditLink; }
    void SetEditLink(TEditLink* link);

protected:
    void CreateComboEditors();
    // The edCustom kind's opening and closing, from ShowEditorControl and HideEditorControl.
    void ShowEditLink(int col, int row, const ui::TRect& cell, ui::TColor color, const ui::TFont& font);
    void HideEditLink(int col, int row);
    void EditLinkNotification(ui::TComponent* component);
    TGridCombo* FEditCombo = nullptr;
    TGridEditBtn* FEditBtn = nullptr;
    TGridUnitEditBtn* FUnitEditBtn = nullptr;
    TEditLink* FEditLink = nullptr;
    friend class TEditLink;

public:
    // ---- editor navigation and auto-advance (grid/editing/navigation.cpp) ------------------------
    // Displayed columns. Both moves search in loops and never make a fixed cell current.
    int FirstDataCol();
    // FixedRightCols, counting only those of the last real columns that are shown.
    int VisibleFixedRightCols();
    // The last row the cursor may reach: above the fixed footers and a visible floating footer.
    int LastDataRow();
    // With goEditing an editable cell, otherwise any cell that is not fixed; OnSelectCell decides last.
    bool IsSelectableCell(int col, int row);
    // The lowest / highest selectable column of the row, -1 when none.
    int FirstSelectableCol(int row);
    int LastSelectableCol(int row);
    // The last selectable cell from (col, row) on in AdvanceDirection order, (-1, -1) when none.
    ui::TPoint NextEditableCell(int col, int row);
    virtual void GotoFirstRow();
    virtual bool CanAdvanceToNextRow() { return true; }
    bool IsAtLastDataRow();
    // A row appended below the data rows (above a visible floating footer, which keeps its texts).
    void AutoAddRow();
    // A left click at the cell through the grid's own click logic, without the user's mouse events;
    // the cell is brought into view first.
    void SimulateCellClick(int col, int row);
    void NotifySelectionMoved();
    // Tab from an editor; false when the focus was handed to the form's next control.
    virtual bool NavigateFromEditor(bool backward);
    // Tab out of an editor control with goTabs: the edit ends, the grid takes the focus and the
    // cursor moves on (backwards with Shift).
    void TabOutOfEditor(bool backward);
    // Enter and the automatic advance.
    virtual void AdvanceAfterEdit(int col, int row, bool showEditor, bool repeat, bool forward, bool autoEdit,
                                  bool force);
    int FAECol = -1, FAERow = -1;
    int FLastTabCol = -1, FLastTabRow = -1;
    ui::TGridRect FMoveSelection{-1, -1, -1, -1};
    // (sender, the appended row) / (sender, the appended column)
    std::function<void(ui::TComponent* sender, int row)> OnAutoAddRow;
    std::function<void(ui::TComponent* sender, int col)> OnAutoInsertCol;
    // (sender, start row, start column, target row, target column, allow)
    std::function<void(ui::TComponent* sender, int oldRow, int oldCol, int& newRow, int& newCol, bool& allow)>
        OnAutoAdvance;

    // ---- keyboard: key press and release, search-as-you-type, key-down (grid/editing:
    // key_press.cpp, key_down.cpp) ---------------------------------------------------------------
    // Moves from one HTML form control of a cell to the next after id ("" = the first).
    void FocusCellControl(int col, int row, const QString& id);
    // Hooks of the keys: a check box toggled by Space, Ctrl+A about to select r, F2 started an edit.
    virtual void CheckBoxClick(int col, int row, bool state);
    virtual void KeySelectAll(ui::TGridRect& r) { (void)r; }
    // Hooks of the default text editor's keys, for descendants: each WM_KEYDOWN it receives, and
    // each key its key-down step hands on to the grid.
    virtual void EditorWMKeyDown(ui::TMessage& m) { (void)m; }
    virtual void EditorKeyDown(std::uint16_t& key, ui::TShiftState shift) { (void)key, (void)shift; }
    virtual void EditStartedByF2() {}
    // The current cell before the last key-down step.
    ui::TGridCoord FLastKeyCell{};
    // The clipboard's events, for the grid's shortcuts and the text editor's copy, cut and paste:
    // asked first (clearing allow refuses), told the selection after.
    using TClipboardAllowEvent = std::function<void(ui::TComponent* sender, bool& allow)>;
    using TClipboardDoneEvent = std::function<void(ui::TComponent* sender, const ui::TGridRect& rect)>;
    TClipboardAllowEvent OnClipboardCut, OnClipboardPaste, OnClipboardCopy;
    TClipboardDoneEvent OnClipboardCutDone, OnClipboardCopyDone;
    // (sender, real row, allow) / (sender, row)
    std::function<void(ui::TComponent* sender, int row, bool& canDelete)> OnCanDeleteRow;
    std::function<void(ui::TComponent* sender, int row)> OnAutoInsertRow;
    // (sender, real column, row[, radio index] / state)
    std::function<void(ui::TComponent* sender, int col, int row, int index)> OnRadioClick;
    std::function<void(ui::TComponent* sender, int col, int row)> OnRadioButtonClick;
    std::function<void(ui::TComponent* sender, int col, int row, bool state)> OnCheckBoxClick;

    // ---- HTML form controls worked in place, search footer actions (grid/editing:
    // html_controls.cpp, search_actions.cpp) ------------------------------------------------------
    // Lays the edit (EDIT, PASSWORD, MASK) or the combo (COMBO) over the control ctrlID of a cell
    // and focuses it; col is the real column the value is written to, acol the displayed column the
    // events get, controlRect the control's rectangle from the renderer. Other types: nothing.
    void ShowCellControl(const QString& cellText, const QString& ctrlType, int row, int col, int acol,
                         const ui::TRect& controlRect, const QString& ctrlVal, const QString& ctrlID);
    // Writes the open control's value into its CONTROL tag, hides the control and fires
    // OnControlEditDone; nothing while no control is open.
    void ReadCellControl();
    void ControlComboSelect();
    // After Enter (tab false) or Tab left a control: the grid, the next cell (AdvanceAuto) or the
    // cell's next control.
    void LeaveCellControl(bool tab);
    class TControlEdit* CellControlEdit() const {
        return FEditControl;
    }
    class TControlCombo* CellControlCombo() const {
        return FComboControl;
    }
    // The control being edited (FCtrlXY holds its real column and row).
    QString FCtrlID, FCtrlType;
    // (sender, row, displayed column, id, type, value, the items to fill, editable, rows dropped)
    std::function<void(ui::TComponent* sender, int row, int col, const QString& ctrlID,
                       const QString& ctrlType, const QString& ctrlVal, QStringList& values, bool& edit,
                       int& dropCount)>
        OnControlComboList;
    // (sender, row, real column, item index, id, the item's text)
    std::function<void(ui::TComponent* sender, int row, int col, int index, const QString& ctrlID,
                       const QString& value)>
        OnControlComboSelect;
    // (sender, row, real column, id, type, the value written)
    std::function<void(ui::TComponent* sender, int row, int col, const QString& ctrlID,
                       const QString& ctrlType, const QString& value)>
        OnControlEditDone;
    // The next row after SearchCell satisfying every condition of the last FindMulti; -1 when none
    // (SearchCell unchanged).
    int FindMultiNext();
    // (sender, the search text, clear to leave the text unsearched)
    std::function<void(ui::TComponent* sender, const QString& value, bool& defaultSearch)> OnSearchEditChange;
    // Fired before the search footer is hidden by its close button.
    TGridNotifyEvent OnSearchFooterClose;

private:
    void CreateCellControls();
    void FreeCellControls();
    TFindParams SearchFooterParams(bool typing);
    void RefreshSearchHighlight();
    void SignalSearchEdit(bool found);
    void SearchButtonClick(bool backward);
    class TControlEdit* FEditControl = nullptr;
    class TControlCombo* FComboControl = nullptr;

protected:
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void KeyUp(std::uint16_t& key, ui::TShiftState shift) override;
    void WMKeyDown(ui::TMessage& m) override;
    void WMKeyUp(ui::TMessage& m) override;
    void WMChar(ui::TMessage& m) override;

private:
    // Fires OnKeyDown for a key the grid handles itself.
    void KeyDownEvent(std::uint16_t key, ui::TShiftState shift);
    bool HomeEndKey(std::uint16_t key, ui::TShiftState shift);
    void InsertRowByKey();
    void DeleteRowByKey();
    void SelectAllByKey();
    void ClipboardShortcut(std::uint16_t key, ui::TShiftState shift);
    bool IsHTMLControlCell(int col, int row);
    // A key that edits (typing, Backspace, Delete, Enter, Esc, Tab) reaching the grid while its
    // text editor's cell is scrolled out of view: the cell comes back into view with its editor,
    // which takes the key. Answers whether it did.
    bool ResumeEditOutOfView(std::uint16_t key);
    ui::TGridRect FKeyStartSelection{};

public:
    // ---- the default text editor, focus, cursor and style (grid/editing: inplace_edit.cpp,
    // focus_style.cpp) ------------------------------------------------------------------------------
    friend class TZvInplaceEdit;
    // The text kinds' editor (nullptr until the first edit).
    TZvInplaceEdit* NormalEdit() const;
    // The grid's word wrap reaches its text editor, when one is made.
    void PassWordWrapToEditor(bool value);
    // The characters edValidChars takes; when empty, the characters of ValidCharSet (0..255).
    QString ValidChars;
    std::bitset<256> ValidCharSet;
    // (sender = grid, displayed column, row, the editor's text) on every change of the editor text.
    std::function<void(ui::TComponent* sender, int col, int row, const QString& value)> OnEditChange;
    // (sender = grid, row, displayed column) after a double click in the editor.
    std::function<void(ui::TComponent* sender, int row, int col)> OnDblClickCell;
    // A custom pop-up editor moved the focus: the next focus gain is ignored.
    bool InvokedFocusChange = false;
    // A cell marked while Ctrl was held.
    bool FCtrlDown = false;
    ui::TPoint FCtrlXY;
    bool FCellSelectorMode = false;
    // A fixed column resp. fixed row border is being sized.
    bool FSizingFixed = false, FSizingFixedR = false;
    // ---- pointer state ------------------------------------------------------------------------
    // The left press leaves it; the release, the move step, the drag start and the mouse-down and
    // mouse-up overrides read it. Every press resets or overwrites it.
    bool FDoOnClick = false, FMouseDownMove = false, FMouseKeepDown = false;
    // The selection when the press started.
    ui::TGridRect FOrigSelection{-1, -1, -1, -1};
    // The press point (client pixels), and the same minus the clicked cell's right and bottom edge.
    int Clickposx = 0, Clickposy = 0, Clickposdx = 0, Clickposdy = 0;
    // The column (press in a fixed row) or row (press in a fixed column) a move would drag; -1 none.
    int Movecell = -1;
    // The press point minus the clicked cell's left and top.
    int MoveOfsX = 0, MoveOfsY = 0;
    // The cell (column, row) whose button, expand button or fixed cell is held down; (-1, -1) none.
    ui::TPoint FPushedCellButton{-1, -1};
    // The fixed cell drawn sunken while held.
    ui::TRect FPushedFixedCell{0, 0, 0, 0};
    bool FFixedCellPushed = false;
    // The identifier of the HTML control held down (FCtrlDown, FCtrlXY above).
    QString FCtrlDownId;
    // A press inside an already selected cell that may start an OLE drag.
    bool FSelectionClick = false;
    // A press on a selected row or column that may be deselected on release; a press that started
    // a fresh disjunct selection.
    bool FDeselectState = false, FMouseDown = false;
    // The first row or column of a header-drag selection; -1 none.
    int FMouseSelectStart = -1;
    // A fill drag of the selection has started (its start selection is FDropSelection).
    bool FMouseResize = false;
    // The fixed column and row being sized and the sizing line's last position.
    int FSizingFixedCol = -1, FSizeFixedX = 0, FSizingFixedRow = -1, FSizeFixedY = 0;
    // LeftCol at the press (TopRow at the press is FOldTopRow).
    int FOldKeepLeftCol = 0;
    // The press was made with MouseActions.CaretPositioning on.
    bool LButFlg = false;
    // An HTML form control of a cell is being edited in place.
    bool FCtrlEditing = false;
    // Touch scrolling: a press started it at tick FTimeStart and point ptdown, with TopRow and
    // LeftCol FTopDown and FLeftRight.
    bool FScrollStart = false;
    std::uint32_t FTimeStart = 0;
    ui::TPoint ptdown{-1, -1};
    int FTopDown = 0, FLeftRight = 0;
    // A flick after a touch release: steps left, direction (-1 or 1), vertical or horizontal.
    int FScrollSteps = 0, FScrollDelta = 1;
    bool FScrollVert = true, FScrollEnd = false;
    ui::TTimer* FScrollTimer = nullptr;
    // A border double-click (auto-size) happened; the release clears it.
    bool FDblClk = false;
    // A column move is under way (the framework's move started from the press).
    bool ColMoveFlg = false;
    // The fixed cell shown in a fixed-cell editor; -1 none.
    int FFixedColEdit = -1, FFixedRowEdit = -1;
    // The fixed drop-down menu button is held.
    bool FDropDownDown = false;
    // The column whose filter-edit pop-up button was pressed; -1 none.
    int FFltrPopPressCol = -1;
    // The row that shows the filter buttons.
    int FFilterRow = 0;
    // The colours come from the kernel's active visual style.
    bool FUseVCLStyles = false;
    // The cursor WM_SETCURSOR shows for the pointer at client (x, y); crDefault: the framework's.
    ui::TCursor SetCursorFor(int x, int y);
    // ---- the left button press (grid/editing/mouse_press.cpp) -------------------------------------
    // Asked before a press acts on a cell (sender, row, displayed column, allow); refusing leaves
    // the grid as it was.
    std::function<void(ui::TComponent* sender, int row, int col, bool& allow)> OnCanClickCell;
    // An anchor pressed (sender, row, displayed column, anchor, auto handle); clearing autoHandle
    // keeps the grid from following it.
    std::function<void(ui::TComponent* sender, int row, int col, const QString& anchor, bool& autoHandle)>
        OnAnchorClick;
    // An HTML form control worked by a press (sender, row, displayed column, id, type, value).
    std::function<void(ui::TComponent* sender, int row, int col, const QString& id, const QString& type,
                       const QString& value)>
        OnControlClick;
    // A node glyph pressed (sender, displayed row, real row[, allow]).
    std::function<void(ui::TComponent*sender, int row, int realRow, bool&allow)> OnBeforeContractNode,
        OnBeforeExpandNode;
    std::function<void(ui::TComponent*sender, int row, int realRow)> OnContractNode, OnExpandNode;
    // The corner press selects all: r may be narrowed first.
    virtual void CornerSelectAll(ui::TGridRect& r) { (void)r; }

protected:
    void WMLButtonDown(ui::TMessage& m) override;

private:
    // Steps of the press; each answers true when it took the press.
    bool PressSelectionResizer(ui::TMessage& m, bool fromHover);
    void PressFixedSizing(int x, int y);
    void PressRadioGroup(int col, int row, int x, int y);
    bool PressAnchor(int col, int row, const ui::TRect& r, int x, int y);
    bool PressHeaderSelection(int col, int row, ui::TShiftState shift);
    void PressCheckBox(int col, int row, ui::TShiftState shift, int x, int y);
    void FrameworkPress(ui::TMessage& m, int col, int row, bool canEdit, bool combo, bool exact,
                        bool rangeStart);
    // The framework's press, then the caret under the pointer when it opened the text editor.
    void PlainFrameworkPress(ui::TMessage& m);

public:
    // ---- mouse move, hover, hints, drag start and enhanced moves (grid/editing: mouse_move.cpp,
    // drag_start.cpp) ----------------------------------------------------------------------------
    // The sizing hint "cw=<b>width</b>" / "rh=<b>height</b>" while a column or row is sized.
    bool HintShowSizing = false;
    // Only the link under the pointer is drawn as a link (underlined).
    bool URLUnderlineOnHover = false;
    // (sender, row, real column, anchor or title; may be changed)
    std::function<void(ui::TComponent* sender, int row, int col, QString& anchor)> OnAnchorHint;
    // (sender, row, real column, anchor; empty on leaving it)
    std::function<void(ui::TComponent*sender, int row, int col, const QString&anchor)> OnAnchorEnter,
        OnAnchorExit;
    // (sender, column or row, the new size) while a column or row is sized.
    std::function<void(ui::TComponent* sender, int col, int size)> OnColumnSizing;
    std::function<void(ui::TComponent* sender, int row, int size)> OnRowSizing;
    // (sender, row, real column, the cell text, allow) before an OLE drag of cells or a column.
    TOleDragDropEvent OnOleDrag;
    std::function<void(ui::TComponent* sender, int row, int col)> OnOleDragStart;
    // (sender, the drop's effect: 1 copy, 2 move) after a drag that was not cancelled.
    std::function<void(ui::TComponent* sender, int effect)> OnOleDragStop;
    // A column or row move starting (Move) and its drop position changing (Moving); clearing
    // allow ends the move (Move) or marks the position as no drop (Moving).
    std::function<void(ui::TComponent*sender, int col, bool&allow)> OnColumnMove, OnColumnMoving;
    std::function<void(ui::TComponent*sender, int row, bool&allow)> OnRowMove, OnRowMoving;
    // (sender, row under the pointer, the clicked hover button's item)
    std::function<void(ui::TComponent* sender, int row, THoverButtonsCollectionItem* item)>
        OnHoverButtonClick;
    virtual void HoverButtonClick(ui::TControl* sender);
    // The physical primary button (the right one when the system swaps them) is down.
    static bool IsPrimaryButtonDown();
    void BuildCellHint(QString& hintStr, ui::THintInfo& hintInfo);
    // Ends an enhanced column or row move without dropping (a lost mouse mode).
    void CancelEnhancedMove();
    // The focus an enhanced move took from the grid comes back to it once the move ends.
    void GiveBackMoveFocus();
    ui::TForm* HoverButtonForm() const { return FHoverButtonForm; }
    ui::TForm* MoveForm() const { return FMoveForm; }
    // The hover state: row of HoverRow, cell of a hovered cell button, cell and link of a hovered
    // link, anchor under the pointer and its last hint, row of the hover buttons, hot fixed cell
    // of the glListView look, the selection the selection rectangle shows, the cell of the shown
    // cell hint; the drop markers' column and row during enhanced moves.
    ui::TPoint FHoverButton{-1, -1}, FHoverCell{-1, -1}, FHotFixedCell{-1, -1}, FLastHintPos{-1, -1};
    int FHoverlink = -1, FHoverButtonRow = -1;
    QString FHoverAnchor, FLastAnchorHint;
    ui::TGridRect FSizeSelection{-1, -1, -1, -1};
    int FMoveColInd = -1, FMoveRowInd = -1;

protected:
    void MouseMove(ui::TShiftState shift, int x, int y) override;
    void CMMouseEnter(ui::TMessage& m) override;
    void CMMouseLeave(ui::TMessage& m) override;
    void CMHintShow(ui::TMessage& m);

private:
    friend class TMouseMoveTestAccess;
    void TouchDragStep(int x, int y);
    void HoverCellStep(int col, int row);
    void PlaceCellScrollBar(int col, int row);
    void PlaceHoverButtons(int row);
    void HeaderDragSelect(int x, int y, int col, int row);
    void FixedSizingHover(int x, int y, int col, int row);
    bool OnSelectionResizeHandle(int x, int y);
    void HoverSelectMode(int x, int y, int col, int row, bool onResizeHandle);
    bool LinkHover(int x, int y, int col, int row);
    void ForgetHoverLink();
    void ForgetStaleHints(int col, int row);
    void SizingEventsAndHint(int x, int y);
    void OleDragStart(int x, int y, int col, int row);
    // The picture, header image and drop arrows of a drag go, whichever way it ended.
    void EndOleDragPictures();
    void RemoveMovedCells();
    void EnhancedMoveStep(int x, int y, int col, int row);
    ui::TForm* FHoverButtonForm = nullptr;
    ui::TForm* FMoveForm = nullptr;
    // Step results handed on within one move: a scroll-up of a row-header drag, the pointer on
    // the selection-resize handle.
    bool FHeaderScrolledUp = false;

public:
    // ---- release, clicks and fixed-cell editors (grid/editing: mouse_release.cpp,
    // mouse_clicks.cpp, fixed_cell_editors.cpp) --------------------------------------------------
    // The edit and combo shown over a fixed cell, made with the grid and hidden until used.
    TGridTransEdit* FixedEdit() const { return EditTrans; }
    TGridTransCombo* FixedComboBox() const { return ComboTrans; }
    TGridTransEdit* EditTrans = nullptr;
    TGridTransCombo* ComboTrans = nullptr;
    // Shows the fixed-cell editor over (displayed col, row); filterEdit: a filter-edit cell.
    void EditFixedCell(int col, int row, bool filterEdit);
    // The fixed-cell edit's and combo's change and choice, told on as OnEditChange / OnComboChange.
    void FixedEditChange();
    void FixedComboSelect();
    // One 10 ms step of a touch flick (FScrollTimer's tick).
    void FlickScrollStep();
    // The milliseconds the last sort by a header click took.
    std::uint32_t SortTime = 0;
    // The popup menu of the fixed cells' drop-down button; not owned, forgotten when freed.
    ui::TPopupMenu* FixedDropDownMenu() const { return FFixedDropDownMenu; }
    void SetFixedDropDownMenu(ui::TPopupMenu* menu);
    ui::TPopupMenu* FFixedDropDownMenu = nullptr;
    // (sender, displayed column, row)
    std::function<void(ui::TComponent* sender, int col, int row)> OnFixedCellClick;
    // (sender, the selection at the press, the selection now)
    std::function<void(ui::TComponent*sender, const ui::TGridRect&orig, const ui::TGridRect&now)>
        OnSelectionResize, OnSelectionResized;
    // (sender, real column, row, state / radio index)
    std::function<void(ui::TComponent* sender, int col, int row, bool state)> OnCheckBoxMouseUp;
    std::function<void(ui::TComponent* sender, int col, int row, int index)> OnRadioMouseUp;
    // (sender, row, displayed column)
    std::function<void(ui::TComponent* sender, int row, int col)> OnRightClickCell;
    std::function<void(ui::TComponent* sender, int col, int row, ui::TPopupMenu*& menu, bool& keepHighlight)>
        OnFixedDropDownClick;

protected:
    friend class TGridPointerAccess;
    void WMLButtonUp(ui::TMessage& m) override;
    void WMLButtonDblClk(ui::TMessage& m) override;
    void WMRButtonDown(ui::TMessage& m) override;
    void WMRButtonUp(ui::TMessage& m) override;
    // A merged block's base cell (displayed) the grid has scrolled away, left of the first column
    // shown or above the first row, scrolled into view: typing goes to the current cell, which the
    // user must see. Only the base's own column or row scrolls, so the pointer stays over the block.
    void ShowBlockBase(int col, int row);
    // ShowBlockBase, then the point 2 pixels inside the base cell where a press or double click on
    // the block is handed to the framework, which finds the current cell there; a base shown only
    // in part at the far edge still takes it.
    ui::TPoint BlockBasePressPoint(int col, int row);
    void MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) override;
    void RowMoved(int fromIndex, int toIndex) override;
    // The column-moved step's bookkeeping of the sort column, sort indexes, Col and partners.
    void ColumnMovedFollowers(int fromIndex, int toIndex, int realFrom, int realTo);
    // Before real columns change places (real column c going to place(c)): every merged block whose
    // columns would no longer stand side by side in their order is split, in the shown rows and the
    // hidden ones, so no cell is left naming a base that is not beside it and no block comes to lie
    // over a column it did not hold. Inside a step being recorded the split (hidden rows' cells
    // too) is part of it, which undo merges again.
    void SplitBlocksTornBy(const std::function<int(int)>& place);
    // A merged block shown at (col, row), named as its hidden rows' cells name it: its base column
    // and the real row it begins at (above a stand-in base, among hidden rows).
    std::pair<int, int> ShownBlockOrigin(int col, int row) const;
    // Whether the block shown at (col, row) holds cells of hidden rows, which keep their real rows
    // while its shown rows move.
    bool ReachesHiddenRows(int col, int row) const;
    // The cells of hidden rows leave the blocks named (ShownBlockOrigin's pairs) for good, as their
    // shown part was split; inside a step being recorded, as part of it, which undo merges again.
    void SplitHiddenPartsOf(std::vector<std::pair<int, int>> blocks);
    // Splits the block shown at (col, row) (narrowed by hidden rows to that cell alone included),
    // noting in `hiddenParts` the block its hidden rows' cells name, for SplitHiddenPartsOf.
    void SplitShownBlockAt(int col, int row, std::vector<std::pair<int, int>>& hiddenParts);
    // Whether real columns changing places (c going to place(c)) would tear a merged block.
    bool TearsBlock(const std::function<int(int)>& place) const;
    void SetHiddenCellSpan(int col, int realRow, const TCellSpan& span) override;
    // Opens a step of the grid's store around real columns changing places (c going to place(c))
    // when the history must record it: a block would be torn (split for good otherwise), a block
    // a stored step names would be torn, which the history could not give back whole at the
    // columns it follows, or the history holds a column move already, whose numbering is that of
    // its time. Null when the move is followed as a
    // change of layout (or a step is open already, which records it).
    TOpenStep BeginColumnStep(const std::function<int(int)>& place);
    // The body of a column move at real indexes (cells, hidden rows, order, hidden columns and
    // their widths, the stored history), the shown widths and the current cell left to the caller.
    void MoveRealColumn(int realFrom, int realTo);
    void CreateFixedCellEditors();
    bool FixedCellEditorShown() const;
    void SortOnHeaderClick(int col, int row, int x, int y, bool moveEnded);
    void ShowFilterDropDown(int col, int realCol, const ui::TRect& r);
    void CloseFilterDropDown();
    bool FSyncMoving = false;

public:
    // ---- auto-sizing (columns and rows to their measured content) --------------------------------
    // Widths and heights stay within MinColWidth..MaxColWidth and MinRowHeight..MaxRowHeight.
    void AutoSizeCol(int col, int padding);
    void AutoGrowCol(int col, int padding);
    void AutoSizeColumns(bool doFixedCols, int padding);
    void AutoGrowColumns(bool doFixedCols, int padding);
    void AutoSizeRow(int row, int padding);
    void AutoSizeRows(bool doFixedRows, int padding);
    // Each row takes the height of its tallest cell.
    void AutoSizeCells(bool doFixedCells, int paddingX, int paddingY);
    // Stretches the columns proportionally to fill the control's width; columns that are all 0
    // wide share the room equally, and no width goes below 0.
    void AutoFitColumns(bool doFixedCells);
    void SizeToCols();
    void SizeToRows();
    void SizeToCells();
    void FitColumnWidth(int index, bool growOnly);
    void FitRowHeight(int row, bool growOnly, int padding);
    void SizeRowToLines(int row, int lines, int padding);
    // 1 without columns or without Multilinecells, else the most lines of a cell of the row.
    int MaxLinesInRow(int row);
    // The own text stream (grid/services/own_text_format.cpp): UTF-16 lines at the stream's
    // position; the load stops before the first line that is no cell line.
    void SaveToStream(rtl::TStream& stream);
    void LoadFromStream(rtl::TStream& stream);
    void CellControlsUpdate(bool rebuildList);
    // Column widths ("Col" + display index) and the column order ("Pos" + position) in the INI file
    // or settings-store key that ColumnSize names (Key and Section both set; never while designed).
    // Loading writes the store back, so an INI file is created; stored positions that are not an
    // order of every column raise VEvuDiraVeduz before anything moves.
    void LoadColSizes();
    void SaveColSizes();
    virtual void SaveColPositions();
    virtual void LoadColPositions();
    // "N#widths#order#flags": the column count with the hidden ones, the widths by display
    // position, the order list (or 0 .. N-1) and the visibility by real column. Reading a text
    // without '#' does nothing; any other text is checked whole first (integers, one width and one
    // flag 0 or 1 per column, an order that is a permutation of the columns) and a bad one raises
    // VEvuDiraVeduz with the grid unchanged.
    QString ColumnStatesToString();
    void StringToColumnStates(const QString& value);
    // Key=Value lines of colours, fonts, the look and the look objects' settings, in the ANSI code
    // page; "Cannot Create <file>" / "Cannot open file <file>" when the file cannot be used. A
    // bad number or colour stops the load with rtl::EConvertError (what was applied stays).
    void SaveVisualProps(const QString& fileName);
    void LoadVisualProps(const QString& fileName);
    // The print settings in a section of an INI file; missing keys take their defaults and
    // loading writes the file back (creating it).
    void SavePrintSettings(const QString& key, const QString& section);
    void LoadPrintSettings(const QString& key, const QString& section);
    void ShowColumnHeaders();
    void ShowRowHeaders();
    // The column header list's change: the hook, then row 0.
    void ColumnHeadersListChanged();
    void ApplySearchFooter();
    void AdaptToOfficeTheme();
    void AdaptToVclStyle(bool force);
    void InitOrigColSizes();
    // A picture of the cells from the corner cells of r (displayed columns), as the grid shows
    // them now, in a new translucent (alpha 192), frameless, top-most form that never takes the
    // focus, owned by the grid; the caller shows and frees it (the drag image of row and column
    // moves). Fixed borders cut off at the picture's left or top edge are drawn again. Given
    // rows (displayed, ascending, each shown), the picture stacks those rows between r's columns
    // instead of r's rows: the flagged rows of a disjunct row selection.
    ui::TForm* SelectionToForm(const ui::TGridRect& r, const std::vector<int>& rows = {});
    void SetColumnOrder();
    void ClearModifiedRows();

    // The key of a cell in the disjunct cell selection: the row in the high 32 bits, the column
    // in the low 32 bits, so every cell of any grid has its own key and keys sort by row, then
    // column.
    static std::int64_t CellSelectionKey(int col, int row) {
        return (static_cast<std::int64_t>(row) << 32) | static_cast<std::uint32_t>(col);
    }
    static int CellSelectionKeyCol(std::int64_t key) { return static_cast<std::int32_t>(key & 0xFFFFFFFF); }
    static int CellSelectionKeyRow(std::int64_t key) { return static_cast<std::int32_t>(key >> 32); }

    // ---- printing and print preview (layout values in 0.1 mm) --------------------------------
    // Run modes of the page engine.
    enum TPrintRunMode : std::uint8_t { pmPreviewDraw, pmPrintDraw, pmCountPrint, pmCountPreview };
    void Print();
    void PrintRect(const ui::TGridRect& gridRect);
    void PrintSelection();
    void PrintSelectedRows();
    void PrintSelectedCols();
    // The preview draws the page PreviewPage set into displayRect (device pixels) of any canvas.
    void PrintPreview(ui::TCanvas& canvas, const ui::TRect& displayRect);
    void PrintPreviewRect(ui::TCanvas& canvas, const ui::TRect& displayRect, const ui::TGridRect& gridRect);
    void PrintPreviewSelection(ui::TCanvas& canvas, const ui::TRect& displayRect);
    void PrintPreviewSelectedRows(ui::TCanvas& canvas, const ui::TRect& displayRect);
    void PrintPreviewSelectedCols(ui::TCanvas& canvas, const ui::TRect& displayRect);
    // One page into drawRect of the canvas: no start event, document or notifications.
    void PrintDraw(ui::TCanvas& canvas, const ui::TRect& drawRect);
    void PrintDrawRect(ui::TCanvas& canvas, const ui::TRect& drawRect, const ui::TGridRect& gridRect);
    // The engine: lays out (and in the drawing modes draws) the pages; answers the page count.
    int PrintPages(ui::TCanvas& canvas, TPrintRunMode mode, bool selectionFilter, int total);
    void SetPreviewPage(int page) {
        FPrintPageFrom = page;
        FPrintPageTo = page;
    }
    // A print font's height in 0.1 mm (negative: character height) and back to points.
    int MapFontHeight(int pointSize) const;
    static int MapFontSize(int height);
    // The printed width and left edge of a column in the last layout, 0 for a column no layout has
    // measured yet; VEvuDiraVeduz "Columns is not in valid range" outside 0 .. AllColCount - 1.
    int GetPrintColWidth(int col) const;
    int GetPrintColOffset(int col) const;
    // Invalidates, without erasing, the screen rectangles from the top-left to the bottom-right cell.
    void InvalidateGridRect(const ui::TGridRect& gridRect);
    ui::TGridRect FPrintRect{};
    ui::TRect PrintPageRect{};
    int PrintColStart = 0, PrintColEnd = 0, PrintPageWidth = 0;
    int FPrintPageFrom = 1, FPrintPageTo = 1, PrintNrOfPages = 0;
    bool IsPrintPreview = false;
    // Pages are not counted first: the total is unknown and the page numbers carry no total.
    bool FastPrint = false;
    double FontScaleFactor = 1.0;
    std::vector<int> MaxWidths, Indents;
    std::function<void(ui::TComponent*, int nrOfPages, int& fromPage, int& toPage)> OnPrintStart;
    std::function<void(ui::TComponent*, ui::TCanvas&, int pageNr, int pageXSize, int pageYSize)> OnPrintPage;
    std::function<void(ui::TComponent*, int row, bool& newPage)> OnPrintNewPage;
    std::function<void(ui::TComponent*, ui::TCanvas&, int lastRow, int lastRowOffset, int lastPage,
                       int pageXSize, int pageYSize)>
        OnPrintPageDone;
    std::function<void(ui::TComponent*, int pageNr, bool& cancel)> OnPrintCancel;
    TGridNotifyEvent OnPrintDone;
    std::function<void(ui::TComponent*, int col, int& width)> OnPrintSetColumnWidth;
    std::function<void(ui::TComponent*, int row, int& height)> OnPrintSetRowHeight;
    std::function<void(ui::TComponent*, double& scale, bool& allow)> OnFitToPage;
    std::function<void(ui::TComponent*, int pageNum, int pageColNum, QString& pageNumString)>
        OnPrintGetPageNum;

    // ---- hidden rows and columns -------------------------------------------------------------------
    // A hidden column stays in the cell store at its real index; a hidden row leaves the store for
    // an item that keeps its texts, cell properties and height under its real row index, tagged
    // with what hid it (kHiddenByRows, or the filter level from 0 up).
    struct TGridItem {
        int Idx = 0;
        int Height = 0;
        int Level = 0;
        QStringList Texts;                      // one per real column
        std::vector<TCellProperties*> Objects;  // one per real column; owned by the row
    };
    static constexpr int kHiddenByRows = -1;
    void HideColumn(int col) { HideColumns(col, col); }
    void HideColumns(int fromCol, int toCol);
    void UnHideColumn(int col) { UnHideColumns(col, col); }
    void UnHideColumns(int fromCol, int toCol);
    void UnHideColumnsAll() { UnHideColumns(0, ColCount() + FNumHidden - 1); }
    bool IsHiddenColumn(int col) const;
    int RealToDisplCol(int col) const;
    int DisplToRealCol(int col) const;
    int RealColIndex(int col) const override { return DisplToRealCol(col); }
    int DisplColIndex(int col) const override { return RealToDisplCol(col); }
    int GetRealCol() const { return DisplToRealCol(Col()); }
    bool IsIgnoredColumn(int col) const { return FIgnoreColumns && FIgnoreColumns->HasValue(col); }
    void HideRow(int row) { HideRows(row, row); }
    void HideRows(int fromRow, int toRow);
    // Hides a filter level: the rows at the ascending display indexes of the list.
    void HideRowList(const TIntList& rowList);
    void HideRowsEx(int fromRow, int toRow);
    void UnHideRow(int row);
    void UnHideRows(int fromRow, int toRow);
    void UnHideRowsAll();
    // Shows the rows of the last filter level again; lowering FilterLevel is the caller's.
    void UnHideRowList();
    bool IsHiddenRow(int row) const;
    // Whether a row of the merged block whose base cell (shown) is (baseCol, baseRow) is hidden.
    bool BlockHasHiddenRows(int baseCol, int baseRow) const;
    // Where (col, row) (a real column) lies in a merged block whose base cell stands in for its
    // hidden base row: that base cell heads a block of its own from now on (recorded in an open step
    // of a linked undo store), and the rows above it come back as a block of theirs. Answers whether
    // it cut.
    bool CutBlockAtStandIn(int col, int row);
    // With list null, first fills it with the sorted real indexes of the hidden rows (the caller
    // keeps it for later questions).
    bool IsHiddenRow(int row, std::unique_ptr<TIntList>& list) const;
    int NumHiddenRows() const { return static_cast<int>(FGridItems.size()); }
    int TotalRowCount() const { return RowCount() + NumHiddenRows(); }
    int AllRowCount() const { return TotalRowCount(); }
    int DisplToRealRow(int row) const;
    int RealToDisplRow(int row) const;
    int RealRowIndex(int row) const { return DisplToRealRow(row); }
    int DisplRowIndex(int row) const { return RealToDisplRow(row); }
    int GetRealRow() const { return DisplToRealRow(Row()); }
    int FilterLevel() const { return FFilterLevel; }
    void SetFilterLevel(int value) { FFilterLevel = value; }
    const std::vector<std::unique_ptr<TGridItem>>& GridItems() const { return FGridItems; }
    // Whether the look-up list of hidden indexes is built (it is dropped by every change).
    bool HasHiddenRowLookup() const { return FHiddenRowLookup != nullptr; }
    // The text margins of a cell: XYOffset on both sides unless XYOffsetTopLeftOnly.
    int TotalXOffset() const { return XYOffsetTopLeftOnly ? XYOffset.X : 2 * XYOffset.X; }
    int TotalYOffset() const { return XYOffsetTopLeftOnly ? XYOffset.Y : 2 * XYOffset.Y; }
    bool XYOffsetTopLeftOnly = false;

    // ---- row and column primitives ---------------------------------------------------------------
    void DeleteDisplayRows(int row, int count, bool renumberHidden);
    void RemoveRowList(const TIntList& rowList);
    void InsertDisplayRows(int rowIndex, int rCount, bool updateCellControls);
    void AddRow();
    void AddColumn() { InsertCols(ColCount(), 1); }
    void ClearRows(int rowIndex, int rCount);
    void ClearCols(int colIndex, int cCount);
    void ClearNormalRows(int rowIndex, int rCount);
    void ClearNormalCols(int colIndex, int cCount);
    void ClearNormalCells();
    void Clear();
    void ClearAll();

    // ---- workbooks, word-processor documents and databases (services/office_exchange.cpp) -------
    // Through the office stand-ins (platform/office). Cell values become text as the grid's
    // locale writes them; error values are left out.
    // The names of the workbook's worksheets in their order.
    QStringList GetXLSSheets(const QString& fileName);
    // The used range of the active sheet, or of the last sheet named so (VEvuDiraVeduz "Excel
    // worksheet <name> not found"), into the cells from the first cell the save settings leave.
    void LoadFromXLS(const QString& fileName);
    void LoadFromXLSSheet(const QString& fileName, const QString& sheetName);
    // The cells from SaveStartCol/SaveStartRow into a new workbook, or with createNewSheet off
    // into the running application's active sheet from its active cell's row; saved as fileName.
    void SaveToXLS(const QString& fileName, bool createNewSheet);
    // Into the sheet of that name (added when missing) of the workbook, which is created when
    // the file does not exist.
    void SaveToXLSSheet(const QString& fileName, const QString& sheetName);
    // The grid's text and then the whole grid as a table, at the document's start.
    void SaveToDOC(const QString& fileName, bool createNewDocument);
    // The same into an existing document, at the bookmark or after a new last paragraph.
    void AppendToDoc(const QString& fileName, const QString& bookmark);
    // A query's fields and records (field names into the last fixed row).
    void LoadFromMDBSQL(const QString& fileName, const QString& sql);
    void LoadFromMDBTable(const QString& fileName, const QString& table);
    void ClearSelection();
    bool IsCell(const QString& subStr, int& col, int& row) const;
    bool IsWideCell(int col, int row);
    // Cleared cells free their user object (CellObject, a pointer to a ui::TPersistent).
    bool OwnsObjects = false;
    // While set, a clear drops the properties reference without freeing it.
    bool FNilObjects = false;
    // While set (row primitives that shift the rows themselves), a row-count change leaves the
    // floating footer's row where the caller put it.
    bool FKeepFooterRow = false;
    void MoveFooterRow(int from, int to);
    // The grid's row operations report what they did to a linked undo store (`RowsInserted`,
    // `RowsRemoved`, `RowMoved`) once, from the outermost of them: an insertion that grows the row
    // count on its way is one report. Hiding and showing rows is reported as such (`RowsHidden`,
    // `RowsShown`): the store's rows are the shown ones.
    struct TRowReport {
        ZOzeVuzuroVize& Grid;
        bool Outer;
        explicit TRowReport(ZOzeVuzuroVize& g);
        ~TRowReport();
        TRowReport(const TRowReport&) = delete;
        TRowReport& operator=(const TRowReport&) = delete;
        // The store to report to, nullptr for an inner operation or without a store.
        TZvGridUndoRedo* Store() const { return Outer ? Grid.UndoRedo() : nullptr; }
        // The texts of rows about to go, by real column, when the store records them.
        std::vector<QStringList> Texts(int row, int count) const;
        // Shown rows about to be hidden (ascending), or just shown again at these rows
        // (ascending): told to the store run by run, each run's index valid when it is told.
        void Hidden(const std::vector<int>& rows) const;
        void Shown(const std::vector<int>& rows) const;
        // Shown rows (ascending) whose block's base changed, told run by run (`RowsRebased`).
        void Rebased(const std::vector<int>& rows) const;
        // Rows about to go, told to the store. The framework keeps one row: when these are all
        // the rows, the first stays, emptied, and the store hears its texts cleared (when it
        // records them) and the rows after it removed, so that undo leaves no extra row.
        void Removed(int row, int count) const;
        // Rows about to go told to `store` as they are: their texts and their cells' properties.
        void RemovedAsTheyAre(TZvGridUndoRedo& store, int row, int count) const;
    };
    // After every row went (`TRowReport::Removed`): the row the framework kept takes the first
    // row's place among the hidden rows (`real`, its real index before).
    void KeepLoneRowAt(int real);
    int FRowReportDepth = 0;
    // While a sort or an exchange of rows is recorded (`TRowOrderStep`): by row, the row it held
    // when the recording began.
    std::vector<int>* FRowOrder = nullptr;
    // Before the program moves, inserts or removes rows or columns: an open edit ends into the
    // cell it opened on, as a change of its own, since the editor would write into whatever cell
    // the change put under it. Nothing inside an operation already under way.
    void EndEditBeforeStructureChange() {
        if (FRowReportDepth == 0) EndEditForUndo();
    }
    int FLastInsertedRow = 0;  // where the last insertion put its rows (after the footer's rule)
    void SetRowCountKeepingFooter(int value) {
        const bool keep = std::exchange(FKeepFooterRow, true);
        SetRowCount(value);
        FKeepFooterRow = keep;
    }
    // While set, a clear sends no cells-changed notice.
    bool FBlockCellChange = false;

    // ---- the clipboard: copy and cut (services/clipboard_copy.cpp) ------------------------------
    // Columns are displayed columns unless a name says otherwise. Text is TAB-separated with CR LF
    // after each row of a block of more than one row; "Rich Text Format" carries the top-left
    // cell's rich text (8-bit), the private format the block as a cell stream.
    // Virtual so that a descendant sees the keyboard's clipboard shortcuts arrive.
    virtual void CopySelectionToClipboard();
    void CopyToClipBoard();
    virtual void CutSelectionToClipboard();
    void CutToClipboard();
    void CopyToClipBoardAsHTML();
    QString GetSelectionAsText();
    QString SelectionToText(const ui::TGridRect& rect, bool onlySelected);
    void CopyToClipboardCore(const ui::TGridRect& rect, bool onlySelected);
    void CopyCellRTFToClipboard(int col, int row);
    void CopyCellsToClipboard(const ui::TGridRect& rect);
    // Widens the selection so that merged blocks at its corners are included whole.
    void SelectionWithMergedCells();
    ui::TPoint ClipTopLeft() const { return FClipTopLeft; }
    TClipOperation ClipLastOp() const { return FClipLastOp; }

    // ---- the clipboard: paste and text to cells (services/clipboard_paste.cpp) -------------------
    void PasteFromClipboard();
    virtual void PasteSelectionFromClipboard();
    // The best format of the clipboard into the grid at (col, row); the number of values placed.
    int PasteFromClipboardCore(int col, int row, int& rows, int& cols);
    // TAB and line-break text into cells from (col, row); the number of fields visited.
    int TextToCells(int col, int row, int& rows, int& cols, const QString& text);
    // Whether typed or pasted text may land in the cells at all (editing, AllowClipboardAlways or
    // RangeSelectAndEdit); a text drop is refused without it.
    bool TakesTypedText();
    // The real column an edit, a paste or a dropped cell block on the displayed cell (col, row)
    // writes: the hidden base column of a block whose shown part starts there, else its own.
    int EditedRealCol(int col, int row) const;
    // The widest line's field count and the number of lines ended by a break.
    static void TextBlockSize(const QString& text, int& cols, int& lines);
    // A raw parse from the selection's top-left cell: no events, no undo, no editable test.
    void SetSelectionAsText(const QString& value);
    virtual void SetPastedCell(int col, int row, const QString& value);
    virtual void BeginPaste() {}
    virtual void EndPaste() {}
    virtual void MarkPastedRows(ui::TPoint sourceTopLeft, const ui::TGridRect& pastedRect, TClipOperation op);
    virtual bool AllowFmtClipboard();
    virtual void ClipboardPasteDone(const ui::TGridRect& cellRect);
    // Whether the cell (real column) may be edited.
    virtual bool IsEditable(int col, int row);
    TClipboardBeforePasteEvent OnClipboardBeforePasteCell;
    TClipboardAfterPasteEvent OnClipboardAfterPasteCell;
    TClipboardBeforePasteEvent OnClipboardBeforePasteWideCell;
    TClipboardAfterPasteEvent OnClipboardAfterPasteWideCell;

    // ---- drag and drop (services/grid_drag_drop.cpp) ---------------------------------------------
    // The source block of the grid's own current drag (-1 when none): a drop into the same grid
    // above it moves it down by the rows inserted, so the source still removes its own rows.
    ui::TGridRect DropSelection() const { return FDropSelection; }
    void SetDropSelection(const ui::TGridRect& r) { FDropSelection = r; }
    // Column col is being dragged out of item index of a column list box; the next column drop
    // shows it again and takes the item out of the list.
    void OleColumnDragStart(int col, int index, ui::TCustomListBox* list);
    int OleDragCol() const { return FOleDragCol; }
    TOleDragDropEvent OnOleDrop;
    TOleDroppedEvent OnOleDropped;
    TOleDragOverEvent OnOleDragOver;
    TOleDropColEvent OnOleDropCol;
    TOleDragDropEvent OnOleDropFile;
    TOleDragDropEvent OnOleDropURL;

    // ---- the binary cell stream (services/cell_stream.cpp) -----------------------------------------
    // The cells of the inclusive rectangle (real columns) with their properties, graphics, column
    // widths and row heights, written at the stream's position.
    void SaveRectToBinStream(const ui::TRect& rect, rtl::TStream& stream);
    // Reads records to the stream's end, the first recorded cell at point (a full-grid stream:
    // the grid cleared and sized first, each cell at point plus its recorded place). A damaged
    // header raises before the grid changes; a later damaged record raises with the cells before
    // it kept.
    void LoadAtPointFromBinStream(const ui::TPoint& point, rtl::TStream& stream);
    void SaveToBinStream(rtl::TStream& stream);
    void LoadFromBinStream(rtl::TStream& stream);
    void SaveToBinFile(const QString& fileName);
    void LoadFromBinFile(const QString& fileName);
    // This grid's identity in the streams it writes: random, so a stream from another process
    // never passes for one of this grid's.
    int StreamID();

    // ---- grid text files (grid/services, one source per format; see grid/README.md) -------------
    // Texts go out in the ANSI code page unless unicode is true, then in Encoding (nullptr: UTF-8
    // with its byte order mark); lines end with CR LF. A writer replaces its file only once the
    // whole text is written (the ASCII writer also when a cell hook raised).
    const os::TEncoding* Encoding = nullptr;
    const os::TEncoding& FileEncoding() const;
    TFileProgressEvent OnFileProgress;
    // Own text file: header, column widths, one line per non-empty cell.
    void SaveToFile(const QString& fileName, bool unicode = false);
    void LoadFromFile(const QString& fileName);
    // The number in a cell's text (ExtractNumericText); raises VEvuDiraVeduz "Error at position:
    // p in Cell [c, r]." when its numeric part does not convert.
    double CellToReal(int col, int row);
    // CSV. maxRows 0 or less: no limit.
    void SaveToCSV(const QString& fileName, bool unicode = false);
    void AppendToCSV(const QString& fileName, bool unicode = false);
    void LoadFromCSV(const QString& fileName, int maxRows = 0);
    void LoadFromCSV(const QString& fileName, const os::TEncoding& encoding, int maxRows = 0);
    void LoadFromCSVStream(rtl::TStream& stream, int maxRows = 0);
    void InsertFromCSV(const QString& fileName, int maxRows = 0);
    // After a CSV load: the quote that opens a field on this line of the file (from 1, a skipped
    // first line counted) was never closed, so the rest of the file was read into that one field.
    // The load keeps that reading; the event lets the program tell the user why the file came in
    // short and which line to mend. Not told when the record holding the quote lies past maxRows
    // (nothing of it was loaded).
    std::function<void(ui::TComponent* sender, qsizetype line)> OnCSVQuoteLeftOpen;
    // HTML: the page text (dir is put before the pictures' file names), and the page file.
    QString SaveToHTMLString(const QString& dir);
    void SaveToHTML(const QString& fileName, bool show = false, bool unicode = false);
    void AppendToHTML(const QString& fileName, bool show = false, bool unicode = false);
    // XML and JSON; fieldDescr may be nullptr.
    void SaveToXML(const QString& fileName, const QString& listDescr, const QString& recordDescr,
                   const QStringList* fieldDescr, bool exportEmptyCells = false);
    void SaveToJSON(const QString& fileName, const QString& recordDescr, const QStringList* fieldDescr);
    void LoadFromXML(const QString& fileName, bool levelToRow = false, bool loadFieldDescr = false);
    // ASCII table and fixed-width records.
    void SaveToASCII(const QString& fileName, bool unicode = false);
    void AppendToASCII(const QString& fileName, bool unicode = false);
    void SaveToFixed(const QString& fileName, TIntList& positions);
    void LoadFromFixed(const QString& fileName, TIntList& positions, bool doTrim = true, int maxRows = -1);
    // ---- sorting (columns are real columns, rows displayed rows) -----------------------------------
    void Sort(int col, TSortDirection direction);
    void SortByColumn(int col);
    // Rows left..right by one column / by the sort index list, nothing around it.
    void QuickSort(int col, int left, int right);
    void QuickSortIndexed(int left, int right);
    // Swaps the rows (and answers true) when they compare as SortDir, trying the next columns on a tie.
    bool SortLine(int col, int row1, int row2);
    // Exchanges two rows with their cross-reference entries, enabled, selection and modified flags.
    void SortSwapRows(int row1, int row2);
    // The same, whole rows or (without) the sort column's cells only; no step of its own.
    void ExchangeSortRows(int row1, int row2, bool wholeRows);
    // A sort or an exchange of rows made with a linked undo store is one step of the user: the rows'
    // new order is recorded as one move of the rows among themselves, and what the texts show
    // beyond it (a single-column sort's cells, column 0 kept in place) as text changes, so undo
    // puts every row and text back. Scopes nest: the outermost records.
    class TRowOrderStep {
    public:
        explicit TRowOrderStep(ZOzeVuzuroVize& g);
        ~TRowOrderStep();
        TRowOrderStep(const TRowOrderStep&) = delete;
        TRowOrderStep& operator=(const TRowOrderStep&) = delete;

    private:
        ZOzeVuzuroVize& FGrid;
        TZvGridUndoRedo* FStore = nullptr;
        // By row: the row it held when the step began; and the texts the rows held then.
        std::vector<int> FOrder;
        std::vector<QStringList> FTexts;
        // The sort the header showed when the step began.
        TSortState FSortBefore;
    };
    void InitSortXRef();
    TColumnType ColumnType(int col);
    // -1, 0 or 1: row1 before, equal to or after row2 in ascending order under the column's sort
    // style; dir only places blank cells (IgnoreBlanks). Never raises.
    int CompareRows(int col, int row1, int row2, TSortDirection dir);
    int CompareRowsByColumns(int col, int row1, int row2);
    int CompareRowsByIndexes(int index, int row1, int row2);
    int Compares = 0;
    int Swaps = 0;
    int SortDir = 1;
    int SortRow = -1;
    TCustomCompareEvent OnCustomCompare;
    TRawCompareEvent OnRawCompare;

    // ---- selection queries and auto-numbering --------------------------------------------------------
    void SelectCells(int fromCol, int fromRow, int toCol, int toRow);
    // The selected cells as text: cells joined by TAB, rows by CR LF.
    QString SelectedText();
    bool GetSelectedCells(int col, int row);
    void SetSelectedCells(int col, int row, bool value);
    ui::TGridCoord SelectedCell(int i) const;
    int SelectedCellsCount();
    int SelectedRowCount();
    int SelectedColCount();
    int SelectedRow(int i);
    void ClearSelectedCells();
    void AutoNumberCol(int col);
    void AutoNumberRow(int row);
    int AutoNumberStart = 0;
    int AutoNumberOffset = 0;
    TSortDirection AutoNumberDirection = sdAscending;

    // ---- bulk row, column and cell edits ------------------------------------------------------------
    void RemoveSelectedRows();
    void RemoveUnSelectedRows();
    void HideSelectedRows();
    void HideUnSelectedRows();
    void RemoveSelectedCols();
    void RemoveUnSelectedCols();
    void RemoveCheckedRows(int checkBoxColumn, bool removeChecked);
    void RemoveDuplicates(int col, bool doCase);
    void TrimColumn(int col) { TrimRect(col, 0, col, RowCount() - 1); }
    void TrimRow(int row) { TrimRect(0, row, ColCount() - 1, row); }
    void TrimAll() { TrimRect(0, 0, ColCount() - 1, RowCount() - 1); }
    void ColorRect(int col1, int row1, int col2, int row2, ui::TColor color);
    void MergeCols(int col1, int col2, const QString& separator);
    void MergeColumnCells(int col, bool mainMerge);
    void MergeRowCells(int row, bool mainMerge);
    void SplitColumnCells(int col);
    void SplitRowCells(int row);
    void SplitAllCells();
    // Every column split, then the columns listed in MergedColumns merged again.
    void SplitAllColumnCells();
    void MergeListedColumns();
    void SwapColumns(int col1, int col2);
    void SwapRows(int row1, int row2);

    // ---- selection model -------------------------------------------------------------------------
    bool GetRowSelect(int row);
    void SetRowSelect(int row, bool value);
    bool GetColSelect(int col);
    void SetColSelect(int col, bool value);
    bool GetRowModified(int row) const;
    void SetRowModified(int row, bool value);
    int ModifiedRowCount() const;
    bool GetRowEnabled(int row) const;
    void SetRowEnabled(int row, bool value);
    bool UseEnabledRows() const { return FUseEnabledRows; }
    int GetRowSelectCount() const;
    int RowSelectCount() const { return GetRowSelectCount(); }
    int GetColSelectCount() const;
    int ColSelectCount() const { return GetColSelectCount(); }
    void SelectRows(int rowIndex, int rCount);
    void UnSelectRows(int rowIndex, int rCount);
    void SelectCols(int colIndex, int cCount);
    void UnSelectCols(int colIndex, int cCount);
    void SelectRange(int fromCol, int toCol, int fromRow, int toRow);
    void ClearRowSelect();
    void ClearColSelect();
    void ClearRowSelectFlags();
    void SelectionToRowSelect(bool all);
    void SelectionToColSelect(bool all);
    ui::TGridRect GetSelection() const { return TBaseGrid::Selection(); }
    void SetSelection(const ui::TGridRect& value);
    void GotoCell(int col, int row);
    void EditCell(int col, int row);
    void FocusCell(int col, int row);
    void RepaintRect(const ui::TRect& r);
    void RepaintRow(int row);
    void RepaintCol(int col);
    void SwapCells(ui::TGridCoord fromCell, ui::TGridCoord toCell);
    // The distinct texts of a column's data rows, sorted (the first text of each key is kept).
    QStringList DistinctValues(int col, bool caseSensitive);
    bool SelChange() const { return FSelChange; }
    // Scrolling beside the search panel (the panel's height is its room): whether the last row
    // shows whole above it, and scrolling it out from under the panel.
    bool LastRowAboveSearchPanel() const;
    void AdjustTopRowForSearchPanel();
    std::function<void(ui::TComponent* sender, int row, bool state, bool& allow)> OnRowDisjunctSelect;
    std::function<void(ui::TComponent* sender, int row)> OnRowDisjunctSelected;

    // ---- column order, moves and selection hiding --------------------------------------------------
    int ColumnPosition(int col) const;
    int ColumnAtPosition(int position);
    void ResetColumnOrder();
    int ColumnByHeader(const QString& value);
    void MoveColumn(int fromIndex, int toIndex);
    // A row move is one step of a linked undo store (or part of the step under way): the merged
    // blocks it would cut are split first, inside the step, so no cell of another block lands
    // inside one and undo merges them again after the rows are back.
    void MoveRow(int fromIndex, int toIndex);
    void MoveRows(int fromIndex, int toIndex, int count);
    void HideSelection();
    void UnHideSelection();
    bool SelHidden() const { return FSelHidden; }
    void UpdateEditMode();
    QString GetWideCells(int col, int row);
    void SetWideCells(int col, int row, const QString& value);
    // The header image of column and row drags: made with the grid outside design time (hidden,
    // disabled, owned and parented by the grid), nullptr at design time.
    THeaderDragButton* MoveButton() const { return FMoveButton; }

    // ---- settings objects ------------------------------------------------------------------------
    TNavigation& Navigation() { return *FNavigation; }
    TMouseActions& MouseActions() { return *FMouseActions; }
    TBands& Bands() { return *FBands; }
    TSyncGrid& SyncGrid() { return *FSyncGrid; }
    THoverButtons& HoverButtons() { return *FHoverButtons; }
    TZvHintInfo& OfficeHint() { return *FOfficeHint; }
    TSizeWhileTyping& SizeWhileTyping() { return *FSizeWhileTyping; }
    TColumnSize& ColumnSize() { return *FColumnSize; }
    THTMLSettings& HTMLSettings() { return *FHTMLSettings; }
    TPrintSettings& PrintSettings() { return *FPrintSettings; }
    TControlLook& ControlLook() { return *FControlLook; }
    TSortSettings& SortSettings() { return *FSortSettings; }
    TBackGround& BackGround() { return *FBackGround; }
    TDragScrollOptions& DragScrollOptions() { return *FDragScrollOptions; }
    TSortIndexList& SortIndexes() { return *FSortIndexes; }
    TIntList& MergedColumns() { return *FMergedColumns; }
    TIntList& IgnoreColumns() { return *FIgnoreColumns; }
    TIntList& ColumnOrder() { return *FColumnOrder; }
    TIntList& OrigColSizes() { return *FOrigColSizes; }
    TIntList& SelectedRows() { return *FSelectedRows; }
    TIntList& ModifiedRows() { return *FModifiedRows; }
    TIntList& EnabledRows() { return *FEnabledRows; }
    TIntList& SortRowXRef() { return *FSortRowXRef; }
    TIntList& UnSortRowXRef() { return *FUnSortRowXRef; }
    TControlList& ControlList() { return *FControlList; }
    // The disjunct cell selection, by CellSelectionKey.
    std::vector<std::int64_t>& SelectedCells() { return FSelectedCells; }
    std::vector<int>& RowSelectList() { return FRowSelect; }
    std::vector<int>& ColSelectList() { return FColSelect; }
    ui::TFont& FixedFont() { return *FFixedFont; }
    ui::TFont& ActiveCellFont() { return *FActiveCellFont; }
    ui::TFont& ScratchFont() { return *cf; }
    ui::TBitmap& RowIndicator() { return *FRowIndicator; }
    THTMLPictureCache& ImageCache() { return *FImageCache; }
    // Named pictures of HTML cells and hints (IMG SRC and BODY BACKGROUND without ":"); not
    // owned: freeing it clears the reference.
    TPictureContainer* PictureContainer() const { return FPictureContainer; }
    void SetPictureContainer(TPictureContainer* value);

    // Header texts written into row 0 / column 0; setting them runs the change hook.
    // The header lists; changed in place (Add, SetStrings ...) they show at once: a column
    // header change runs ColumnHeadersChanged and writes row 0, a row header change column 0.
    const QStringList& ColumnHeaders() const { return FColumnHeaders; }
    TNotifyStringList& ColumnHeaders() { return FColumnHeaders; }
    void SetColumnHeaders(const QStringList& value);
    const QStringList& RowHeaders() const { return FRowHeaders; }
    TNotifyStringList& RowHeaders() { return FRowHeaders; }
    void SetRowHeaders(const QStringList& value);
    QStringList Sortlist;
    QStringList LookupItems;

    // ---- plain properties ----------------------------------------------------------------------
    TGridLook Look() const { return FLook; }
    void SetLook(TGridLook value);

    // ---- looks, styles, component styles and colour tones ----------------------------------------
    // Applies a style preset: a reset, the style's look, then the style's colours.
    virtual void SetStyle(TZvGridStyle style);
    // Applies the style and keeps it as the style editors made later take.
    void SetComponentStyle(TRUVIduze style) override;
    void SetColorTones(const TColorTones& tones) override;
    // The fixed-cell and active-cell colours of a Windows XP colour scheme; an ordinal outside the
    // schemes counts as xpNone.
    void SetTheme(TXPColorScheme scheme);
    TRUVIduze ComponentStyle() const { return FStyle; }
    const TColorTones& ColorTones() const { return FTones; }
    // The presets' share for the editors the grid has made (grid/editing/editor_preparation.cpp):
    // a component style for the drop-downs; the tones for the drop-downs and the in-place
    // editors' buttons.
    void PassStyleToDropDowns(TRUVIduze style);
    void PassTonesToEditors();
    // Either value anchors the grid to all four sides of its parent.
    bool SizeWithForm() const { return FSizeWithForm; }
    void SetSizeWithForm(bool value);
    // Either value switches the spreadsheet behaviour on (nothing is switched back off).
    bool SpreadSheet() const { return FSpreadSheet; }
    void SetSpreadSheet(bool value);
    bool FSizeWithForm = false, FSpreadSheet = false;
    // The look's identifier name and caption; glCustom (or an unknown ordinal) leaves text as it is.
    static void GetLookName(TGridLook look, QString& text);
    static void GetLookCaption(TGridLook look, QString& text);
    // Percent of the selection colour in a mixed selection, 0 ... 100 (values outside clamp).
    int SelectionColorMixerFactor() const { return FSelectionColorMixerFactor; }
    void SetSelectionColorMixerFactor(int value);

    // ---- the search footer's settings ------------------------------------------------------------
    TSearchFooter& SearchFooter() { return *FSearchFooter; }
    void SetSearchFooter(const TSearchFooter& value) { FSearchFooter->Assign(&value); }
    // The search bar (made with the grid, parented with its window) and the four move arrows
    // shown while columns or rows are dragged (made outside design time only, else nullptr).
    TSearchPanel* SearchPanel() const { return FSearchPanel; }
    TArrowWindow* ArrowWindow(TArrowDirection direction) const;
    // The room the search footer takes at the bottom of the client area while it is shown (0
    // otherwise), which the background painter leaves out.
    int SearchFooterHeight() const;
    // The search panel's height while the search footer is shown, else 0 (the room a move of the
    // current cell keeps clear).
    int SearchPanelRoom() const;
    // The rows scroll until the last one ends above the search panel (2 pixels may overlap it).
    int ScrollRoomInset(bool cols) const override;
    // The cell text with the search text's matches wrapped in the highlight tag while the bar's
    // highlight button is down or AlwaysHighLight is on (data rows, the search column or every
    // normal column); otherwise the text as it is.
    QString SearchHighlightText(int rcol, int row, const QString& text) const;
    TGridNotifyEvent OnCreatedSearchFooter;

    // ---- the focus frame ---------------------------------------------------------------------------
    TFocusHelper& FocusHelper() { return *FFocusHelper; }
    void SetFocusHelper(const TFocusHelper& value) { FFocusHelper->Assign(&value); }
    // Shows the translucent frame around the cell rectangle (client coordinates) without
    // activating it, and makes this grid the focus-frame grid (another grid's frame is hidden).
    // Nothing at design time, which has no focus window.
    void ShowFocusFrame(const ui::TRect& rect);
    // Moves the frame to the current cell, or hides it when that cell is out of view.
    void PlaceFocusFrame();
    // Hides the frame; the grid stops being the focus-frame grid.
    void HideFocusFrame();
    // With FocusHelper.Enabled, the frame around the current cell when it is in view and not yet
    // shown: the editing steps that open an editor call it.
    void ShowEditFocusFrame();
    // After a scroll: the open editor's cell shows its frame while in view, none out of it.
    void FollowScrollWithFocusFrame();
    // The frame's window (nullptr at design time).
    TGridFocusWindow* FocusWindow() const { return FFocusWindow; }
    // Whether the current cell lies in the scrolled part in view.
    bool CurrentCellInView();

private:
    std::unique_ptr<TFocusHelper> FFocusHelper;
    TGridFocusWindow* FFocusWindow = nullptr;
    bool FPlacingFocusFrame = false;
    TSearchPanel* FSearchPanel = nullptr;
    std::array<TArrowWindow*, 4> FArrowWindows{};

public:
    // ---- scroll bars and proportional scrolling (core/scroll_bars.cpp) ---------------------------
    ui::TScrollStyle ScrollBars() const { return FScrollBarsEx; }
    void SetScrollBars(ui::TScrollStyle value);
    TScrollType ScrollType() const { return FScrollType; }
    // On a grid with a window, ssMetro shows the two thin bars in place of the window's (ScrollBars
    // ssNone) and leaving it frees them (ScrollBars ssBoth). There is no flat scroll-bar interface
    // here: ssFlat and ssEncarta are stored and the bars stay standard ones, so ScrollColor and
    // ScrollWidth are stored only.
    void SetScrollType(TScrollType value);
    ui::TColor ScrollColor() const { return FScrollColor; }
    void SetScrollColor(ui::TColor value) { FScrollColor = value; }
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int value) { FScrollWidth = value; }
    // Thumbs as large as the visible share of the rows and columns; the bars keep the framework's
    // positions 0 .. 127.
    bool ScrollProportional() const { return FScrollProportional; }
    void SetScrollProportional(bool value);
    void UpdateVertScrollProportion();
    void UpdateHorzScrollProportion();
    // The thin bars (each made only when missing), and their removal.
    void CreateMetroScrollControls();
    void FreeMetroScrollControls();
    TScrollControl* VertScrollControl() const { return vscrlctrl; }
    TScrollControl* HorzScrollControl() const { return hscrlctrl; }
    // WM_VSCROLL and WM_HSCROLL: scroll hints, scrolling along while the thumb is dragged, the
    // in-cell scroll bar (a message whose LParam is that control), then the framework's scrolling.
    void WMVScroll(ui::TMessage& m);
    void WMHScroll(ui::TMessage& m);
    // The thin bars repaint; an open editor's cell gets its focus frame back once it is in view
    // again, and loses it while it is out of view.
    void TopLeftChanged() override;
    // The control that serves the in-cell scroll bars, and the cell it serves.
    ui::TScrollBar* CellScrollBar() const { return FScrollBar; }
    int FScrollCol = -1, FScrollRow = -1;
    THTMLHintWindow* ScrollHintWindow() const { return FScrollHintWnd; }
    bool FScrollHintShow = false;
    // Set during bulk work: the proportional thumbs are left as they are meanwhile.
    bool FScrollLock = false;
    TScrollHintType ScrollHints = shNone;
    bool ScrollSynch = false;
    // (sender, the row or column the thumb stands for, the hint text)
    std::function<void(ui::TComponent* sender, int index, QString& text)> OnScrollHint;
    // The renderer keeps one keep-line-break flag for the process: setting it on any grid sets it
    // for every grid and hint.
    bool HTMLKeepLineBreak() const { return FHTMLKeepLineBreak; }
    void SetHTMLKeepLineBreak(bool value);
    // The framework's answer, and characters too when typing searches a sorted column or cannot
    // edit.
    void WMGetDlgCode(ui::TMessage& m) override;
    // Writers of plain settings that repaint what they change. The highlight colours, like the
    // keep-line-break flag, are one pair of the renderer for every grid and hint.
    void SetHighlightColor(ui::TColor value);
    void SetHighlightTextColor(ui::TColor value);
    void SetActiveCellShow(bool value);
    void SetActiveCellColor(ui::TColor value);
    void SetActiveCellColorTo(ui::TColor value);
    void SetActiveCellFont(const ui::TFont& value);
    void SetRowIndicator(const ui::TBitmap& value);
    void SetBackGround(const TBackGround& value);
    void SetHoverButtons(const THoverButtons& value);
    void SetXYOffset(ui::TPoint value);
    // Stores the offsets without repainting.
    void UpdateXYOffset(int x, int y) { XYOffset = {x, y}; }
    // Follows the Office colour scheme while on: adapts at once and, on a grid with a window
    // (not while designed or loading), registers with the theme notifier; off unregisters.
    void SetAutoThemeAdapt(bool value);

private:
    void ShowScrollHint(int index, const QString& prefix);
    void HideScrollHint();
    bool FScrollProportional = false;
    TScrollControl* vscrlctrl = nullptr;
    TScrollControl* hscrlctrl = nullptr;
    ui::TScrollBar* FScrollBar = nullptr;
    THTMLHintWindow* FScrollHintWnd = nullptr;
    bool FHTMLKeepLineBreak = true;

public:
    ui::TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(ui::TColor value);
    TGridBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TGridBorderStyle value);
    bool AutoSize() const { return FAutoSize; }
    // Turning AutoSize on outside loading sizes the columns at once (loading sizes them in Loaded).
    void SetAutoSize(bool value) {
        const bool sizeNow = value && !FAutoSize && !IsLoading();
        FAutoSize = value;
        if (sizeNow) AutoSizeColumns(false, 10);
    }
    int FilterDropDownRow() const { return FFilterDropDownRow; }
    // Only a fixed row shows the glyphs: other values are ignored.
    void SetFilterDropDownRow(int value);

    bool AutoFilterUpdate = true;
    THoverFixedCells HoverFixedCells = hfNone;
    bool UseInternalHintClass = true;
    THintShowLargeTextPos HintShowLargeTextPos = hpCell;
    TFilterDropDownColumns FilterDropDownColumns = fdNormal;
    bool FilterDropDownMultiCol = true;
    bool FilterDropDownAuto = false;
    bool FilterDropDownCheck = false;
    QString FilterDropDownCheckUnCheckAll;
    QString XMLEncoding = QStringLiteral("ISO-8859-1");
    QString FilterDropDownClear = QStringLiteral("(All)");
    bool ShowDesignHelper() const { return FShowDesignHelper; }
    void SetShowDesignHelper(bool value);  // a change repaints
    bool FShowDesignHelper = true;
    bool EnhRowColMove = true;
    TEditorType DefaultEditor = edNormal;
    ui::TColor DisabledFontColor = 0xC0C0C0;
    ui::TColor ActiveCellColor = 0x808080;
    ui::TColor ActiveCellColorTo = ui::clNone;
    bool ActiveCellShow = false;
    bool UseDisabledFont = true;
    ui::TPoint XYOffset{2, 2};
    bool EnableWheel = true;
    int MinRowHeight = 0, MaxRowHeight = 0, MinColWidth = 0, MaxColWidth = 0;
    bool SizeGrowOnly = false;
    bool IntelliZoom = true;
    // Wheel-button panning: which directions follow the pointer, none with ipNone.
    enum TIntelliPan : std::uint8_t { ipVertical, ipHorizontal, ipBoth, ipNone };
    TIntelliPan IntelliPan = ipNone;
    bool LoadFirstRow = true;
    TInvalidEntryIcon InvalidEntryIcon = ieWarning;
    QString InvalidEntryTitle;
    QString InvalidEntryText;
    ui::TColor HintColor = ui::clInfoBk;
    ui::TColor HighlightColor = ui::clHighlight;
    ui::TColor HighlightTextColor = ui::clHighlightText;
    // The selection's look. Each writer stores a change and repaints the grid.
    ui::TColor SelectionColor() const { return FSelectionColor; }
    void SetSelectionColor(ui::TColor value);
    ui::TColor SelectionColorTo() const { return FSelectionColorTo; }
    void SetSelectionColorTo(ui::TColor value);
    ui::TColor SelectionMirrorColor() const { return FSelectionMirrorColor; }
    void SetSelectionMirrorColor(ui::TColor value);
    ui::TColor SelectionMirrorColorTo() const { return FSelectionMirrorColorTo; }
    void SetSelectionMirrorColorTo(ui::TColor value);
    ui::TColor SelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(ui::TColor value);
    bool SelectionRTFKeep = false;
    bool SelectionResizer() const { return FSelectionResizer; }
    void SetSelectionResizer(bool value);
    // The selection is outlined in SelectionRectangleColor (with SelectionResizer, a handle at its
    // bottom right).
    bool SelectionRectangle() const { return FSelectionRectangle; }
    void SetSelectionRectangle(bool value);
    // Kept in two flags: the property, and the one the painter tests (a drag picture is painted
    // without the selection while the property stays).
    bool ShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool value);
    bool HideFocusRect = false;
    bool FixedAsButtons = false;
    bool QuoteEmptyCells = true;
    ui::TColor SelectionRectangleColor = ui::clBlack;
    bool AlwaysQuotes = false;
    bool EnableHTML = true;
    // Stores and repaints unless an update is running.
    TVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment value);
    bool ShowNullDates = true;
    bool SaveFixedCells = true;
    bool SaveFixedRows = false;
    bool SaveFixedCols = false;
    bool SaveHiddenCells = false;
    bool SaveVirtCells = true;
    bool SaveWithHTML = true;
    bool ClearTextOnly = false;
    bool PrinterDriverFix = false;
    bool ExcelClipboardFormat = false;
    char16_t Delimiter = u'\0';
    bool NoDefaultDraw = false;
    QString FloatFormat = QStringLiteral("%.2f");
    QChar PasswordChar = u'*';
    bool JavaCSV = false;
    QString CheckTrue = QStringLiteral("Y");
    QString CheckFalse = QStringLiteral("N");
    int ZoomFactor = 0;
    bool FitCellsInGrid = true;
    bool FilterNormalCellsOnly = true;
    bool VirtualEdit = false;
    bool AnchorHint = false;
    TScrollBarAlways ScrollBarAlways() const { return FScrollBarAlways; }
    void SetScrollBarAlways(TScrollBarAlways value);  // stores and updates the scroll bars
    TScrollBarAlways FScrollBarAlways = saNone;
    bool AutoHideSelection = false;
    bool AutoNumAlign = false;
    bool AutoThemeAdapt = false;
    bool EditWithTags = false;
    bool EnableBlink = false;
    bool EnhTextSize = false;
    bool ExcelStyleDecimalSeparator = false;
    bool HintShowCells = false;
    bool HintShowLargeText = false;
    bool Hovering = false;
    bool HTMLHint = false;
    bool LookupHistory = false;
    bool Lookup = false;
    bool LookupCaseSensitive = false;
    int MaxComboLength = 0;
    // Stores and hands the limit to an open default editor.
    int MaxEditLength() const { return FMaxEditLength; }
    void SetMaxEditLength(int value);
    bool Multilinecells = false;
    QString EditMask;

    // ---- events --------------------------------------------------------------------------------
    TRowChangingEvent OnRowChanging;
    TColChangingEvent OnColChanging;
    TCellChangingEvent OnCellChanging;
    TRowChangedEvent OnRowChanged;
    TClickCellEvent OnClickCell;
    TScrollCellEvent OnScrollCell;
    TCellsChangedEvent OnCellsChanged;
    TGridNotifyEvent OnResize;
    TColumnSizeEvent OnUpdateColumnSize;
    TEndColumnSizeEvent OnEndColumnSize;
    TEndRowSizeEvent OnEndRowSize;
    TDragScrollEvent OnDragScroll;
    TGetEditMaskEvent OnGetEditMask;

    // ---- cell painting: hooks, visual properties, drawing pipeline, cell text --------------------
    // Fixed: footer rows, right fixed columns, else the IsFixedCell hook for the block's base cell.
    bool IsFixed(int col, int row) override;
    virtual void IsFixedCell(int col, int row, bool& isFixed);
    virtual bool IsSelectionVisible();
    bool IsHoverFixedCell(int col, int row);
    virtual void CanShowFixedDropDown(int col, bool& allow);
    bool CellIsPassword(int col, int row);
    virtual void IsPasswordCell(int col, int row, bool& isPassword);
    // Whether the cell is selected in the current selection mode; fixed cells never are.
    bool IsSelected(int col, int row);
    virtual void GetCellColor(int col, int row, ui::TGridDrawState state, ui::TBrush& brush, ui::TFont& font);
    virtual void GetCellPrintColor(int col, int row, ui::TGridDrawState state, ui::TBrush& brush,
                                   ui::TFont& font);
    virtual void GetCellBorder(int col, int row, ui::TPen& pen, TCellBorders& borders);
    virtual void GetCellAlignment(int col, int row, TAlignment& hAlign, TVAlignment& vAlign);
    virtual void GetCellWordWrap(int col, int row, bool& wordWrap);
    virtual void GetEditorType(int col, int row, TEditorType& editor);
    virtual void GetCellEditorType(int col, int row, TEditorType& editor);
    virtual void QueryCanEditCell(int col, int row, bool& canEdit);
    virtual void CanEditCell(int col, int row, bool& canEdit);
    virtual bool HasComboBox(int col, int row, TEditorType editor);
    virtual bool HasEditBtn(int col, int row, TEditorType editor);
    virtual bool HasSpinEdit(int col, int row, TEditorType editor);
    virtual bool HasFilterEdit(int col, int row);
    virtual void EvaluateCell(int col, int row, QString& text);
    void GetDefaultVisualProperties(int col, int row, ui::TFont& font, ui::TBrush& brush, ui::TColor& colorTo,
                                    ui::TColor& mirrorColor, ui::TColor& mirrorColorTo, TAlignment& ha,
                                    TVAlignment& va, bool& ww, TCellGradientDirection& gd) override;
    void GetVisualProperties(int col, int row, ui::TGridDrawState& state, bool print, bool select, bool remap,
                             ui::TBrush& brush, ui::TColor& colorTo, ui::TColor& mirrorColor,
                             ui::TColor& mirrorColorTo, ui::TFont& font, TAlignment& ha, TVAlignment& va,
                             bool& ww, TCellGradientDirection& gd) override;
    void GetFontProperties(int col, int realCol, int row, ui::TGridDrawState& state, ui::TFont& font,
                           ui::TBrush& brush);
    // HA in the low byte, VA in the high byte (real column).
    std::uint16_t CalcCellAlignment(int col, int row);
    void DrawGridCell(ui::TCanvas& canvas, int col, int row, ui::TRect rect,
                      ui::TGridDrawState state) override;
    void DrawSortIndicator(ui::TCanvas& canvas, int col, int y, int x);
    virtual QString GetFormattedCell(int col, int row);
    // The number a cell text stands for under the application's format settings (0 for other text).
    double CellFloat(int col, int row);
    bool SelectionColorMixer() const { return FSelectionColorMixer; }
    void SetSelectionColorMixer(bool value);  // stores a change and repaints
    // Stores and repaints unless the grid is loading.
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    bool NoImageAndText = false;
    ui::TFontStyles DefaultFontStyle = 0;
    // The mouse button is held down over the cells (the mouse handling sets it).
    bool MouseButtonDown = false;
    TAutoColor& AutoColor() { return *FAutoColor; }
    // Text measuring: acol is the real column (text, properties, font), dcol the displayed one
    // (the cell rectangle). Reserve keeps 17 pixels free at the right, Wrap measures inside the
    // cell width, Unlimited lifts the width limit.
    void MeasureCellText(int acol, int dcol, int row, ui::TSize& size, bool reserve, bool wrap,
                         bool unlimited);
    ui::TSize GetCellTextSize(int col, int row, bool wrap, bool reserve);
    // Renders the rich text of the cell (real column) into rect through the hidden rich edit.
    void DrawRichCell(int col, int row, ui::TRect rect, ui::TCanvas& canvas);
    // Fills FilterList with the values a column's filter drop-down offers; true when it has any.
    virtual bool GetColumnFilter(int column, bool stopAtFirst);
    QStringList& FilterList() { return FFilterList; }
    // The text a file format saves for a cell, and the store of a loaded text; col is the real
    // column, used as it is.
    virtual QString SaveCell(int col, int row);
    virtual void LoadCell(int col, int row, const QString& value);
    bool SaveWithRTF = false;
    TGetColumnFilterEvent OnGetColumnFilter;
    TCellSaveLoadEvent OnSaveCell;
    TCellSaveLoadEvent OnLoadCell;
    QStringList FFilterList;
    // The background picture in one cell's rectangle (client coordinates): the fixed picture, the
    // tiled picture continuing across cells from the first tiled column and row, the gradient.
    void DrawBackgroundFixed(ui::TCanvas& canvas, const ui::TRect& rect);
    void DrawBackgroundTiled(ui::TCanvas& canvas, int col, int row, const ui::TRect& rect);
    void DrawBackgroundGradient(ui::TCanvas& canvas, ui::TRect rect);
    // The background in the client area outside the cells (right of the last column and below the
    // last row, when they are in view): the gradient over the client area, the fixed picture, or
    // the picture tiled from the client's top left (bcAll) or the first normal cell moved by
    // XYOffset (bcNormal). Nothing while neither all rows nor all columns show, nor for a gradient
    // without ColorTo.
    void PaintBackgroundArea(ui::TCanvas& canvas);
    void DrawBackgroundAreaFixed(ui::TCanvas& canvas, const ui::TRect& rect);
    // The whole picture tiled from (rect.Left - 1, rect.Top - 1), cut at rect's right and bottom.
    void DrawBackgroundAreaTiled(ui::TCanvas& canvas, const ui::TRect& rect);
    // ---- grid painting, border and overlays (grid_paint.cpp) ----------------------------------
    // The coloured outline over the non-client border: only for the looks other than glStandard
    // and glClassic, with a border, a BorderColor and (Flat off or glCustom).
    void PaintNonClientBorder();
    // The dotted lines shown while a column or row is sized: drawn once to show, once more at the
    // same place to take away (exclusive-or), straight onto the window's surface.
    void DrawColSizingLine(int x);
    void DrawRowSizingLine(int y);
    // The design-time quick-configuration box in the bottom right corner of the client area:
    // 4 close, 1 "Allow edit", 2 "Column numbers", 3 the look line, -1 none.
    int DesignHelperHitTest(int x, int y);
    virtual void DesignHelperClick(int x, int y);
    virtual void PaintDesignHelper();
    // The grid's own answer keeps the floating footer's fixed last row from becoming current.
    virtual bool CanSelectFooter() { return false; }
    // The real column numbers in row 0 at design time (the box's "Column numbers" switch).
    bool ShowColumnNumbers = false;
    ui::TNotifyEvent OnPainted;
    // The rich edit's selection changed (RichEditSelChange fires it).
    ui::TNotifyEvent OnRichEditSelectionChange;
    void RichEditSelChange();
    // An in-place date picker's change, with the current cell (0 for a picker without a date).
    std::function<void(ui::TComponent* sender, int col, int row, double date)> OnDateTimeChange;

protected:
    void Paint() override;
    void WMNCPaint(ui::TMessage& m) override;
    void CMDesignHitTest(ui::TMessage& m) override;

private:
    int FDesignHelperChoice = -1;
    int DesignTextHeight();
    QString DesignLookText();
    // Fires OnDateTimeChange for an in-place date picker's change notice (WMNotify).
    void DateTimeChangeNotify(const ui::NMHDR& hdr);

public:
    // The hidden rich edit (conversion and measuring of rich-text cells) and the in-place rich
    // editor, made on first use, owned by the grid.
    TZvRichEdit* GetRichEdit();
    TZvRichEdit* GetInplaceRichEdit();
    TZvRichEdit* FRichEdit = nullptr;
    TZvRichEdit* FInplaceRichEdit = nullptr;
    TGridProgressAppearance& ProgressAppearance() { return *FProgressAppearance; }
    // Paints the text part of one cell (the pipeline's text step).
    void DrawCellText(TCellDrawContext& ctx);

private:
    // The steps of DrawCellText: the selection's colours (answering the link colour), the filter
    // glyph, the colours kept outside a disjunct selection, the background picture, the
    // selection rectangle's outline, and the text as HTML, rich text or plain text.
    ui::TColor SelectedTextColours(TCellDrawContext& ctx);
    void DrawFilterGlyph(ui::TCanvas& canvas, int rcol, const ui::TRect& tr);
    void KeepDisjunctColours(TCellDrawContext& ctx, ui::TColor& urlColour);
    void DrawCellBackgroundPicture(TCellDrawContext& ctx, const ui::TRect& tr);
    void DrawSelectionOutline(TCellDrawContext& ctx, const ui::TRect& tr);
    void DrawHTMLCellText(TCellDrawContext& ctx, const QString& text, ui::TColor urlColour,
                          bool sortIndicator);
    void DrawRichCellText(TCellDrawContext& ctx, ui::TRect tr, bool rtl);
    void DrawPlainCellText(TCellDrawContext& ctx, QString text, ui::TRect tr, const TPlainCellText& plain);

public:
    // Where a cell's text goes, for the painter and the pointer alike. The area: inside a fixed
    // cell's lines, shifted up by the cell's own scroll bar. Beside: that area past the offsets,
    // the graphic's room, a node row's indent and the filter type's image (`indent` takes the
    // indent of the text's first character). HTML: the rectangle the renderer lays the markup
    // out in, clear of the filter glyph and the sort mark.
    ui::TRect CellTextArea(const TCellDrawContext& ctx);
    ui::TRect TextBesideRect(const TCellDrawContext& ctx, int* indent = nullptr);
    ui::TRect HTMLTextRect(const TCellDrawContext& ctx);
    // The context the pipeline builds for a cell, as far as the text's place depends on it: the
    // indexes, the rectangle inside the grid lines less the cell's own scroll bar, the filter
    // glyph and the graphic's metrics; the canvas takes the cell's font as the pipeline sets it.
    void CellTextLayout(TCellDrawContext& ctx, ui::TCanvas& canvas, int col, int row);
    // The indexes, the filter glyph and the graphic's metrics of the context's cell.
    void CellIndexesAndGraphic(TCellDrawContext& ctx);
    ui::TScrollBar* PaintScrollBarOf(const TCellDrawContext& ctx);
    // The reading order of cell texts. The kernel lays every control out left to right, so a
    // right-to-left mode keeps the grid's layout and only reads its texts right to left, on a
    // system whose locale reads right to left (ui::PlatformFacts().RightToLeftLocale).
    TBiDiMode BiDiMode = bdLeftToRight;
    bool UseRightToLeftReading() const;
    TGridColorEvent OnGetCellColor;
    TGridColorEvent OnGetCellPrintColor;
    TGridBorderEvent OnGetCellBorder;
    TGridBorderPropEvent OnGetCellBorderProp;
    TGridAlignEvent OnGetAlignment;
    TWordWrapEvent OnGetWordWrap;
    TIsFixedCellEvent OnIsFixedCell;
    TIsPasswordCellEvent OnIsPasswordCell;
    TCanShowFixedDropDownEvent OnCanShowFixedDropDown;
    TCanEditCellEvent OnCanEditCell;
    TGetEditorTypeEvent OnGetEditorType;
    THasButtonEvent OnHasComboBox;
    THasButtonEvent OnHasEditBtn;
    THasButtonEvent OnHasSpinEdit;
    TGridGradientEvent OnGetCellGradient;
    TCustomCellDrawEvent OnCustomCellBkgDraw;
    TCustomCellDrawEvent OnCustomCellDraw;
    TFloatFormatEvent OnGetFloatFormat;

    // Per-cell query hooks (continued)
    // The hint of a cell: OnGridHint (also copied into OfficeHint's notes), then OnGridWideHint
    // (a non-empty wide hint replaces it in the cell-text encoding), then OnOfficeHint.
    virtual void GetCellHint(int col, int row, QString& hint, QString& wideHint);
    // With OnGetCellCursor only: the handler's cursor, when it is not the grid's Cursor, is shown
    // at once as the screen cursor; the grid's Cursor property is left as it is.
    virtual void GetCellCursor(int col, int row, int x, int y);
    // The grid's Font for a cell without properties; else one grid-owned font set from the cell's
    // properties, valid until the next call.
    ui::TFont& GetCellFont(int col, int row);
    // Lets OnFixedEdit choose the fixed-cell editor kind and fill its combo items.
    virtual void PrepareFixedEdit(int col, int row, TGridFixedCellEditor& editor, QStringList& values);
    virtual void SelectionChanged(int left, int top, int right, int bottom);
    // Insert key in the last row: one new row at row.
    virtual void AutoInsertRow(int row);
    // Delete in the grid: removes the row, or only clears it when it is the last data row and
    // FixedRowAlways is off; then OnAutoDeleteRow.
    virtual void AutoDeleteRow(int row);
    virtual void FilterDone();
    virtual void FilterShow(int col, bool& allow);
    virtual void FilterClose(int col);
    // CheckTrue / CheckFalse, then OnGetCheckTrue / OnGetCheckFalse for the cell.
    virtual QString GetCheckTrue(int col, int row);
    virtual QString GetCheckFalse(int col, int row);
    virtual void GetCellPrintBorder(int col, int row, ui::TPen& pen, TCellBorders& borders);
    // True when OnGetEditorType, asked from edNormal, answers edNone.
    virtual bool HasNoEditor(int col, int row);
    // Told of every caret move in the in-place editor; nothing in the grid itself.
    virtual void EditCaretMoved(const QString& text, ui::TPoint caretPos, int caretIndex);
    virtual void CanSort(int col, bool& doSort);
    // A search of the search footer ended on (col, row); -1, -1 when nothing was found.
    virtual void SearchFooterAction(const QString& value, int col, int row, TSearchAction action);
    // A cell button was clicked.
    virtual void ButtonClick(int col, int row);
    // The expand button of a cell changed to expanded; the row height follows once cells carry
    // expand buttons.
    virtual void ExpandClick(int col, int row, bool expanded);
    // The combo editor's list closed / dropped down; row and column are real indexes.
    virtual void ComboCloseUp(int row, int col);
    virtual void ComboDropDown(int row, int col);
    // The sort style, prefix and suffix under which a column's texts compare.
    virtual void GetCellFormat(int col, TSortStyle& style, QString& prefix, QString& suffix);
    // Ctrl + wheel zoomed the grid.
    virtual void IntelliZoomDone();
    // Progress of exports, finds and imports; nothing in the grid itself.
    virtual void ExportNotification(TGridExportState state, int row);
    virtual void ImportNotification(TGridImportState state, int row);
    // The click of the grid's cell button control: OnButtonClick for the current column and the
    // current real row.
    void GridButtonClick(ui::TControl* sender);
    // Set by SelectionChanged; whoever reacts to the change clears it.
    bool FSelectionChanged = false;
    TGridHintEvent OnGridHint;
    TGridWideHintEvent OnGridWideHint;
    TOfficeHintEvent OnOfficeHint;
    TCellCursorEvent OnGetCellCursor;
    TFixedEditEvent OnFixedEdit;
    TSelectionChanged OnSelectionChanged;
    TAutoDeleteRowEvent OnAutoDeleteRow;
    TGridNotifyEvent OnFilterDone;
    TFilterShowEvent OnFilterShow;
    TFilterCloseEvent OnFilterClose;
    TGetCheckEvent OnGetCheckTrue;
    TGetCheckEvent OnGetCheckFalse;
    TGridBorderEvent OnGetCellPrintBorder;
    TCanSortEvent OnCanSort;
    TSearchFooterActionEvent OnSearchFooterAction;
    TButtonClickEvent OnButtonClick;
    TExpandClickEvent OnExpandClick;
    TClickCellEvent OnComboCloseUp;
    TClickCellEvent OnComboDropDown;
    TGridFormatEvent OnGetFormat;
    TGridNotifyEvent OnIntelliZoom;

    // ---- what the settings objects ask of the grid ---------------------------------------------
    void SettingsInvalidate() override;
    void SettingsRepaintRow(int row) override;
    int SettingsFixedRows() const override;
    int SettingsColCount() const override;
    TSortIndexList& SettingsSortIndexes() override;
    void SettingsQSort() override;
    void SettingsQSortIndexed() override;
    void SettingsSetFixedGradient(TFixedGradientColor which, ui::TColor value) override;
    bool SettingsHasParent() const override;
    void SettingsApplyColumnStretch(int index, int width) override;
    // The grid's fixed-cell gradient colours (what the control look copies in).
    ui::TColor FixedGradient(TFixedGradientColor which) const { return FFixedGradient[which]; }

    // ---- Cell graphics -------------------------------------------------------------------------
    // Columns are real columns and rows displayed rows unless a name says otherwise.
    // A new empty graphic (ctNone) for the cell; any graphic it had is freed first.
    TCellGraphic* CreateCellGraphic(int col, int row);
    // Detaches and frees the cell's graphic (a shared row or virtual check box is only detached);
    // false when the cell has none.
    bool FreeCellGraphic(int col, int row);
    // FreeCellGraphic when the cell's kind is cellType, else false and nothing changes.
    bool RemoveCellGraphic(int col, int row, TCellType cellType);
    // The cell's TCellGraphic or nullptr; column 0 answers the shared row check box under
    // MouseActions.HotmailRowSelect.
    virtual TCellGraphic* GetCellGraphic(int col, int row);
    virtual TCellType GetCellType(int col, int row);
    // False only for a graphic of a kind other than ctNone or with a comment.
    virtual bool GetCellEmpty(int col, int row);
    virtual ui::TPoint GetCellGraphicSize(int col, int row);
    virtual void CalcCellGraphicSize(int col, int row, int yMargin, ui::TPoint& size);
    // The size for printing: a picture fitted into width x height, bars the cell's size, no
    // beside, above or full-size rules; the scale is not used here.
    virtual void CalcCellGraphicPrintSize(int col, int row, int width, int height, double scale,
                                          ui::TPoint& size);
    TIntList* GetCellImages(int col, int row);
    virtual ui::TImageList* GetCellImageList();
    // The image index, the bitmap's or icon's object reference, or -1.
    std::intptr_t GetCellImageSortKey(int col, int row);
    // Whether the graphic of the cell's merge base cell is one of types (false for negative indexes).
    bool HasCellGraphicOfType(int col, int row, std::initializer_list<TCellType> types);
    // The graphic of the cell's merge base cell when it is of kind type, else nullptr (a
    // GetCellGraphic of a derived grid may answer nullptr even then).
    TCellGraphic* BaseCellGraphicOfType(int col, int row, TCellType type);
    bool HasBalloon(int col, int row);
    bool IsRadio(int col, int row);
    bool HasExpand(int col, int row);
    bool HasProgress(int col, int row);
    bool HasShape(int col, int row);
    bool HasRating(int col, int row);
    bool HasScrollBar(int col, int row);
    bool HasButton(int col, int row);
    bool HasCheckBox(int col, int row);
    bool HasDataCheckBox(int col, int row);
    // A check box, radio or (unless Navigation.AllowEditButtonCells) button on the merge base cell.
    bool IsControlCell(int col, int row);
    // Rotated text (angles in degrees, brought into 0..360). AddRotated gives the cell a new
    // ctRotated graphic and the text s; SetRotated turns the cell's graphic of any kind (a new one
    // when it has none) into ctRotated, keeping the text and comment; RemoveRotated removes a
    // ctRotated graphic only; IsRotated answers the angle of a ctRotated cell.
    void AddRotated(int col, int row, int angle, const QString& s);
    void SetRotated(int col, int row, int angle);
    void RemoveRotated(int col, int row);
    bool IsRotated(int col, int row, int& angle);
    // Tri-state check boxes.
    static TCheckBoxState BoolToCheckBoxState(bool checked);
    // Raises Exception "Invalid cell" outside the real columns and rows. A row below RowCount is a
    // displayed row; one beyond it is a real row (shown, or kept by the hidden-row store).
    void AddCheckBox(int col, int row, TCheckBoxState state);
    void AddTriStateCheckBoxColumn(int col, TCheckBoxState state);
    // row is a real row; false when the cell carries no check box.
    bool GetCheckBoxState(int col, int row, TCheckBoxState& state);
    // ---- the cell graphic family (columns real, rows displayed) ------------------------------------
    // An add operation replaces the cell's graphic (and drops its comment); objects handed in stay
    // the caller's, objects made by a create operation go with the graphic. A remove operation
    // removes a graphic of its kind and repaints. Queries look at the merge base cell where named.
    void AddBitmap(int col, int row, ui::TBitmap* bmp, bool transparent, TCellHAlign hal, TCellVAlign val);
    ui::TBitmap* CreateBitmap(int col, int row, bool transparent, TCellHAlign hal, TCellVAlign val);
    ui::TBitmap* GetBitmap(int col, int row);
    bool HasBitmap(int col, int row) { return GetBitmap(col, row) != nullptr; }
    void RemoveBitmap(int col, int row) { RemoveCellGraphic(col, row, ctBitmap); }
    void AddIcon(int col, int row, ui::TIcon* icon, TCellHAlign hal, TCellVAlign val);
    ui::TIcon* CreateIcon(int col, int row, TCellHAlign hal, TCellVAlign val);
    void RemoveIcon(int col, int row) { RemoveCellGraphic(col, row, ctIcon); }
    void AddPicture(int col, int row, ui::TPicture* picture, bool transparent, TStretchMode stretchMode,
                    int padding, TCellHAlign hal, TCellVAlign val);
    ui::TPicture* CreatePicture(int col, int row, bool transparent, TStretchMode stretchMode, int padding,
                                TCellHAlign hal, TCellVAlign val);
    ui::TPicture* GetPicture(int col, int row);
    bool HasPicture(int col, int row) { return GetPicture(col, row) != nullptr; }
    void RemovePicture(int col, int row) { RemoveCellGraphic(col, row, ctPicture); }
    void AddFilePicture(int col, int row, TFilePicture* picture, bool transparent, TStretchMode stretchMode,
                        int padding, TCellHAlign hal, TCellVAlign val);
    TFilePicture* CreateFilePicture(int col, int row, bool transparent, TStretchMode stretchMode, int padding,
                                    TCellHAlign hal, TCellVAlign val);
    TFilePicture* GetFilePicture(int col, int row);
    void RemoveFilePicture(int col, int row) { RemoveCellGraphic(col, row, ctFilePicture); }
    // The image operations do nothing without GridImages.
    void AddImageIdx(int col, int row, int idx, TCellHAlign hal, TCellVAlign val);
    bool GetImageIdx(int col, int row, int& idx);
    void SetImageIdx(int col, int row, int idx);
    void RemoveImageIdx(int col, int row) { RemoveCellGraphic(col, row, ctImageList); }
    // An empty cell text becomes idx; the text is the index shown.
    void AddDataImage(int col, int row, int idx, TCellHAlign hal, TCellVAlign val);
    bool HasDataImage(int col, int row) { return HasCellGraphicOfType(col, row, {ctDataImage}); }
    // Removes a data image and empties the cell text in every case.
    void RemoveDataImage(int col, int row);
    // dir 0: side by side; any other value: stacked.
    void AddMultiImage(int col, int row, int dir, TCellHAlign hal, TCellVAlign val);
    void RemoveMultiImage(int col, int row) { RemoveCellGraphic(col, row, ctImages); }
    void AddButton(int col, int row, int bw, int bh, const QString& caption, TCellHAlign hal,
                   TCellVAlign val);
    void AddBitButton(int col, int row, int bw, int bh, const QString& caption, ui::TBitmap* glyph,
                      TCellHAlign hal, TCellVAlign val);
    ui::TBitmap* CreateBitButton(int col, int row, int bw, int bh, const QString& caption, TCellHAlign hal,
                                 TCellVAlign val);
    void RemoveButton(int col, int row);
    void RemoveBitButton(int col, int row) { RemoveCellGraphic(col, row, ctBitButton); }
    void RemoveAllButtons();
    // The button caption of (displayed column, row); PushButton draws it pushed (not on nodes).
    void SetButtonText(int col, int row, const QString& caption);
    QString GetButtonText(int col, int row);
    void PushButton(int col, int row, bool push);
    ui::TRect GetCellButtonRect(int col, int row);
    void AddProgress(int col, int row, ui::TColor fgColor, ui::TColor bkColor);
    void AddProgressEx(int col, int row, ui::TColor fgColor, ui::TColor fgTextColor, ui::TColor bkColor,
                       ui::TColor bkTextColor);
    void AddProgressFormatted(int col, int row, ui::TColor fgColor, ui::TColor fgTextColor,
                              ui::TColor bkColor, ui::TColor bkTextColor, const QString& fmt, double minimum,
                              double maximum);
    void RemoveProgress(int col, int row) { RemoveCellGraphic(col, row, ctProgress); }
    void AddZvProgress(int col, int row, int minimum, int maximum);
    void RemoveZvProgress(int col, int row) { RemoveCellGraphic(col, row, ctXPProgress); }
    void AddProgressPie(int col, int row, ui::TColor color, int value);
    void SetProgressPie(int col, int row, int value);
    void RemoveProgressPie(int col, int row) { RemoveCellGraphic(col, row, ctProgressPie); }
    void AddRangeIndicator(int col, int row, int range, ui::TColor negColor, ui::TColor posColor,
                           bool showValue);
    void RemoveRangeIndicator(int col, int row) { RemoveCellGraphic(col, row, ctRangeIndicator); }
    void AddShape(int col, int row, TCellShape shape, ui::TColor fillColor, ui::TColor lineColor,
                  TCellHAlign hal, TCellVAlign val);
    ui::TColor GetShapeColor(int col, int row);
    void SetShapeColor(int col, int row, ui::TColor fillColor);
    void RemoveShape(int col, int row) { RemoveCellGraphic(col, row, ctShape); }
    void AddRating(int col, int row, int scale, ui::TColor fillColor, ui::TColor emptyColor);
    void RemoveRating(int col, int row) { RemoveCellGraphic(col, row, ctRating); }
    virtual bool RatingChange(int col, int row, double& newRate);
    std::function<void(ui::TComponent* sender, int col, int row, double& newRate, bool& allow)>
        OnRatingChange;
    struct TScrollProp {
        int PageSize = 0;
        int Range = 0;
    };
    void AddScrollBar(int col, int row, bool autoRange);
    bool HasAutoRangeScrollBar(int col, int row);
    int GetScrollPosition(int col, int row);
    void SetScrollPosition(int col, int row, int pos);
    TScrollProp GetScrollProp(int col, int row);
    void SetScrollProp(int col, int row, TScrollProp prop);
    void RemoveScrollBar(int col, int row) { RemoveCellGraphic(col, row, ctScrollbar); }
    void AddExpand(int col, int row, int expandedHeight);
    bool ToggleExpand(int col, int row);
    bool GetExpandState(int col, int row);
    int GetExpandHeight(int col, int row, bool expanded);
    ui::TRect GetExpandButtonRect(int col, int row);
    void RemoveExpand(int col, int row) { RemoveCellGraphic(col, row, ctExpand); }
    void AddInterfacedCell(int col, int row, ui::TPersistent* object);
    ui::TPersistent* GetInterfacedCell(int col, int row);
    void RemoveInterfacedCell(int col, int row) { RemoveCellGraphic(col, row, ctInterface); }
    // A balloon rides on a check box, data check box or radio button (marked by its list there),
    // or stands as its own ctBalloon graphic; on any other graphic it is dropped.
    void AddBalloon(int col, int row, const QString& title, const QString& text, TBalloonIcon icon);
    void RemoveBalloon(int col, int row);
    bool IsBalloon(int col, int row, QString& title, QString& text, TBalloonIcon& icon);
    // Comments and error markers ride on whatever graphic the cell has.
    void AddComment(int col, int row, const QString& comment);
    void AddColorComment(int col, int row, const QString& comment, ui::TColor color);
    void SetComment(int col, int row, const QString& comment);
    QString GetComment(int col, int row);
    bool IsComment(int col, int row, QString& comment);
    void RemoveComment(int col, int row);
    void RemoveAllComments();
    void AddMarker(int col, int row, int errPos, int errLen);
    void GetMarker(int col, int row, int& errPos, int& errLen);
    void RemoveMarker(int col, int row);
    void RemoveAllMarkers();
    // An auto-range scroll bar follows its cell's text: page size the row height, range the text height.
    void CellTextChanged(int col, int row) override;

    // ---- cell graphic drawing ------------------------------------------------------------------------
    // The graphic of (real col, row) and its size and placement for the drawing pipeline; nullptr
    // without one. textBeside: whether the text is drawn beside it.
    TCellGraphic* GetCellGraphicMetrics(int col, int row, int& w, int& h, bool& textBeside, TCellHAlign& ha,
                                        TCellVAlign& va);
    // Places the context's graphic in rect next to the drawn text and paints it; rect becomes the
    // graphic's rectangle. va is the cell's vertical text alignment.
    void DrawCellContent(TCellDrawContext& ctx, ui::TRect& rect, TCellGraphic& graphic, TVAlignment va);
    void DrawCellCheckBox(ui::TCanvas& canvas, ui::TRect r, bool checked, TCheckBoxState state, bool triState,
                          TControlStyle style, bool grayed, bool enabled);
    void DrawCellRadioGroup(ui::TCanvas& canvas, ui::TRect r, bool upward, double scale, TControlStyle style,
                            int row, int col, bool selected, const QStringList* items, bool disabled,
                            bool horizontal, int index, int count);
    static double ClampPercent(double value) { return value < 0 ? 0 : value > 100 ? 100 : value; }
    // The tree lines of real column 0 of a row (the pipeline's tree step).
    void DrawTreeLines(TCellDrawContext& ctx);
    // Measures text on the canvas (size: the unrotated text), shrinks rect by 2 and moves its top
    // left corner to where text rotated by angle degrees starts for the alignments.
    void CalcRotatedTextRect(ui::TRect& rect, ui::TSize& size, TVAlignment va, TAlignment ha,
                             const QString& text, int angle);
    // The same on a given canvas (the painted cell's font).
    void PlaceRotatedText(ui::TCanvas& canvas, ui::TRect& rect, ui::TSize& size, TVAlignment va,
                          TAlignment ha, const QString& text, int angle);
    // The start point of text w wide and h high turned by angle degrees in box; with yUp (the
    // metric page) the vertical extents count as negative, so the text is still placed downward.
    static ui::TPoint RotatedTextStart(const ui::TRect& box, int w, int h, TVAlignment va, TAlignment ha,
                                       int angle, bool yUp);

    // ---- check boxes and radio buttons (rows displayed unless marked real) ------------------------
    // Raise Exception "Invalid cell" outside the real columns and rows. A data box keeps a text
    // that already is CheckTrue or CheckFalse: the text, not state, decides it.
    void AddCheckBox(int col, int row, bool state, bool data);
    void AddCheckBoxColumn(int col, bool defaultState = false, bool dataCheckBox = false);
    void RemoveCheckBox(int col, int row);
    void RemoveCheckBoxColumn(int col);
    bool HasDataCheckBoxColumn(int col);
    // row is real while rows are hidden. Every box kind answers the same with or without hidden
    // rows: plain boxes by their flag, data boxes by their text, tri-state boxes by being checked.
    bool GetCheckBoxState(int col, int row, bool& state);
    bool IsChecked(int col, int row);
    bool SetCheckBoxState(int col, int row, bool state);            // real row; no event
    bool SetCheckBoxState(int col, int row, TCheckBoxState state);  // real row; tri-state only
    bool ToggleCheckBox(int col, int row) { return ToggleCheckCell(col, row, false); }
    // A user action can be vetoed by CanEditCell. A linked undo store gets one change per toggle,
    // the value before and after it (GetUndoValue).
    virtual bool ToggleCheckCell(int col, int row, bool userAction);
    bool ChangeCheckBoxState(int col, int row, bool state);
    void CheckAll(int col);
    void UnCheckAll(int col);
    virtual void CheckBoxChange(int col, int row, bool state);
    // The colour and image pickers' selection changes: fire OnColorSelect and OnImageSelect with
    // the current cell.
    virtual void ColorSelect(int col, int row, ui::TColor colour, const QString& text);
    virtual void ImageSelect(int col, int row, int index);
    // The pointer left the hover-button form: it hides.
    virtual void ButtonFormMouseLeave();
    bool IsInCheckBox(int col, int row, int x, int y);
    void AddRadioButton(int col, int row, bool state = false);
    void AddRadioButtonGroup(int col, int row, TRadioButtonGroup group, bool state = false);
    void AddRadioButtonColumn(int col);
    void AddRadioButtonGroupColumn(int col);
    void RemoveRadioButton(int col, int row);
    void RemoveRadioButtonColumn(int col);
    bool HasRadioButton(int col, int row);
    bool HasRadioButtonGroup(int col, int row, TRadioButtonGroup group);
    bool IsRadioButtonChecked(int col, int row);
    bool SetRadioButtonState(int col, int row, bool state);
    void SetRadioButtonColumnIndex(int col, int index);
    int GetRadioButtonColumnIndex(int col);
    // Checks the button and unchecks the checked buttons next to it in its group's direction, up
    // to the first cell without a radio button.
    virtual bool SelectRadioButton(int col, int row, bool userAction);
    // A radio group: one cell showing a list of options; the list is the caller's.
    void AddRadio(int col, int row, int dirRadio, int idxRadio, QStringList* items);
    // The same with a new list the graphic owns, returned for filling.
    QStringList* CreateRadio(int col, int row, int dirRadio, int idxRadio);
    bool GetRadioIdx(int col, int row, int& idxRadio);
    bool SetRadioIdx(int col, int row, int idxRadio);
    QStringList* GetRadioStrings(int col, int row);
    void RemoveRadio(int col, int row);
    // Steps the group to its next option (wrapping) and writes it into the cell; always false.
    bool AdvanceRadioIdx(int col, int row, bool userAction);
    QString GetUndoValue(int col, int row) override;
    void SetUndoValue(int col, int row, const QString& value) override;
    void EndEditForUndo() override;
    void UndoInsertRows(int row, int count, int hiddenAbove) override;
    void UndoRemoveRows(int row, int count) override;
    void UndoReorderRows(int first, const std::vector<int>& from) override;
    void UndoMoveColumn(int from, int to) override;
    void UndoSwapColumns(int col1, int col2) override;
    void UndoSortState(const TSortState& state) override;
    void UndoColCount(int count) override { SetColCount(count); }
    // The sort the header shows now (sort column, direction, index list).
    TSortState CurrentSortState() const;
    void UndoMoveRows(int first, int to, int count) override {
        if (count == 1)
            MoveRow(first, to);
        else
            MoveRows(first, to > first ? to + count : to, count);
    }
    int HiddenRowsAbove(int row) const override;
    // Where an insertion at row puts its rows (the last row, or above a floating footer's row).
    int InsertionRow(int row) const;
    // Rows first .. old - 1 that a lower row count cuts off: before the count changes, the merged
    // blocks with cells there are split (a block reaching into them from above is cut to the rows
    // that stay), and the rows' real indexes are answered; once it changed, the rows' cells and
    // properties go and the hidden rows below them move up (`DropRowsCut`).
    std::vector<int> CutRowsFrom(int first, int old);
    void DropRowsCut(int first, int old, const std::vector<int>& real);
    // Hidden rows with a real index in fromReal .. toReal - 1 move down by count.
    void RaiseHiddenRows(int fromReal, int toReal, int count);
    std::function<void(ui::TComponent* sender, int col, int row, bool state)> OnCheckBoxChange;
    // Whether the cell (below a vertical block: the row under it) is on the sort row with the sort
    // glyph shown and more than one data row.
    bool HasSortIndicator(int col, int row);

    // ---- cell property accessors (real columns, displayed rows) -----------------------------------
    // Getters create no properties (WordWraps excepted, which answers the new properties' value);
    // setters create them. Colors, the font setters, Alignments, ReadOnly and WordWraps repaint
    // the cell unless an update is running; ColorsTo and Gradients always do.
    ui::TColor GetColors(int col, int row);
    void SetColors(int col, int row, ui::TColor value);
    ui::TColor GetColorsTo(int col, int row);
    void SetColorsTo(int col, int row, ui::TColor value);
    TCellGradientDirection GetGradients(int col, int row);
    void SetGradients(int col, int row, TCellGradientDirection value);
    ui::TColor GetFontColors(int col, int row);
    void SetFontColors(int col, int row, ui::TColor value);
    ui::TFontStyles GetFontStyles(int col, int row);
    void SetFontStyles(int col, int row, ui::TFontStyles value);
    int GetFontSizes(int col, int row);
    void SetFontSizes(int col, int row, int value);
    QString GetFontNames(int col, int row);
    void SetFontNames(int col, int row, const QString& value);
    TAlignment GetAlignments(int col, int row);
    void SetAlignments(int col, int row, TAlignment value);
    bool GetReadOnly(int col, int row);
    void SetReadOnly(int col, int row, bool value);
    bool GetWordWraps(int col, int row);
    void SetWordWraps(int col, int row, bool value);
    void SetCellFont(int col, int row, const ui::TFont& font);
    // Row colours over the real columns from FixedCols; clNone releases the properties of cells
    // that hold nothing else (no graphic, user object or merged block).
    void SetRowColor(int row, ui::TColor color);
    void SetRowColorTo(int row, ui::TColor color);
    void SetRowFontColor(int row, ui::TColor color);
    // A control placed over the cell; the caller keeps owning it. A cell counts once however often
    // it is given a control.
    ui::TControl* GetCellControls(int col, int row);
    void SetCellControls(int col, int row, ui::TControl* control);
    int NumCellControls() const { return FNumCellControls; }
    // Grid settings whose writers repaint or apply what they store.
    // The image list of image-list, data-image and multi-image cells; not owned (forgotten when
    // freed); no repaint.
    ui::TImageList* GridImages() const { return FGridImages; }
    void SetGridImages(ui::TImageList* value);
    ui::TColor URLColor() const { return FURLColor; }
    void SetURLColor(ui::TColor value);
    bool URLShow() const { return FURLShow; }
    void SetURLShow(bool value);
    // Cell texts that are web addresses are displayed as links (GetDisplText).
    bool URLShowInText() const { return FURLShowInText; }
    void SetURLShowInText(bool value);
    bool URLFull() const { return FURLFull; }
    void SetURLFull(bool value);
    // The normal header gradient; system colours are stored as their RGB values.
    ui::TColor VUDGradientFrom() const { return FFixedGradient[fgFrom]; }
    void SetVUDGradientFrom(ui::TColor value) { SetVUDGradient(fgFrom, value); }
    ui::TColor VUDGradientTo() const { return FFixedGradient[fgTo]; }
    void SetVUDGradientTo(ui::TColor value) { SetVUDGradient(fgTo, value); }
    ui::TColor VUDGradientMirrorFrom() const { return FFixedGradient[fgMirrorFrom]; }
    void SetVUDGradientMirrorFrom(ui::TColor value) { SetVUDGradient(fgMirrorFrom, value); }
    ui::TColor VUDGradientMirrorTo() const { return FFixedGradient[fgMirrorTo]; }
    void SetVUDGradientMirrorTo(ui::TColor value) { SetVUDGradient(fgMirrorTo, value); }
    TFormatType FormatType() const { return FFormatType; }
    void SetFormatType(TFormatType value);
    // Fits the height to whole rows at once and at every later bounds change.
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool value);
    // The application's hints show in the grid's HTML hint window while on.
    bool UseHTMLHints() const { return FUseHTMLHints; }
    void SetUseHTMLHints(bool value);
    // The control's cursor, also remembered as the one the grid restores after showing a link or
    // sizing cursor.
    void SetCursor(ui::TCursor value);
    // The framework's sizing test, then OnColumnSize (only from the header rows) and OnRowSize
    // (only from the fixed columns) may refuse.
    void CalcSizingState(int x, int y, ui::TGridState& state, int& index, int& sizingPos,
                         int& sizingOfs) override;
    // Repaints the last fixed row's and column's cells of the old and the new current cell.
    void RepaintActiveCellHeaders(int oldCol, int oldRow, int newRow, int newCol);
    // True when cell borders are drawn (OnGetCellBorder or OnGetCellBorderProp is assigned).
    bool HasCellBorders() override;
    virtual void CanAddRow(bool& canAdd);
    virtual void CanAddCol(bool& canAdd);
    virtual void CanInsertRow(int row, bool& canInsert);
    std::function<void(ui::TComponent* sender, int col, bool& allow)> OnColumnSize;
    std::function<void(ui::TComponent* sender, int row, bool& allow)> OnRowSize;
    std::function<void(ui::TComponent* sender, bool& canAdd)> OnCanAddRow;
    std::function<void(ui::TComponent* sender, bool& canAdd)> OnCanAddCol;
    std::function<void(ui::TComponent* sender, int row, bool& canInsert)> OnCanInsertRow;

    // ---- Row tree nodes ------------------------------------------------------------------------
    // A node is the ctNode graphic of column 0 of its row: CellIndex the span (rows covered, its
    // own included; 0 reaches to the next node row), CellBoolean contracted, CellErrFrom the child
    // rows inserted under it. Column 0's NodeLevel counts the nodes covering a row. Contracted
    // rows live in the hidden-row store under their own tag (kHiddenByNode). The operations named
    // in the comments take real rows; the queries take displayed rows.
    TCellNode& CellNode() { return *FCellNode; }
    // real row; nothing for span <= 0; the span is clipped to the rows from the node down.
    void AddNode(int row, int span);
    void MarkSummaryRow(int row);  // real row
    bool IsNode(int row);
    bool IsSummary(int row);
    bool GetNodeState(int row);
    void SetNodeState(int row, bool contracted);
    int GetNodeLevel(int row);
    int GetNodeSpan(int row);
    void SetNodeSpan(int row, int span);
    void UpdateNodeSpan(int row, int delta);
    int GetSubNodeCount(int row);
    void UpdateSubNodeCount(int row, int delta);
    void ExpandNode(int row);    // real row
    void ContractNode(int row);  // real row
    void DoExpandNode(int row);  // real row
    void ExpandAll();
    void ContractAll();
    void RemoveNode(int row);  // real row
    void RemoveAllNodes();
    int GetParentRow(int row);
    // 0 a node row, 2 the next row continues the level, 1 the row ends its branch.
    int GetNodeSpanType(int row);
    bool IsInNodeGlyph(int row, int x);
    bool HasNodes() override { return FNumNodes > 0; }
    int RowIndent(int row) override;
    int NumNodes() const { return FNumNodes; }
    void InsertNormalRow(int row);               // real row
    void RemoveNormalRow(int row);               // real row
    void InsertChildRow(int row, int insertAt);  // real row
    void RemoveChildRow(int row);                // real row
    static constexpr int kHiddenByNode = -2;

    // ---- Typed cell values ---------------------------------------------------------------------
    void GetDisplText(int col, int row, QString& value) override;
    // Integers and floats; columns real, rows displayed (Ints, Floats) or real (AllInts, AllFloats).
    // The getters raise VEvuDiraVeduz "Cell does not contain integer value" / "Cell does not
    // contain a float value".
    void SetInts(int col, int row, int value);
    int GetInts(int col, int row);
    void SetAllInts(int col, int row, int value);
    int GetAllInts(int col, int row);
    void SetFloats(int col, int row, double value);
    double GetFloats(int col, int row);
    void SetAllFloats(int col, int row, double value);
    double GetAllFloats(int col, int row);
    virtual QString GetFloatFormat(int col, int row);
    // The VALUE of the CONTROL tag with that ID in the cell text.
    QString GetCtrlVal(int col, int row, const QString& id);
    void SetCtrlVal(int col, int row, const QString& id, const QString& value);
    // Real rows, hidden ones included (AllCells, AllGridCells, AllObjects).
    QString GetCellsEx(int col, int row);
    void SetCellsEx(int col, int row, const QString& value);
    QString GetGridCellsEx(int col, int row);
    void SetGridCellsEx(int col, int row, const QString& value);
    // Text is UTF-16 throughout, so the wide forms are the same cells.
    QString GetWideCellsEx(int col, int row) { return GetCellsEx(col, row); }
    void SetWideCellsEx(int col, int row, const QString& value) { SetCellsEx(col, row, value); }
    std::uintptr_t GetObjectsEx(int col, int row);
    void SetObjectsEx(int col, int row, std::uintptr_t value);
    // The item (texts and cell properties) of the hidden row whose real index is idx, nullptr
    // when no such row is hidden.
    TGridItem* GetHiddenRowStrings(int idx);
    // The raw per-cell properties of a cell addressed by real row.
    TCellProperties* GetGridObjectEx(int col, int row);
    int GetAllColWidths(int col) const;
    void SetAllColWidths(int col, int value);
    int GetAllColCount() const { return ColCount() + NumHiddenColumns(); }
    int GetAllRowCount() const { return RowCount() + NumHiddenRows(); }
    int SortedRowIndex(int row);
    int UnSortedRowIndex(int row);
    QString GetUnSortedCell(int col, int row);
    void SetUnSortedCell(int col, int row, const QString& value);
    // The cell of the column that was col before columns were moved.
    QString GetOriginalCells(int col, int row);
    void SetOriginalCells(int col, int row, const QString& value);
    QString GetStrippedCell(int col, int row);
    int GetLinesInCell(int col, int row);
    // The current cell, moved to the base cell of its block.
    virtual QString GetCurrentCell();
    virtual void SetCurrentCell(const QString& value);
    virtual QString GetCurrentCellVirtual();
    virtual QString GetGridCellText(int col, int row);
    // The framework editor's text of the cell's merge base cell (tags removed unless
    // EditWithTags); sets FNoEditChange, which the editing code clears once it filled its editor.
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString& value) override;
    bool FNoEditChange = false;
    // The editor kind of the cell being edited, as the editing code records it.
    TEditorType EditControl = edNormal;
    TEditorType GetCurrentEditor() const { return EditControl; }
    // The edit-text store on the current cell's base cell (the editors' paste).
    virtual void SetCurrentCellEditText(const QString& value);
    // Rich-text cells: the cell text holds RTF.
    void CellToRich(int col, int row, ui::TCustomRichEdit& richEditor);
    QString RichToString(ui::TCustomRichEdit& richEditor);
    void RichToCell(int col, int row, ui::TCustomRichEdit& richEditor);
    // "7.5.3.0": the packed version as four bytes, high to low; SetVersion does nothing.
    QString GetVersion();
    void SetVersion(const QString&) {}
    virtual bool SpareBoolHook() { return false; }

    // ---- Filtering -----------------------------------------------------------------------------
    // The conditions are kept independently of FilterActive; each ApplyFilter hides the failing
    // data rows as one more filter level, which RemoveLastFilter shows again.
    TFilter& Filter() { return *FFilter; }
    bool FilterActive() const { return FFilterActive; }
    void SetFilterActive(bool value);
    // Whether a displayed row passes the conditions (then OnCustomFilter decides).
    virtual bool MatchFilter(int row);
    void FilterRow(int row);
    void ApplyFilter();
    // Shows the top level's rows again and drops it with the last condition; true while more
    // than one level is left.
    bool RemoveLastFilter();
    void RemoveAllFilters();
    // Incremental "contains" filtering for a search box (col -1: the whole row): one more
    // character stacks a level, one less pops it, anything else starts over.
    void NarrowDown(const QString& condition, int col = -1) { NarrowDown(condition, false, col); }
    void NarrowDown(const QString& condition, bool removeAccented, int col);
    bool IsNarrowDown() const { return FIsNarrowDown; }
    std::function<void(ui::TComponent* sender, int row, bool& acceptRow)> OnCustomFilter;
    std::function<void(ui::TComponent* sender, int progress)> OnFilterProgress;

    // ---- the filter drop-down and the filter-edit row -----------------------------------------
    TFilterDropDown& FilterDropDown() { return *FFilterDropDown; }
    TFilterEdit& FilterEdit() { return *FFilterEdit; }
    void SetFilterEdit(const TFilterEdit& value) { FFilterEdit->Assign(&value); }
    TDropList& DropList() { return *FDropList; }
    TDropCheckList& DropCheckList() { return *FDropCheckList; }
    ui::TPopupMenu& FilterPopup() { return *FFltrPopup; }
    // The nine filter-type images of the filter-edit row and its menu, in TFilterType order.
    ui::TImageList& FilterTypeImages() { return *FFltrList; }
    bool FilterIncremental = false;
    // The column whose list is open, -1 while none is.
    int FilterCol() const { return FFilterCol; }
    void SetFilterCol(int col) { FFilterCol = col; }
    virtual void FilterListSelect(int itemIndex);
    virtual void FilterCheckListSelect(int itemIndex);
    virtual void GetFilterCheckTrue(int col, QString& value);
    virtual void GetFilterCheckFalse(int col, QString& value);
    // The column's filter-edit text as its condition of that type (ftNone keeps the type).
    void ApplyFilterEdit(int col, TFilterType filterType);
    virtual void FilterEditUpdate(int col, const QString& condition, TFilterType filterType);
    std::function<void(ui::TComponent* sender, int col, bool& hasFilter)> OnHasFilterEdit;
    std::function<void(ui::TComponent* sender, int col, const QString& condition, TFilterType type)>
        OnFilterEditUpdate;
    std::function<void(ui::TComponent* sender, int column, int itemIndex, const QString& friendlyName,
                       QString& condition)>
        OnFilterSelect;
    std::function<void(ui::TComponent* sender, int column, int itemIndex, const QString& friendlyName,
                       QString& condition, ui::TCheckListBox& checkList)>
        OnFilterCheck;
    std::function<void(ui::TComponent* sender, int column, int itemIndex, bool state,
                       ui::TCheckListBox& checkList)>
        OnFilterCheckClick;

    // ---- Grouping --------------------------------------------------------------------------------
    TGrouping& Grouping() { return *FGrouping; }
    // The column the grid is grouped by, -1 when not grouped; -1 ungroups, above 0 groups.
    int GroupColumn() const { return FGroupColumn; }
    void SetGroupColumn(int value);
    virtual void Group(int colIndex);
    virtual void UnGroup();
    virtual void SubGroup(int colIndex);
    virtual void SubUnGroup(int colIndex);
    // True while Group, UnGroup or SubGroup runs.
    bool IsGrouping() const { return FIsGrouping; }
    // One calculation per expanded group into its summary row (or header row without summaries):
    // 1 sum, 2 average, 3 minimum, 4 maximum, 5 count, 6 OnGroupCalc, 7 distinct, 8 deviation.
    void GroupCalc(int colIndex, int method);
    void GroupSum(int colIndex);
    void GroupAvg(int colIndex);
    void GroupMin(int colIndex);
    void GroupMax(int colIndex);
    void GroupCount(int colIndex);
    void GroupCustomCalc(int colIndex) { GroupCalc(colIndex, 6); }
    void GroupDistinct(int colIndex) { GroupCalc(colIndex, 7); }
    void GroupStdDev(int colIndex) { GroupCalc(colIndex, 8); }
    TGroupCalcEvent OnGroupCalc;

    // ---- Column, row, rectangle and selection calculations --------------------------------------
    // Rows -1 in either bound: the normal rows. A range beyond the shown rows reads real rows.
    double ColumnSum(int col, int fromRow, int toRow);
    double ColumnAvg(int col, int fromRow, int toRow);
    double ColumnMin(int col, int fromRow, int toRow);
    double ColumnMax(int col, int fromRow, int toRow);
    double ColumnStdDev(int col, int fromRow, int toRow);
    double ColumnDistinct(int col, int fromRow, int toRow);
    double ColumnCount(int col, int fromRow, int toRow);
    double ColumnCustomCalc(int col, int fromRow, int toRow);
    double DoGroupCalc(int col, int fromRow, int toRow);
    double RowSum(int row, int fromCol, int toCol);
    double RowAvg(int row, int fromCol, int toCol);
    double RowMin(int row, int fromCol, int toCol);
    double RowMax(int row, int fromCol, int toCol);
    double RectCalc(const ui::TGridRect& gr, TCalcType calcType);
    double RectSum(const ui::TGridRect& gr) { return RectCalc(gr, ctSum); }
    double RectAvg(const ui::TGridRect& gr) { return RectCalc(gr, ctAvg); }
    double RectMin(const ui::TGridRect& gr) { return RectCalc(gr, ctMin); }
    double RectMax(const ui::TGridRect& gr) { return RectCalc(gr, ctMax); }
    double SelectionSum() { return RectSum(Selection()); }
    double SelectionAvg() { return RectAvg(Selection()); }
    double SelectionMin() { return RectMin(Selection()); }
    double SelectionMax() { return RectMax(Selection()); }
    TGroupCalcEvent OnColumnCalc;

    // ---- Find and replace ---------------------------------------------------------------------
    // start (-1, -1) tests the first cell (the last one backward); the answer is the matching
    // cell, (-1, -1) when none. The scan never wraps round.
    ui::TPoint Find(ui::TPoint start, const QString& s, TFindParams params);
    ui::TPoint FindWide(ui::TPoint start, const QString& s, TFindParams params);
    ui::TPoint FindFirst(const QString& s, TFindParams params);
    ui::TPoint FindNext();
    // Every occurrence of orig in each matching cell (without case) becomes replacement; the
    // number of cells written.
    int Replace(const QString& orig, const QString& replacement, TFindParams params);
    // The first row whose sort-column text starts with s (upper case), -1 when none.
    int Search(const QString& s);
    // The first data row satisfying every column condition, -1 when none; raises rtl::Exception
    // "Array size of parameters not matching" for arrays of different lengths.
    int FindMulti(const QStringList& conditions, const std::vector<int>& columns,
                  const std::vector<TSearchType>& searchTypes, const std::vector<bool>& caseSensitive,
                  bool autoGoto);
    bool FindBusy() const { return FFindBusy; }
    TFindParams FindParams() const { return FFindParams; }
    ui::TPoint SearchCell{-1, -1};
    QString SearchCache;
    QString SearchCacheWide;
    int FindCol = 0;
    int FindRow = 0;

    // ---- Highlighting, marking and cell checking -----------------------------------------------
    void HilightInCell(bool doCase, int col, int row, const QString& hiText, bool fullText = false);
    void HilightInCol(bool doFixed, bool doCase, int col, const QString& hiText, bool fullText = false);
    void HilightInRow(bool doFixed, bool doCase, int row, const QString& hiText, bool fullText = false);
    void HilightInGrid(bool doFixed, bool doCase, const QString& hiText, bool fullText = false);
    void MarkInCell(bool doCase, int col, int row, const QString& hiText);
    void MarkInCol(bool doFixed, bool doCase, int col, const QString& hiText);
    void MarkInRow(bool doFixed, bool doCase, int row, const QString& hiText);
    void MarkInGrid(bool doFixed, bool doCase, const QString& hiText);
    void UnHilightInCell(int col, int row);
    void UnHilightInCol(bool doFixed, int col);
    void UnHilightInRow(bool doFixed, int row);
    void UnHilightInGrid(bool doFixed);
    void UnMarkInCell(int col, int row);
    void UnMarkInCol(bool doFixed, int col);
    void UnMarkInRow(bool doFixed, int row);
    void UnMarkInGrid(bool doFixed);
    // True when no checked cell changed; without a CellChecker always true.
    bool CheckCell(int col, int row);
    bool CheckCells(int fromCol, int fromRow, int toCol, int toRow);
    bool CheckCol(bool doFixed, int col);
    bool CheckRow(bool doFixed, int row);
    bool CheckGrid(bool doFixed);

    // ---- the floating footer --------------------------------------------------------------------
    TFloatingFooter& FloatingFooter() { return *FFloatingFooter; }
    TFooterPanel* FooterPanel() const { return FFooterPanel; }
    virtual TFooterPanel* CreateFooterPanel();
    virtual void CalcFooterColumns(int col);
    void UpdateFooter();
    void LastRowChanged() override;
    TCalcFooterEvent OnFooterCalc;
    TFooterPaintEvent OnFooterPaint;
    TGridNotifyEvent OnCreatedFloatingFooter;

    // ---- fills, dates and times ---------------------------------------------------------------------
    void TextFill(bool doFixed, const QString& text);
    // fmt takes the column and then the row as integers.
    void FormatFill(bool doFixed, const QString& fmt);
    // Integers 0 .. bound - 1 (0 for a bound below 1).
    void RandomFill(bool doFixed, int bound);
    void LinearFill(bool doFixed);
    void SetDates(int col, int row, double value);
    double GetDates(int col, int row);
    void SetTimes(int col, int row, double value);
    double GetTimes(int col, int row);
    void ClearColumnHeaders();
    void ClearRowHeaders();
    virtual void AppendRow() { SetRowCount(RowCount() + 1); }
    TDragDropSettings& DragDropSettings() { return *FDragDropSettings; }
    void SetDragDropSettings(const TDragDropSettings& value) { FDragDropSettings->Assign(&value); }
    // DragDropSettings.OleDropTarget's effect (grid/services/grid_drag_drop.cpp): on makes the
    // grid's drop target and registers it while the window exists (not at design time), off
    // revokes it. The window's destruction revokes too, and a window made anew registers again.
    void OleDropTargetChanged(bool on);
    void RegisterOleDropTarget();
    void RevokeOleDropTarget();
    bool OleDropTargetAssigned() const { return FOleDropTargetAssigned; }
    // Hands DragDropSettings' OleAcceptText, OleAcceptFiles and OleAcceptURLs to the drop target.
    void ApplyOleAcceptSettings();
    TBalloonSettings& Balloon() { return *FBalloon; }
    void SetBalloon(const TBalloonSettings& value) { FBalloon->Assign(&value); }
    // The balloon tool tips of the cells: one tool-tip window for the whole grid that asks the grid
    // for each tip (WM_NOTIFY TTN_GETDISPINFO). BalloonInit makes it (once), BalloonDone frees it.
    void BalloonInit();
    void BalloonDone();
    ui::TToolTipWindow* BalloonWindow() const { return FBalloonWindow; }
    // The tip of a cell: its text as plain text (tabs as blanks, leading line breaks and tabs
    // dropped, more than 2048 characters cut to 2045 and "..."), title " " and the information
    // icon unless the cell's balloon or OnCellBalloon give others; a title of more than 100
    // characters is cut to 97 and "...".
    void BalloonTip(int col, int row, QString& title, QString& text, TBalloonIcon& icon);
    std::function<void(ui::TComponent* sender, int col, int row, QString& title, QString& text,
                       TBalloonIcon& icon)>
        OnCellBalloon;
    // The cell of the last tip given.
    ui::TPoint LastBalloonCell() const { return FLastBalloonCell; }
    TShowModified& ShowModified() { return *FShowModified; }
    void SetShowModified(const TShowModified& value) { FShowModified->Assign(&value); }

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    void Resize() override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    // Moves the column (displayed indexes) in the cell store, the hidden rows, the column order
    // and the hidden-column flags and widths, all at real indexes.
    void ColumnMoved(int fromIndex, int toIndex) override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    // The framework's text editor never stands over a check box of the current cell.
    void HideEditorOverCheckBox();
    void Notification(ui::TComponent* component, ui::TOperation operation) override;
    bool RefersTo(const ui::TComponent* c) const override;
    // The hovered and pressed header colours a new grid draws with: its control look's defaults.
    void InitFixedStateColors();
    // The drag-scroll timer's tick.
    void DragScrollTimerTick();
    void StopDragScroll();
    // The look writer's work after the new look is stored: the look's colour preset.
    virtual void ApplyLook(TGridLook look);

    // Set by the editing code to swallow one repaint.
    bool FEditChange = false;
    // Set while the grid moves the current cell itself: CellChanging leaves OnCellChanging out.
    bool FDisableChange = false;
    bool FEditing = false;
    // Whether the current cell may move to (col, row): the single question every move asks.
    bool SelectCell(int col, int row) override;
    // While grouping lets pending messages run, keys and mouse input to the grid are dropped.
    void WndProc(ui::TMessage& m) override;

private:
    friend class TGridLifeCycleAccess;
    friend class TFooterPanel;
    friend class TGridDropTarget;
    friend class TGridDropSource;
    void HookSettings();
    void MergedColumnsChanged();
    bool Destroying() const { return FDestroying; }

    // life cycle
    bool FDestroying = false;
    bool FFreshlyDropped = false;
    int FStreamID = 0;
    ui::TGridRect FDropSelection{-1, -1, -1, -1};
    // While the grid's own drag of cells runs: the block a drop on this grid wrote, which a move
    // leaves in place when it removes its source (-1 when the drop landed elsewhere).
    bool FOleDragging = false;
    ui::TGridRect FOleDropWritten{-1, -1, -1, -1};
    // What the last TextToCells did with the fields: written, and those with text left out of
    // normal cells (outside the grid, not editable, refused by the paste event).
    int FTextFieldsWritten = 0, FTextFieldsLeft = 0;
    int FOleDragCol = -1;
    int FOleDragIndex = -1;
    ui::TCustomListBox* FOleDragList = nullptr;
    ui::TPoint FClipTopLeft;
    TClipOperation FClipLastOp = coCopy;
    bool FPasteAll = false;
    int FUpdateCount = 0;
    bool FSelChange = false;
    bool FIsWinXP = false, FIsWin7 = false, FIsWinVista = false, FIsComCtl6 = false;
    int FMaxRowCount = 0, FMaxColCount = 0;
    int FFixedRowsMin = 0, FFixedColsMin = 0;
    // The fixed rows the framework dropped while rows were hidden (0: none), fixed again once the
    // grid shows rows below them.
    int FFixedRowsSqueezed = 0;
    ui::TCursor FOldCursor = 0;
    std::uint32_t wheelmsg = 0;
    int wheelscrl = 0;
    std::uintptr_t FGridTimerID = 0;
    bool FThemeRegistered = false;
    std::uintptr_t FThemeHandle = 0;
    TGridLook FLook = glXP;
    TRUVIduze FStyle = tsWindowsXP;
    TColorTones FTones{{ui::clNone, ui::clNone, 0},
                       {ui::clNone, ui::clNone, 0},
                       {ui::clNone, ui::clNone, 0},
                       {ui::clNone, ui::clNone, 0},
                       {ui::clNone, ui::clNone, 0}};
    int FSelectionColorMixerFactor = 50;
    std::unique_ptr<TSearchFooter> FSearchFooter;
    TOfficeTheme FLastOfficeTheme = otUnknown;
    ui::TToolTipWindow* FBalloonWindow = nullptr;
    ui::TPoint FLastBalloonCell{-1, -1};
    void BalloonSettingsChanged();

protected:
    // The tool-tip window's questions about the cells' balloons; an in-place date picker's change
    // fires OnDateTimeChange first; every other notice as the base.
    void WMNotify(ui::TMessage& m) override;

private:
    ui::TScrollStyle FScrollBarsEx = ui::ssBoth;
    TScrollType FScrollType = ssNormal;
    ui::TColor FScrollColor = ui::clNone;
    int FScrollWidth = 0;
    ui::TColor FBorderColor = 0x808080;
    TGridBorderStyle FBorderStyle = bsSingle;
    bool FAutoSize = false;
    int FFilterDropDownRow = 0;
    // The header gradients; the normal state's four are the VUDGradient colours.
    ui::TColor FFixedGradient[14] = {ui::clWhite, 0, ui::clNone, ui::clNone};
    void SetVUDGradient(TFixedGradientColor which, ui::TColor value);
    ui::TImageList* FGridImages = nullptr;
    ui::TColor FURLColor = ui::clBlue;
    bool FURLShow = false, FURLShowInText = false, FURLFull = false;
    ui::TColor FSelectionColor = 0xEACAB6, FSelectionColorTo = ui::clNone;
    ui::TColor FSelectionMirrorColor = ui::clNone, FSelectionMirrorColorTo = ui::clNone;
    ui::TColor FSelectionTextColor = ui::clBlack;
    bool FSelectionResizer = false, FSelectionRectangle = false, FSelectionColorMixer = false;
    bool FShowSelection = true, FPaintSelection = true;
    TVAlignment FVAlignment = vtaTop;
    int FMaxEditLength = 0;
    bool FFlat = false;
    TFormatType FFormatType = ftVCL;
    bool FIntegralHeight = false;
    bool FUseHTMLHints = false;

    // dimensions
    bool FFixedRowAlways = false, FFixedColAlways = false;
    int FFixedRowHeight = 0;
    int FFixedFooters = 0, FFixedRightCols = 0;
    ui::TAlignment FDefaultAlignment = ui::taLeftJustify;
    bool FWordWrapEx = true;
    std::vector<bool> FVisibleCol;
    std::vector<int> FAllColWidths;
    int FNumHidden = 0;
    int FLastReportedRow = -1;

    // layout
    bool FIsColChanging = false;
    bool ColchgFlg = true;
    bool ColSized = false, RowSized = false;
    int Colclicked = -1, Rowclicked = -1;
    int Colclickedsize = 0, Rowclickedsize = 0;
    bool ColSizeFlg = false;
    ui::TTimer* FDragTmr = nullptr;
    TDragScrollDirection FDragScrollDirection = 0;
    IZOzeVuzuroVizeSelect* FISelect = nullptr;
    std::vector<TGridChangeNotifier*> FNotifierList;

    // owned objects
    std::unique_ptr<ui::TFont> cf;
    std::unique_ptr<TPrintSettings> FPrintSettings;
    std::unique_ptr<THTMLSettings> FHTMLSettings;
    std::unique_ptr<TSortSettings> FSortSettings;
    std::unique_ptr<TDragScrollOptions> FDragScrollOptions;
    std::unique_ptr<TControlLook> FControlLook;
    std::unique_ptr<TNavigation> FNavigation;
    std::unique_ptr<TColumnSize> FColumnSize;
    std::unique_ptr<TBands> FBands;
    std::unique_ptr<TSizeWhileTyping> FSizeWhileTyping;
    std::unique_ptr<TMouseActions> FMouseActions;
    TNotifyStringList FColumnHeaders;
    std::unique_ptr<THTMLPictureCache> FImageCache;
    TPictureContainer* FPictureContainer = nullptr;
    std::unique_ptr<TIntList> FOrigColSizes;
    std::unique_ptr<ui::TFont> FFixedFont;
    std::unique_ptr<ui::TFont> FActiveCellFont;
    TNotifyStringList FRowHeaders;
    std::vector<int> FRowSelect, FColSelect;
    std::unique_ptr<TSortIndexList> FSortIndexes;
    std::unique_ptr<TIntList> FSortRowXRef, FUnSortRowXRef, FMergedColumns;
    std::vector<std::int64_t> FSelectedCells;
    std::unique_ptr<TIntList> FSelectedRows, FModifiedRows, FEnabledRows;
    std::unique_ptr<ui::TBitmap> FRowIndicator;
    std::unique_ptr<TBackGround> FBackGround;
    std::unique_ptr<TControlList> FControlList;
    std::unique_ptr<TSyncGrid> FSyncGrid;
    std::unique_ptr<TIntList> FColumnOrder;
    THeaderDragButton* FMoveButton = nullptr;
    // The grid held the focus when an enhanced move gave it to the parent.
    bool FMoveTookFocus = false;
    // The bar cells with a scroll bar of their own are painted with (never shown itself).
    ui::TScrollBar* FPaintScrollBar = nullptr;
    std::unique_ptr<TZvHintInfo> FOfficeHint;
    std::unique_ptr<TIntList> FIgnoreColumns;
    std::unique_ptr<THoverButtons> FHoverButtons;

    // Hidden rows and columns
    std::vector<std::unique_ptr<TGridItem>> FGridItems;
    mutable std::unique_ptr<TIntList> FHiddenRowLookup;
    int FFilterLevel = 0;
    bool FHidingRows = false;  // HideRowsEx is removing the rows it hides
    void ClearHiddenRowLookup() { FHiddenRowLookup.reset(); }
    void BuildHiddenRowLookup() const;
    // A hide or a show the undo store holds, undone or redone (TBaseGrid::UndoViewRows).
    void UndoViewRows(const std::vector<int>& real, const std::vector<int>& levels, bool hide) override;
    void HideRealRows(const std::vector<int>& rows, int level);
    void ShowItems(std::vector<std::unique_ptr<TGridItem>> items);
    std::vector<std::unique_ptr<TGridItem>> TakeGridItems(const std::function<bool(const TGridItem&)>& which);
    void ShowItemsRowByRow(std::vector<std::unique_ptr<TGridItem>>& items, const std::vector<int>& at,
                           int old);
    void FreeGridItems();
    // Merged blocks kept as rows leave the store and come back (hidden_rows_cols.cpp).
    struct TBlockBeside {
        int Col, SpanX, Top, Bottom, HiddenAbove;
    };
    // Both answer the shown rows of blocks whose base cell changed (ascending).
    std::vector<int> KeepBlocksHiding(const std::vector<int>& rows);
    std::vector<TBlockBeside> BlocksBeside(const std::vector<int>& at) const;
    std::vector<int> KeepBlocksShowing(const std::vector<TBlockBeside>& beside, const std::vector<int>& at);

    // Sorting
    bool FSortIndexed = false;        // the quicksort compares by the index list
    bool FSortPivotSelected = false;  // the row flag of the row copied into the scratch row
    int SortScratchRow() const { return RowCount() + 1; }
    QString SortText(int col, int row);
    bool SortCheckState(int col, int row, const QString& text);
    int CompareForSort(int row1, int row2, int col);
    void SortRows(int col, int start, int end);
    // The same quicksort on the rows' keys read once per row, the rows moved once at the end;
    // false (nothing done) when a handler, a setting or the rows' contents need the row-by-row way.
    struct TSortKeys;
    bool SortRowsByKeys(int col, int start, int end);
    int CompareSortKeys(TSortKeys& keys, int col, int a, int b);
    void CopyToSortScratch(int row);
    void EmptySortScratch();
    // Texts and object slots of every real column and the heights of two rows change places.
    void ExchangeRowCells(int row1, int row2);
    // Before row `row` leaves its place (whole, or with `col` >= 0 only that column's cell): the
    // merged blocks the move cuts are taken apart (inside a recorded step, which undo merges
    // again), so no cell is left in a block apart from its base and every cell keeps its own text.
    // A block of one row moves whole with its row, unless column 0 stays in place
    // (`FSortKeepsColumn0`).
    void SplitBlocksCutByExchange(int row, int col = -1);
    bool FSortKeepsColumn0 = false;
    // The text a cell holds as undo writes it back: a cell a merged block covers has its own.
    QString OwnUndoValue(int col, int row);
    // Swaps the texts and cell properties of two cells; each properties object learns its new cell.
    void ExchangeCells(int col1, int row1, int col2, int row2);
    // After rows left the display: the current row stays when it still exists (with the top row as
    // it was), else the last data row becomes current; the selection shows again.
    void KeepCurrentRowAfterRowsLeft(int savedRow, int savedTop);
    template <class Body>
    void RunSort(bool indexed, bool group, Body body);

    // Row and column primitives
    void CopyRow(int from, int to);
    void EmptyRowSlots(int row);
    // Whole rows at once (texts, object slots and heights; each cell's properties learn their
    // row): the rows first..last - 1 in the order std::rotate(first, middle, last) gives, or row
    // first + k taking row first + from[k]. False, with nothing moved, when the store holds cells
    // beyond the real columns: the row primitives leave those in place, so the caller moves the
    // rows one by one.
    bool RotateRows(int first, int middle, int last);
    bool PermuteRows(int first, const std::vector<int>& from);
    void FollowOwnerRows(int first, int last);
    void ShiftRowsUp(int index, int count, int total, bool withHeights);
    void SplitBlocksInRows(int fromRow, int toRow, bool acrossOnly);
    // Splits the merged blocks that rows first..last moved so that they start at row `to` would
    // cut: those not wholly among the moved rows, wholly among the rows they pass, or wholly
    // outside both.
    void SplitBlocksCutByMove(int first, int last, int to);
    void SplitBlocksInCols(int fromCol, int toCol, bool acrossOnly);

    // Selection model
    bool FUseEnabledRows = false;

    // Column order, moves and selection hiding
    ui::TGridRect FOldSelection{};
    bool FSelHidden = false;

    // Cell graphics: the shared row check box of column 0 (HotmailRowSelect).
    std::unique_ptr<TCellGraphic> FCellGraphic = std::make_unique<TCellGraphic>();
    TCellGraphic* RowCheckBoxGraphic(int row);
    TCellGraphic* CreateHiddenCellGraphic(TGridItem& item, int col, int row);
    TCellGraphic* CreateCellGraphicAt(int col, int row);
    TCellGraphic* StateGraphic(int col, int realRow);
    bool CheckVeto(int col, int row, bool userAction, bool alwaysActive);

    // Selection rules
    bool FEditDisable = false;
    QString FEditText;
    QString FCellCache;

    // In-place editing
    ZOzeVuzuroVizeCheck* FCellChecker = nullptr;
    QStringList FComboItems;
    std::vector<std::uintptr_t> FComboObjects;
    std::vector<ui::TWinControl*> FEditorControls;  // by editor kind
    std::vector<const void*> FEditorControlMakers;  // the adapter that made each
    void ReopenOnSnapshot(int realCol, int row, const QString& value, bool wide);
    void ShowInvalidEntryBalloon();

    // Cell property accessors
    int FNumCellControls = 0;
    void RepaintUnlessUpdating(int col, int row);
    bool HasOwnBrush(const TCellProperties& props);
    void ClearRowField(int row, void (TCellProperties::*clear)(ui::TColor), bool keepColoured);

    // Row tree nodes
    std::unique_ptr<TCellNode> FCellNode;
    int FNumNodes = 0;
    bool FForceSel = false;
    TCellGraphic* NodeGraphic(int row);
    int NodeEnd(int row, const TCellGraphic& node);
    void LowerNodeLevels(int row, const TCellGraphic& node);
    void UnHideNodeRows(int fromRow, int toRow);

    // Grid text files: the CSV reader behind every CSV load entry point.
    void ReadCSVLines(QStringList& lines, bool insert, int maxRows);

    // Typed cell values
    int ReadInteger(const QString& text, bool viaFloat);
    double ReadFloat(const QString& text);

    // cell painting: the number colours and progress appearance
    std::unique_ptr<TAutoColor> FAutoColor;
    std::unique_ptr<TGridProgressAppearance> FProgressAppearance;

    // Filtering
    std::unique_ptr<TFilter> FFilter;
    bool FFilterActive = false;
    bool FIsNarrowDown = false;
    QString FLastFilter;
    int FFilterFixedRows = 0;
    std::unique_ptr<TFilterDropDown> FFilterDropDown;
    std::unique_ptr<TFilterEdit> FFilterEdit;
    TDropList* FDropList = nullptr;
    TDropCheckList* FDropCheckList = nullptr;
    ui::TPopupMenu* FFltrPopup = nullptr;
    std::unique_ptr<ui::TImageList> FFltrList;
    int FFilterCol = -1;
    TFilterData& AddNarrowDownCondition(const QString& condition, bool removeAccented, int col, bool quote);
    void ShowFilteredRowsAgain();

    // Grouping
    std::unique_ptr<TGrouping> FGrouping;
    int FGroupColumn = -1;
    QString FGroupCaption, FGroupFooter;
    int FGroupWidth = 0;
    bool FIsGrouping = false;
    void ApplyRowColours(int row, bool header);
    void AddSummaryRow(int row);
    void MergeGroupRow(int row, int fromCol, bool header);

    // Column calculations
    void ResolveColumnRange(int& fromRow, int& toRow);
    bool ColumnRangeIsReal(int toRow);
    bool CountsInColumn(int col, int row, bool real);
    double ColumnValue(int col, int row, bool real);

    // Find and replace
    bool FFindBusy = false;
    TFindParams FFindParams;
    QStringList FConditions;
    std::vector<int> FColumns;
    std::vector<bool> FCase;
    bool MatchCellText(int col, int row, bool wide);
    ui::TPoint FindCellMatch(ui::TPoint start, const QString& s, TFindParams params, bool wide);
    bool MatchFindMultiRow(int row);

    // Highlighting and marking
    void TagRange(int fromCol, int fromRow, int toCol, int toRow, const QString& text, const QString& tag,
                  bool fullText, bool doCase);
    void UnTagRange(int fromCol, int fromRow, int toCol, int toRow, const QString& tag);

    // The floating footer
    std::unique_ptr<TFloatingFooter> FFloatingFooter;
    TFooterPanel* FFooterPanel = nullptr;

    // Small settings
    std::unique_ptr<TDragDropSettings> FDragDropSettings;
    std::unique_ptr<ui::IDropTarget> FOleDropTarget;
    bool FOleDropTargetAssigned = false;
    std::unique_ptr<TBalloonSettings> FBalloon;
    std::unique_ptr<TShowModified> FShowModified;

    // Fills
    template <typename Fill>
    void FillCells(bool doFixed, Fill fill);
};

// The text with each occurrence of text wrapped in the highlight ("hi") or error mark ("e") tag, and
// without those tags again.
QString HilightText(bool doCase, const QString& s, const QString& text);
QString MarkText(bool doCase, const QString& s, const QString& text);
QString UnHilightText(const QString& s);
QString UnMarkText(const QString& s);

// Whether the graphic of the merge base cell keeps its state in the cell text (data check box,
// data image, virtual or row check box); printing leaves the text of such cells out.
bool HasDataCellGraphic(ZOzeVuzuroVize& grid, int col, int row);

// ---- unit start-up and process-wide values ------------------------------------------------------

// Once per process before any grid: OLE, the window hook, the class registrations, the clipboard
// format and the window messages. A second call does nothing. GridUnitShutdown undoes it.
void GridUnitStartup();
void GridUnitShutdown();
bool GridUnitStarted();

// The grid whose floating focus frame is shown, or nullptr.
ZOzeVuzuroVize* FocusFrameGrid();
void SetFocusFrameGrid(ZOzeVuzuroVize* grid);
// Whether the common-controls library is 4.70 or later (set at unit start-up).
bool ComCtrls470();
// The registered clipboard format "ZOzeVuzuroVize Cells" and the registered window messages
// (16-bit values, 0 before the unit start-up).
std::uint16_t CF_GRIDCELLS();
std::uint16_t WM_GRIDEDITDONE();
std::uint16_t WM_GRIDEDITSHOW();
std::uint16_t WM_GRIDEDITPROP();
std::uint16_t WM_DTPSHIFTFOCUS();
// The cursor over links in cells (the hand point, -21, after any grid construction).
ui::TCursor LinkCursor();
void SetLinkCursor(ui::TCursor cursor);
// The window-procedure hook's id while installed, 0 otherwise.
int GridHookHandle();

// Locale values of the application's format settings, read at each call.
QChar LocaleTimeSeparator();
QChar LocaleDateSeparator();
QChar LocaleThousandSeparator();
QChar LocaleDecimalSeparator();
QString LocaleShortDateFormat();
QString LocaleShortTimeFormat();
QString LocaleLongTimeFormat();

// The most significant 32 bits of a module's file version (major high word, minor low word); -1
// when it has none.
int GetFileVersionNumber(const QString& fileName);

// The names the unit registers with the framework's class table, in order.
const QStringList& GridClassNames();

}  // namespace grid
