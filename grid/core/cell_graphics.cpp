// The cell graphics model: the graphic record, and the grid's operations that create, find,
// classify, measure and remove a cell's graphic, with the tri-state check boxes built on them.
#include "grid/core/cell_graphics.h"

#include <algorithm>

#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "platform/rtl/numeric.h"
#include "platform/ui/image_list.h"

namespace grid {

// ---- the record --------------------------------------------------------------------------------

TBaseCellGraphic::~TBaseCellGraphic() {
    ReleaseObjects();
}

// The kind decides which reference is freed, so this must run while FCellType still names the kind
// that holds the objects; SetRotated calls it just before SetAngle for that reason. The kind
// itself is left as it was.
void TBaseCellGraphic::ReleaseObjects() {
    switch (FCellType) {
        case ctBitmap:
        case ctRadio:
        case ctPicture:
        case ctFilePicture:
        case ctBitButton:
            // These kinds usually refer to an object somebody else keeps. Only FCellCreated marks
            // it as the graphic's own; without the flag the reference is just dropped below.
            if (FCellCreated) FCellBitmap.FreeObject();
            break;
        case ctImages:
        // No flag is asked here: the list of a ctImages graphic is made by SetMultiImage itself,
        // so it always goes with the graphic.
        case ctBalloon: FCellBitmap.FreeObject(); break;
        case ctIcon:
            if (FCellCreated) FCellIcon.FreeObject();
            break;
        case ctCheckBox:
        case ctDataCheckBox:
        case ctRadioButton:
            // The only object these kinds hold is an attached balloon list, which they own.
            FCellBitmap.FreeObject();
            break;
        default: break;
    }
    // Both references are cleared for every kind, borrowed objects included, so a later release or
    // the destructor finds no stale pointer.
    FCellBitmap.SetValue(0);
    FCellIcon.SetValue(0);
    FCellCreated = false;
}

// Copies settings only. FCellBitmap and FCellIcon keep what this graphic held before, so after
// copying an object-bearing kind the caller has to supply the object itself.
void TBaseCellGraphic::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TBaseCellGraphic*>(source);
    // The cast yields null for a null source as well as for a foreign class; both leave this
    // graphic untouched, as does assigning it to itself.
    if (!s || s == this) return;
    FCellType = s->FCellType;
    FCellVAlign = s->FCellVAlign;
    FCellHAlign = s->FCellHAlign;
    FCellIndex = s->FCellIndex;
    FCellTransparent = s->FCellTransparent;
    FCellValue = s->FCellValue;
    FCellAngle = s->FCellAngle;
    FCellBoolean = s->FCellBoolean;
    FCellErrFrom = s->FCellErrFrom;
    FCellErrLen = s->FCellErrLen;
    FCellText = s->FCellText;
    // FCellCreated stays: it speaks of this graphic's own objects, which are not copied.
}

// Stores a reference and does not set FCellCreated. On a graphic whose flag is false the bitmap
// therefore remains the caller's: it must outlive its use here, and ReleaseObjects will not free
// it.
void TBaseCellGraphic::SetBitmap(ui::TBitmap* bmp, bool transparent, TCellHAlign hal, TCellVAlign val) {
    FCellType = ctBitmap;
    FCellBitmap.SetObject(bmp);
    FCellTransparent = transparent;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetIcon(ui::TIcon* icon, TCellHAlign hal, TCellVAlign val) {
    FCellType = ctIcon;
    FCellIcon.SetObject(icon);
    FCellHAlign = hal;
    FCellVAlign = val;
}

// The index refers to the grid's image list, and no range check is made here. Measuring uses only
// the list's common width and height, never the index.
void TBaseCellGraphic::SetImageIdx(int idx, TCellHAlign hal, TCellVAlign val) {
    FCellType = ctImageList;
    FCellIndex = idx;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetDataImage(int idx, TCellHAlign hal, TCellVAlign val) {
    FCellType = ctDataImage;
    FCellIndex = idx;
    FCellHAlign = hal;
    FCellVAlign = val;
}

// Direction 0 sets FCellBoolean, which lays the images side by side; any other value stacks them.
// CalcCellGraphicSize reads it back: three 16x16 images measure 48x16 with direction 0 and 16x48
// otherwise.
void TBaseCellGraphic::SetMultiImage(int col, int row, int dir, TCellHAlign hal, TCellVAlign val,
                                     const TCellImageChangeEvent& notifier) {
    FCellType = ctImages;
    FCellHAlign = hal;
    FCellVAlign = val;
    FCellBoolean = dir == 0;
    // A list already held (a second call) goes first, so it is never lost.
    FCellBitmap.FreeObject();
    auto* list = new TIntList(col, row);
    list->OnChange = notifier;
    FCellBitmap.SetObject(list);
    FCellCreated = true;
}

// Two general fields are reused: FCellAngle carries the stretch mode and FCellIndex the padding.
// GetPictureSize depends on exactly this layout, and SetFilePicture follows it too.
void TBaseCellGraphic::SetPicture(ui::TPicture* picture, bool transparent, TStretchMode stretchMode,
                                  int padding, TCellHAlign hal, TCellVAlign val) {
    FCellType = ctPicture;
    FCellHAlign = hal;
    FCellVAlign = val;
    FCellBitmap.SetObject(picture);
    FCellTransparent = transparent;
    FCellAngle = stretchMode;
    FCellIndex = padding;
}

void TBaseCellGraphic::SetFilePicture(TFilePicture* picture, bool transparent, TStretchMode stretchMode,
                                      int padding, TCellHAlign hal, TCellVAlign val) {
    FCellType = ctFilePicture;
    FCellHAlign = hal;
    FCellVAlign = val;
    FCellBitmap.SetObject(picture);
    FCellTransparent = transparent;
    FCellAngle = stretchMode;
    FCellIndex = padding;
}

// The flat look travels in FCellTransparent. For the data kind the value given here does not
// decide the state reported by GetCheckBoxState, which compares the cell's text instead.
void TBaseCellGraphic::SetCheckBox(bool value, bool data, bool flat, TCellHAlign hal, TCellVAlign val) {
    FCellType = data ? ctDataCheckBox : ctCheckBox;
    FCellAngle = 0;
    FCellBoolean = value;
    FCellHAlign = hal;
    FCellVAlign = val;
    FCellTransparent = flat;
}

// The state lives in FCellCheckBoxState, because FCellBoolean cannot express a third value;
// FCellBoolean is merely reset.
void TBaseCellGraphic::SetCheckBox(TCheckBoxState value, bool flat, TCellHAlign hal, TCellVAlign val) {
    FCellType = ctTriStateCheckBox;
    FCellCheckBoxState = value;
    FCellBoolean = false;
    FCellHAlign = hal;
    FCellVAlign = val;
    FCellTransparent = flat;
}

// The group is kept in FCellAngle, so calling SetAngle on such a graphic would overwrite both its
// group and its kind.
void TBaseCellGraphic::SetRadioButton(bool value, bool flat, TCellHAlign hal, TCellVAlign val,
                                      TRadioButtonGroup group) {
    FCellType = ctRadioButton;
    FCellAngle = group;
    FCellBoolean = value;
    FCellHAlign = hal;
    FCellVAlign = val;
    FCellTransparent = flat;
}

void TBaseCellGraphic::SetButton(int bw, int bh, const QString& caption, TCellHAlign hal, TCellVAlign val) {
    FCellType = ctButton;
    FCellHAlign = hal;
    FCellVAlign = val;
    // Height goes in the upper 16 bits and width in the lower 16. A button 80 wide and 20 high
    // becomes 20 * 65536 + 80 = 1310800, and the size methods unpack it with & 0xFFFF (80) and >>
    // 16 (20). The mask keeps an oversized width from spilling into the height; the unsigned casts
    // keep the shift clear of the sign bit.
    FCellIndex =
        static_cast<int>((static_cast<std::uint32_t>(bh) << 16) | (static_cast<std::uint32_t>(bw) & 0xFFFF));
    FCellBoolean = false;
    FCellText = caption;
}

void TBaseCellGraphic::SetBitButton(int bw, int bh, const QString& caption, ui::TBitmap* glyph,
                                    TCellHAlign hal, TCellVAlign val) {
    // SetButton also sets the kind to ctButton, so the kind has to be assigned after this call.
    SetButton(bw, bh, caption, hal, val);
    FCellType = ctBitButton;
    FCellBitmap.SetObject(glyph);
}

// ReleaseObjects has no case for ctInterface: the reference is dropped and the object is never
// freed by the graphic. The size methods ask the object for its dimensions only if it implements
// IGridCellObject.
void TBaseCellGraphic::SetInterfacedCell(ui::TPersistent* object) {
    FCellType = ctInterface;
    FCellBitmap.SetObject(object);
}

// The stored angle ends up within 0 to 360, both included. For example -30 gains one turn and
// becomes 330, and -720 gains two and becomes 0.
void TBaseCellGraphic::SetAngle(int angle) {
    FCellType = ctRotated;
    // The angle is a small integer: bring it into range by whole turns, without a loop per turn.
    if (angle < 0) angle += ((-angle + 359) / 360) * 360;
    // Subtracting 1 before the division keeps positive whole turns at 360 instead of 0: 720 gives
    // 719 / 360 = 1 turn off, leaving 360, while 750 loses two turns and becomes 30.
    if (angle > 360) angle -= ((angle - 1) / 360) * 360;
    FCellAngle = angle;
}

// Works only for the two picture kinds; another kind, or a missing picture, measures 0x0. The cw
// and rh arguments are the available area, from which the padding is still to be taken.
ui::TPoint TBaseCellGraphic::GetPictureSize(int cw, int rh, bool /*hastext*/) const {
    int w = 0, h = 0;
    if (FCellType == ctPicture) {
        const auto* p = FCellBitmap.As<ui::TPicture>();
        if (!p) return {0, 0};
        w = p->Width();
        h = p->Height();
    } else if (FCellType == ctFilePicture) {
        const auto* p = FCellBitmap.As<TFilePicture>();
        if (!p) return {0, 0};
        w = p->Width();
        h = p->Height();
    } else {
        return {0, 0};
    }
    // The padding is taken off once per dimension, so it is the total for both sides: a width of
    // 100 with padding 4 leaves 96.
    const int aw = cw - FCellIndex;
    const int ah = rh - FCellIndex;
    auto ratios = [&](bool cap, double& rx, double& ry) {
        // A picture with a zero dimension gets the ratio 1.0, which avoids dividing by zero.
        rx = w > 0 ? double(aw) / w : 1.0;
        ry = h > 0 ? double(ah) / h : 1.0;
        if (cap) {
            rx = std::min(rx, 1.0);
            ry = std::min(ry, 1.0);
        }
    };
    auto byAspect = [&](bool cap) -> ui::TPoint {
        double rx, ry;
        ratios(cap, rx, ry);
        // The tighter dimension sets the scale and fills its side exactly; the other one follows.
        // A 200x100 picture in a 100x100 area has ratios 0.5 and 1.0, so the result is 100x50. A
        // 100x200 picture gives 50x100.
        if (rx >= ry) return {static_cast<int>(rtl::Round(w * ry)), ah};
        return {aw, static_cast<int>(rtl::Round(h * rx))};
    };
    switch (static_cast<TStretchMode>(FCellAngle)) {
        case Stretch: return {aw, ah};
        case StretchWithAspectRatio: return byAspect(false);
        case Shrink:
            // A picture that already fits keeps its natural size. Otherwise both dimensions take
            // the available area, without regard to proportions.
            if (aw >= w && ah >= h) return {w, h};
            return {aw, ah};
        case ShrinkWithAspectRatio:
            if (aw >= w && ah >= h) return {w, h};
            // Reached only when the picture is too wide or too high. The cap at 1.0 rules out
            // enlarging along the dimension that fits.
            return byAspect(true);
        case noStretch:
        default: return {w, h};
    }
}

// A source that is only a TBaseCellGraphic updates the shared settings and leaves the comment and
// its color alone. A source of any other class changes nothing.
void TCellGraphic::Assign(const ui::TPersistent* source) {
    if (!dynamic_cast<const TBaseCellGraphic*>(source)) return;
    TBaseCellGraphic::Assign(source);
    if (const auto* s = dynamic_cast<const TCellGraphic*>(source)) {
        FCommentColor = s->FCommentColor;
        FCellComment = s->FCellComment;
    }
}

// ---- the grid's operations ---------------------------------------------------------------------

TCellGraphic* ZOzeVuzuroVize::CreateCellGraphic(int col, int row) {
    // A cell has one graphic. The old one is detached and destroyed together with its comment, so
    // pointers from an earlier call are dead after this. The caller chooses the new graphic's kind
    // with one of the setters.
    if (auto* old = dynamic_cast<TCellGraphic*>(GetGraphicObjectEx(col, row))) {
        SetGraphicObjectEx(col, row, nullptr);
        delete old;
    }
    auto* graphic = new TCellGraphic;
    // The text is read before attaching because it decides which of the two ways below is taken; a
    // cell with text is never rewritten.
    const QString text = GetCellEx(col, row);
    if (!text.isEmpty()) {
        SetGraphicObjectEx(col, row, graphic);
    } else {
        // The attach happens on a cell whose text slot exists; the cell ends empty again.
        SetCellEx(col, row, QStringLiteral(" "));
        SetGraphicObjectEx(col, row, graphic);
        SetCellEx(col, row, QString());
    }
    // Columns here are real columns, while painting works on displayed ones. When hidden columns
    // shift the cell, the position where it is actually shown needs its own repaint.
    if (NumHiddenColumns() > 0 && DisplColIndex(col) != col) RepaintCell(DisplColIndex(col), row);
    return graphic;
}

bool ZOzeVuzuroVize::FreeCellGraphic(int col, int row) {
    auto* graphic = dynamic_cast<TCellGraphic*>(GetGraphicObjectEx(col, row));
    if (!graphic) return false;
    // Detached first, so painting never meets a freed object.
    SetGraphicObjectEx(col, row, nullptr);
    // Graphics of these two kinds are only detached. The row check box, for instance, is the
    // grid's one FCellGraphic, which RowCheckBoxGraphic goes on using for all rows.
    if (graphic->CellType() != ctVirtCheckBox && graphic->CellType() != ctRowCheckBox) delete graphic;
    // No painting is requested while the grid is being torn down.
    if (!Destroying()) RepaintCell(DisplColIndex(col), row);
    return true;
}

// The kind acts as a guard: RemoveRotated, for example, leaves a check box in the same cell alone.
// In hotmail row selection column 0 reports ctRowCheckBox, whatever graphic the cell itself has.
bool ZOzeVuzuroVize::RemoveCellGraphic(int col, int row, TCellType cellType) {
    if (GetCellType(col, row) != cellType) return false;
    return FreeCellGraphic(col, row);
}

// The result may be the shared row check box, so callers must not delete it or keep it across
// calls. It is null for negative positions, for cells without a graphic, and where the attached
// object is of another class.
TCellGraphic* ZOzeVuzuroVize::GetCellGraphic(int col, int row) {
    if (col < 0 || row < 0) return nullptr;
    // The shared row check box answers for the grid's rows only: a row past the grid has no
    // selection state to show (and asking for it would raise).
    if (col == 0 && MouseActions().HotmailRowSelect())
        return row < RowCount() ? RowCheckBoxGraphic(row) : nullptr;
    return dynamic_cast<TCellGraphic*>(GetGraphicObjectEx(col, row));
}

// Refills one shared object on each call, so the returned state holds only until the next call for
// another row.
TCellGraphic* ZOzeVuzuroVize::RowCheckBoxGraphic(int row) {
    TCellGraphic& g = *FCellGraphic;
    g.SetCellType(ctRowCheckBox);
    const int dataRows = RowCount() - FixedRows();
    if (row == 0) {
        const int selected = RowSelectCount();
        // On row 0 the angle serves as the "partly selected" mark. With 10 data rows, 3 selected
        // give angle 1 and false; all 10 give angle 0 and true; none give 0 and false.
        g.SetCellAngle(selected > 0 && selected < dataRows ? 1 : 0);
        g.SetCellBoolean(selected >= dataRows);
    } else {
        g.SetCellAngle(0);
        // Selection is kept by real row, whereas row here is a displayed one, hence the
        // conversion.
        g.SetCellBoolean(GetRowSelect(DisplToRealRow(row)));
    }
    g.SetCellTransparent(ControlLook().ControlStyle() == csFlat);
    return &g;
}

TCellType ZOzeVuzuroVize::GetCellType(int col, int row) {
    if (col < 0 || row < 0) return ctEmpty;
    // Answers without looking at the row's upper bound. Past the last row GetCellGraphic still
    // returns null, so a matching kind does not spare the caller the null test.
    if (col == 0 && MouseActions().HotmailRowSelect()) return ctRowCheckBox;
    const auto* g = dynamic_cast<TCellGraphic*>(GetGraphicObjectEx(col, row));
    return g ? g->CellType() : ctEmpty;
}

bool ZOzeVuzuroVize::GetCellEmpty(int col, int row) {
    if (col < 0 || row < 0) return true;
    const auto* g = dynamic_cast<TCellGraphic*>(GetGraphicObjectEx(col, row));
    if (!g) return true;
    // A graphic may exist just to carry a comment; its kind is then ctNone, but the cell does not
    // count as empty.
    return g->CellType() == ctNone && g->CellComment().isEmpty();
}

ui::TPoint ZOzeVuzuroVize::GetCellGraphicSize(int col, int row) {
    ui::TPoint size{0, 0};
    CalcCellGraphicSize(col, row, 0, size);
    return size;
}

// Gives the room the graphic takes next to the text, not always its drawn size. With text present,
// a bitmap counts its width only when beside the text and its height only when above or under it:
// 16x16 becomes 16x0 before the text, 0x16 under it, and stays 16x16 in a cell without text.
void ZOzeVuzuroVize::CalcCellGraphicSize(int col, int row, int yMargin, ui::TPoint& size) {
    size = {0, 0};
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return;
    const bool hasText = !GetCellEx(col, row).isEmpty();
    const bool beside = g->CellHAlign() == haBeforeText || g->CellHAlign() == haAfterText;
    const bool aboveBelow = g->CellVAlign() == vaUnderText || g->CellVAlign() == vaAboveText;
    // Set by kinds whose computed width must survive the haFull rule at the end.
    bool keepWidth = false;
    switch (g->CellType()) {
        case ctBitmap:
            if (const auto* b = g->CellBitmap().As<ui::TBitmap>()) {
                size.X = beside || !hasText ? b->Width() : 0;
                size.Y = aboveBelow || !hasText ? b->Height() : 0;
            }
            break;
        case ctIcon:
            if (const auto* i = g->CellIcon().As<ui::TIcon>()) {
                size.X = beside || !hasText ? i->Width() : 0;
                // Unlike a bitmap, an icon counts its height even when it stands beside the text.
                size.Y = i->Height();
            }
            break;
        case ctImageList:
        case ctDataImage:
            if (const ui::TImageList* il = GetCellImageList()) {
                size.X = beside || !hasText ? il->Width() : 0;
                size.Y = aboveBelow || !hasText ? il->Height() : 0;
            }
            break;
        case ctCheckBox:
        case ctDataCheckBox:
        case ctVirtCheckBox:
        case ctRowCheckBox:
        case ctTriStateCheckBox: size = {ControlLook().CheckSize(), ControlLook().CheckSize()}; break;
        case ctRadioButton: size = {ControlLook().RadioSize(), ControlLook().RadioSize()}; break;
        case ctRadio:
            if (const auto* items = g->CellBitmap().As<QStringList>()) {
                ui::TCanvas& c = Canvas();
                const int gh = c.TextHeight(QStringLiteral("gh"));
                // FCellBoolean selects one line of items instead of a column. Each item needs 12
                // pixels besides its text. Texts 30 and 40 wide measure 42 + 52 = 94 in a line; in
                // a column the widest decides, giving 52, and each row is at least 16 high.
                if (!g->CellBoolean()) {
                    int w = 12;
                    for (const QString& s : *items) w = std::max(w, c.TextWidth(s) + 12);
                    size = {w, std::max(16, gh) * static_cast<int>(items->size())};
                } else {
                    int w = 0;
                    for (const QString& s : *items) w += c.TextWidth(s) + 12;
                    size = {w, gh};
                }
            }
            break;
        case ctImages:
            if (const ui::TImageList* il = GetCellImageList()) {
                // A graphic without a list counts 0 images and so has no extent along the layout
                // direction.
                const int n = g->CellBitmap().As<TIntList>() ? g->CellBitmap().As<TIntList>()->Count() : 0;
                if (g->CellBoolean())
                    size = {il->Width() * n, il->Height()};
                else
                    size = {il->Width(), il->Height() * n};
            }
            break;
        case ctPicture:
        case ctFilePicture: {
            // CellSize expects the displayed column, while the graphic was looked up by the real
            // one.
            const ui::TPoint cs = CellSize(DisplColIndex(col), row);
            size = g->GetPictureSize(cs.X - 1 - TotalXOffset(), cs.Y - 1 - yMargin - TotalYOffset(), hasText);
            break;
        }
        case ctButton:
        case ctBitButton: {
            size = {g->CellIndex() & 0xFFFF,
                    static_cast<int>(static_cast<std::uint32_t>(g->CellIndex()) >> 16)};
            // These checks build on each other, so their order matters. An 80x20 button before the
            // text measures 80x0; under the text it measures 0x20, because the last check clears
            // the width whatever was set earlier.
            if (hasText) {
                if (g->CellHAlign() == haCenter) size.X = 0;
                if (g->CellHAlign() == haFull) size.X = Canvas().TextWidth(g->CellText()) + 4;
                if (!aboveBelow) size.Y = 0;
                if (aboveBelow) size.X = 0;
            } else if (g->CellHAlign() == haFull) {
                // The canvas may still carry the font of an earlier drawing, so the grid's own
                // font is set before the caption is measured.
                Canvas().Font.Assign(Font());
                size.X = Canvas().TextWidth(g->CellText()) + 4;
                // With a caption its width stands. An empty caption leaves the flag off, and the
                // button then takes the full cell width below.
                keepWidth = !g->CellText().isEmpty();
            }
            break;
        }
        case ctProgressPie: size = {20, 20}; break;
        case ctInterface: {
            // A size with a 0 in it is the cell's size.
            if (auto* o = dynamic_cast<IGridCellObject*>(g->CellBitmap().As<ui::TPersistent>()))
                size = {o->GetWidth(), o->GetHeight()};
            if (size.X == 0 || size.Y == 0) size = CellSize(DisplColIndex(col), row);
            break;
        }
        case ctShape: size = {DefaultRowHeight() - 4, DefaultRowHeight() - 4}; break;
        case ctRating:
            // The width is 18 per unit of CellAngle, so a value of 5 gives 90x16. The flag keeps
            // haFull from replacing it with the cell's width.
            size = {g->CellAngle() * 18, 16};
            keepWidth = true;
            break;
        default: break;
    }
    // Applied after the switch and therefore to every kind, including those the switch leaves at
    // 0x0.
    const bool fullHeight = g->CellVAlign() == vaFull;
    const bool fullWidth = g->CellHAlign() == haFull && !keepWidth;
    if (fullHeight || fullWidth) {
        const ui::TRect r = CellRect(DisplColIndex(col), row);
        if (fullHeight) size.Y = r.Bottom - r.Top;
        if (fullWidth) size.X = r.Right - r.Left;
    }
}

// The list still belongs to the graphic: replacing or freeing the cell's graphic destroys it, so
// the pointer should not be kept.
TIntList* ZOzeVuzuroVize::GetCellImages(int col, int row) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g || g->CellType() != ctImages) return nullptr;
    return g->CellBitmap().As<TIntList>();
}

ui::TImageList* ZOzeVuzuroVize::GetCellImageList() {
    return FGridImages;
}

// Image list cells sort by index. Bitmaps and icons sort by the raw value of their reference,
// which says nothing about what they show. Cells with no graphic or another kind share -1 and come
// before index 0.
std::intptr_t ZOzeVuzuroVize::GetCellImageSortKey(int col, int row) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return -1;
    switch (g->CellType()) {
        case ctImageList: return g->CellIndex();
        case ctBitmap: return static_cast<std::intptr_t>(g->CellBitmap().Value());
        case ctIcon: return static_cast<std::intptr_t>(g->CellIcon().Value());
        default: return -1;
    }
}

bool ZOzeVuzuroVize::HasCellGraphicOfType(int col, int row, std::initializer_list<TCellType> types) {
    if (col < 0 || row < 0) return false;
    // The kind is read from the base cell, so a question about a covered cell of a merged block is
    // answered by the cell that holds the content. Negative positions are turned away before this
    // lookup.
    const ui::TPoint base = BaseCell(col, row);
    const TCellType t = GetCellType(base.X, base.Y);
    return std::find(types.begin(), types.end(), t) != types.end();
}

// The graphic returned is the base cell's, so a change to it is not confined to the position asked
// about. Null means another kind or no graphic.
TCellGraphic* ZOzeVuzuroVize::BaseCellGraphicOfType(int col, int row, TCellType type) {
    if (!HasCellGraphicOfType(col, row, {type})) return nullptr;
    const ui::TPoint base = BaseCell(col, row);
    return GetCellGraphic(base.X, base.Y);
}

bool ZOzeVuzuroVize::HasBalloon(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctBalloon});
}
bool ZOzeVuzuroVize::IsRadio(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctRadio});
}
bool ZOzeVuzuroVize::HasExpand(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctExpand});
}
bool ZOzeVuzuroVize::HasProgress(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctProgress});
}
bool ZOzeVuzuroVize::HasShape(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctShape});
}
bool ZOzeVuzuroVize::HasRating(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctRating});
}
bool ZOzeVuzuroVize::HasScrollBar(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctScrollbar});
}
bool ZOzeVuzuroVize::HasButton(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctButton, ctBitButton});
}
bool ZOzeVuzuroVize::HasCheckBox(int col, int row) {
    return HasCellGraphicOfType(
        col, row, {ctCheckBox, ctDataCheckBox, ctVirtCheckBox, ctRowCheckBox, ctTriStateCheckBox});
}
// The kinds whose state lives outside the graphic: GetCheckBoxState takes it from the cell's text
// for the first two and from the row selection for the third.
bool ZOzeVuzuroVize::HasDataCheckBox(int col, int row) {
    return HasCellGraphicOfType(col, row, {ctDataCheckBox, ctVirtCheckBox, ctRowCheckBox});
}

bool HasDataCellGraphic(ZOzeVuzuroVize& grid, int col, int row) {
    const ui::TPoint base = grid.BaseCell(col, row);
    const TCellType t = grid.GetCellType(base.X, base.Y);
    return t == ctDataCheckBox || t == ctDataImage || t == ctVirtCheckBox || t == ctRowCheckBox;
}

bool ZOzeVuzuroVize::IsControlCell(int col, int row) {
    if (col < 0 || row < 0) return false;
    const ui::TPoint base = BaseCell(col, row);
    switch (GetCellType(base.X, base.Y)) {
        case ctCheckBox:
        case ctDataCheckBox:
        case ctRadio:
        case ctVirtCheckBox:
        case ctRowCheckBox:
        case ctRadioButton:
        case ctTriStateCheckBox: return true;
        case ctButton:
        // When button cells may be edited, they are treated as ordinary cells rather than
        // controls.
        case ctBitButton: return !Navigation().AllowEditButtonCells;
        default: return false;
    }
}

// ---- rotated text ------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddRotated(int col, int row, int angle, const QString& s) {
    // Replaces the cell's graphic outright, so an existing comment is lost; SetRotated is the way
    // to keep it.
    CreateCellGraphic(col, row)->SetAngle(angle);
    SetCellEx(col, row, s);
}

void ZOzeVuzuroVize::SetRotated(int col, int row, int angle) {
    // The cell's own graphic keeps its comment and marker; what its former kind held goes, so a
    // bitmap, list or picture it owned is not lost with the kind that knew of it.
    auto* g = dynamic_cast<TCellGraphic*>(GetGraphicObjectEx(col, row));
    if (!g)
        g = CreateCellGraphic(col, row);
    else if (g->CellType() != ctRotated)
        g->ReleaseObjects();
    // Comes after the release because it changes the kind, by which ReleaseObjects finds what to
    // free.
    g->SetAngle(angle);
    RepaintCell(DisplColIndex(col), row);
}

void ZOzeVuzuroVize::RemoveRotated(int col, int row) {
    RemoveCellGraphic(col, row, ctRotated);
}

// Writes angle only when it returns true. The value is the normalized one: an angle set as -90
// reads back as 270.
bool ZOzeVuzuroVize::IsRotated(int col, int row, int& angle) {
    if (GetCellType(col, row) != ctRotated) return false;
    const TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return false;
    angle = g->CellAngle();
    return true;
}

// ---- tri-state check boxes ---------------------------------------------------------------------

TCheckBoxState ZOzeVuzuroVize::BoolToCheckBoxState(bool checked) {
    return checked ? ui::cbChecked : ui::cbUnchecked;
}

void ZOzeVuzuroVize::AddCheckBox(int col, int row, TCheckBoxState state) {
    // The grid's vertical alignment carries over to the box; anything but center or bottom means
    // top.
    const TCellVAlign val = VAlignment() == vtaCenter   ? vaCenter
                            : VAlignment() == vtaBottom ? vaBottom
                                                        : vaTop;
    CreateCellGraphicAt(col, row)->SetCheckBox(state, true, haBeforeText, val);
}

TCellGraphic* ZOzeVuzuroVize::CreateHiddenCellGraphic(TGridItem& item, int col, int row) {
    while (item.Texts.size() <= col) item.Texts.append(QString());
    // Objects only ever grows to match the texts. This must precede taking the reference below,
    // since resizing can move the vector's elements and leave that reference dangling.
    if (static_cast<int>(item.Objects.size()) < item.Texts.size())
        item.Objects.resize(static_cast<std::size_t>(item.Texts.size()), nullptr);
    TCellProperties*& props = item.Objects[static_cast<std::size_t>(col)];
    if (!props) props = new TCellProperties(this, col, row);
    // The previous graphic is destroyed before its replacement is set. An attached object of
    // another class fails the cast, and deleting null does nothing.
    delete dynamic_cast<TCellGraphic*>(props->GraphicObject());
    auto* graphic = new TCellGraphic;
    props->SetGraphicObject(graphic);
    return graphic;
}

void ZOzeVuzuroVize::AddTriStateCheckBoxColumn(int col, TCheckBoxState state) {
    // With CheckAllCheck the loop starts at row 0, so the fixed rows get a box as well.
    for (int r = MouseActions().CheckAllCheck ? 0 : FixedRows(); r < RowCount(); ++r)
        AddCheckBox(col, r, state);
}

bool ZOzeVuzuroVize::GetCheckBoxState(int col, int row, TCheckBoxState& state) {
    // row is a real row: a hidden row's cell is read from the hidden-row store.
    const TCellGraphic* g = nullptr;
    // The shared row check box is looked up by displayed row, so the real row is converted first;
    // GetRowSelect below takes the real row as it is.
    if (col == 0 && MouseActions().HotmailRowSelect())
        g = GetCellGraphic(col, RealToDisplRow(row));
    else
        g = dynamic_cast<const TCellGraphic*>(PropsGraphicObject(GetGridObjectEx(col, row)));
    if (!g) return false;
    switch (g->CellType()) {
        case ctCheckBox: state = BoolToCheckBoxState(g->CellBoolean()); return true;
        case ctDataCheckBox:
        case ctVirtCheckBox:
            // Checked means the text equals the cell's "true" value; any other text reads as
            // unchecked.
            state = BoolToCheckBoxState(GetCellsEx(col, row) == GetCheckTrue(col, row));
            return true;
        case ctTriStateCheckBox: state = g->CellCheckBoxState(); return true;
        case ctRowCheckBox: state = BoolToCheckBoxState(GetRowSelect(row)); return true;
        // For other kinds state is left untouched, so callers must look at the result first.
        default: return false;
    }
}

}  // namespace grid

namespace grid {

// Differs from CalcCellGraphicSize in that most kinds report their full size even beside text. The
// width and height arguments matter only to the picture kinds.
void ZOzeVuzuroVize::CalcCellGraphicPrintSize(int col, int row, int width, int height, double /*scale*/,
                                              ui::TPoint& size) {
    size = {0, 0};
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return;
    const bool hasText = !GetCellEx(col, row).isEmpty();
    const bool beside = g->CellHAlign() == haBeforeText || g->CellHAlign() == haAfterText;
    const int dcol = DisplColIndex(col);
    switch (g->CellType()) {
        case ctBitmap:
            if (const auto* b = g->CellBitmap().As<ui::TBitmap>()) size = {b->Width(), b->Height()};
            break;
        case ctIcon:
            if (const auto* i = g->CellIcon().As<ui::TIcon>()) size = {i->Width(), i->Height()};
            break;
        case ctDataImage:
            if (const ui::TImageList* il = GetCellImageList()) size = {il->Width(), il->Height()};
            break;
        case ctImageList:
            if (const ui::TImageList* il = GetCellImageList())
                size = {beside || !hasText ? il->Width() : 0, il->Height()};
            break;
        case ctRadio:
            if (const auto* items = g->CellBitmap().As<QStringList>()) {
                ui::TCanvas& c = Canvas();
                const int gh = c.TextHeight(QStringLiteral("gh"));
                if (!g->CellBoolean()) {
                    int w = 12;
                    for (const QString& s : *items) w = std::max(w, c.TextWidth(s) + 12);
                    // Printed items are as high as the text, without the screen's minimum of 16:
                    // three items at text height 13 take 39 here and 48 on screen.
                    size = {w, gh * static_cast<int>(items->size())};
                } else {
                    int w = 0;
                    for (const QString& s : *items) w += c.TextWidth(s) + 12;
                    size = {w, gh};
                }
            }
            break;
        case ctPicture:
        case ctFilePicture: size = g->GetPictureSize(width, height, hasText); break;
        case ctProgress:
        case ctXPProgress: size = {ColWidths(dcol), RowHeights(row)}; break;
        case ctButton:
        case ctBitButton:
            size = {g->CellIndex() & 0xFFFF,
                    static_cast<int>(static_cast<std::uint32_t>(g->CellIndex()) >> 16)};
            break;
        case ctInterface: {
            // Only a dimension the object leaves at 0 is the cell's.
            if (auto* o = dynamic_cast<IGridCellObject*>(g->CellBitmap().As<ui::TPersistent>()))
                size = {o->GetWidth(), o->GetHeight()};
            const ui::TRect r = CellRect(dcol, row);
            // An object reporting 40x0 in a cell of 100x22 prints at 40x22, whereas on screen the
            // single 0 makes both dimensions the cell's.
            if (size.X == 0) size.X = r.Right - r.Left;
            if (size.Y == 0) size.Y = r.Bottom - r.Top;
            break;
        }
        // Based on the row's real height, not the default height used on screen: a row of 22 with
        // a vertical offset of 2 gives 18x18.
        case ctShape: size.X = size.Y = RowHeights(row) - 2 * XYOffset.Y; break;
        case ctNode: size = {20, 20}; break;
        case ctRating:
        case ctExpand: break;
        default: {
            // The other kinds measure as on screen, without the full-size rules.
            const TCellHAlign ha = g->CellHAlign();
            const TCellVAlign va = g->CellVAlign();
            // The alignment is changed on the live graphic, because the nested call fetches that
            // same object again. Both values must be put back afterwards, so no early exit may be
            // added in between.
            if (ha == haFull) g->SetCellHAlign(haLeft);
            if (va == vaFull) g->SetCellVAlign(vaTop);
            CalcCellGraphicSize(col, row, 0, size);
            g->SetCellHAlign(ha);
            g->SetCellVAlign(va);
            break;
        }
    }
}

bool ZOzeVuzuroVize::HasSortIndicator(int col, int row) {
    int r = row;
    // For a merged cell the row compared is moved down by the vertical span: a span of 1 on row 0
    // is tested as row 1.
    if (IsMergedCell(col, row)) r += CellSpan(col, row).Y;
    // At least two rows beyond the fixed ones are required, as a single row has nothing to sort:
    // with one fixed row, RowCount must be 3 or more.
    return r == SortSettings().Row() && SortSettings().Show() && RowCount() > FixedRows() + 1;
}

}  // namespace grid
