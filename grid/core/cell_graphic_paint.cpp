// Drawing the graphic of a cell: its size and place beside the text, every kind's painting, the
// comment triangle, check boxes and radio groups in each control style, the node glyphs and tree
// lines, and the placement of rotated text.
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

#include "grid/core/cell_draw_context.h"
#include "grid/support/cell_buttons.h"
#include "grid/support/cell_text.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/image_list.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/printing.h"
#include "platform/ui/theme.h"

namespace grid {

namespace {

// The value reads the same with red and blue swapped. No glyph may use this colour for its own
// drawing, as those pixels would vanish.
constexpr ui::TColor kGlyphBack = 0xFF00FF;  // the transparent colour of the own glyphs

// Turns a slot value stored by ColourValue back into a colour.
ui::TColor SlotColour(const TCellGraphicSlot& slot) {
    return static_cast<ui::TColor>(static_cast<std::uint32_t>(slot.Value()));
}

// Red is in the lowest byte of a TColor: 0x0000FF gives pure red. The top byte is dropped, so
// system colours are not looked up here.
QColor Rgb(ui::TColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The glyphs of check boxes, radio buttons and nodes: our own images at the sizes the layout
// expects (check boxes 13, radio buttons 16, XP nodes 9 and leaf nodes 12 pixels), drawn once
// per process (GUI thread) on a background that is drawn transparent.
const ui::TBitmap& OwnGlyph(const QString& name) {
    static std::map<QString, std::unique_ptr<ui::TBitmap>> glyphs;
    auto& slot = glyphs[name];
    // A second request for a name returns the stored bitmap. Entries are not removed, so the
    // reference stays valid for later paints.
    if (slot) return *slot;
    const bool check = name.startsWith(QLatin1String("ZVGCHK"));
    const bool radio = name.startsWith(QLatin1String("ZVGRAD"));
    const bool leaf = name.startsWith(QLatin1String("ZVGLEAF"));
    // The last two digits are the image number, in two sets of four: 1 to 4 and, for the XP look,
    // 5 to 8. ZVGCHK07 gives n = 7 and (7 - 1) % 4 = 2, which is checked and disabled in the XP
    // colours. DrawCellCheckBox and DrawCellRadioGroup build the names by the same rule.
    const int n = (check || radio) ? name.right(2).toInt() : 0;
    // Styles pair their images as checked, unchecked, checked disabled, unchecked disabled.
    const bool on = (check || radio) ? ((n - 1) % 4 == 0 || (n - 1) % 4 == 2) : name.endsWith(u'C');
    const bool disabled = (check || radio) && (n - 1) % 4 >= 2;
    const bool xp = (check || radio) && n >= 5;
    const int size = check ? 13 : radio ? 16 : leaf ? 12 : 9;
    QImage img(size, size, QImage::Format_RGB32);
    // Pixels that nothing covers later, such as the corners around a radio circle, keep this
    // colour and so let the cell show through.
    img.fill(Rgb(kGlyphBack));
    QPainter p(&img);
    const QColor frame = disabled ? QColor(0xA0, 0xA0, 0xA0)
                         : xp     ? QColor(0x1C, 0x51, 0x80)
                                  : QColor(0x40, 0x40, 0x40);
    const QColor face = disabled ? QColor(0xF0, 0xF0, 0xF0) : Qt::white;
    const QColor mark = disabled ? QColor(0xA0, 0xA0, 0xA0) : xp ? QColor(0x21, 0xA1, 0x21) : Qt::black;
    if (check) {
        p.fillRect(0, 0, size, size, frame);
        p.fillRect(1, 1, size - 2, size - 2, face);
        if (on) {
            p.setPen(QPen(mark, 2));
            p.drawLine(3, 6, 5, 9);
            p.drawLine(5, 9, 10, 3);
        }
    } else if (radio) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(frame);
        p.setBrush(face);
        p.drawEllipse(1, 1, 13, 13);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(mark);
            p.drawEllipse(5, 5, 5, 5);
        }
    } else {
        // Node boxes: plus while contracted, minus while expanded.
        p.setPen(leaf ? QColor(0x20, 0x80, 0x20) : QColor(0x80, 0x80, 0x80));
        p.setBrush(Qt::white);
        p.drawRect(0, 0, size - 1, size - 1);
        p.setPen(Qt::black);
        // For a 9 pixel box the middle is 4, and the bar runs from 2 to 6, which leaves one free
        // pixel to the frame at each end.
        const int m = size / 2;
        p.drawLine(2, m, size - 3, m);
        if (on) p.drawLine(m, 2, m, size - 3);
    }
    // The painter has to let go of the image before the bitmap loads it.
    p.end();
    slot = std::make_unique<ui::TBitmap>();
    slot->LoadFromImage(img);
    slot->Transparent = true;
    slot->TransparentColor = kGlyphBack;
    return *slot;
}

void DrawTransparent(ui::TCanvas& canvas, int x, int y, const ui::TBitmap& bmp) {
    canvas.Draw(x, y, bmp);
}

}  // namespace

// ---- metrics ------------------------------------------------------------------------------------------

TCellGraphic* ZOzeVuzuroVize::GetCellGraphicMetrics(int col, int row, int& w, int& h, bool& textBeside,
                                                    TCellHAlign& ha, TCellVAlign& va) {
    // The outputs get their defaults before the lookup, so a caller may use them when the result
    // is null: size 0, text beside, top left.
    w = h = 0;
    textBeside = true;
    ha = haLeft;
    va = vaTop;
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return nullptr;
    ha = g->CellHAlign();
    va = g->CellVAlign();
    const int check = ControlLook().CheckSize();
    switch (g->CellType()) {
        case ctBitmap:
            if (const auto* b = g->CellBitmap().As<ui::TBitmap>()) {
                w = b->Width();
                h = b->Height();
            }
            break;
        case ctIcon:
            if (const auto* i = g->CellIcon().As<ui::TIcon>()) {
                w = i->Width();
                h = i->Height();
            }
            break;
        case ctImageList:
        case ctDataImage:
            if (const ui::TImageList* il = GetCellImageList()) {
                w = il->Width();
                h = il->Height();
            }
            // The text of a ctDataImage cell is the image number and is not to be shown beside the
            // image.
            textBeside = g->CellType() == ctImageList;
            break;
        case ctCheckBox:
        case ctTriStateCheckBox: w = h = check; break;
        case ctDataCheckBox:
        case ctVirtCheckBox:
        case ctRowCheckBox:
            w = h = check;
            // The first two kinds keep their state in the cell text, compared with GetCheckTrue
            // when painted, so that text must not appear beside the box.
            textBeside = false;
            break;
        case ctRotated:
        // DrawCellContent draws the text of these two kinds itself, so the text painter has to
        // leave them alone. Their size stays 0 as they work on the whole cell.
        case ctRadio: textBeside = false; break;
        case ctImages:
            if (const ui::TImageList* il = GetCellImageList()) {
                const TIntList* list = g->CellBitmap().As<TIntList>();
                const int n = list ? list->Count() : 0;
                // The flag lays the images out in a row, otherwise they form a column. Three
                // images of 16 by 16 measure 48 by 16 in a row and 16 by 48 in a column; an empty
                // list has length 0.
                w = g->CellBoolean() ? n * il->Width() : il->Width();
                h = g->CellBoolean() ? il->Height() : n * il->Height();
            }
            break;
        case ctPicture:
        case ctFilePicture: {
            // CellSize takes a displayed column, while col is a real one. Whether the cell has
            // text is passed on as well, since it may affect the picture's size.
            const ui::TPoint cs = CellSize(DisplColIndex(col), row);
            const ui::TPoint p = g->GetPictureSize(cs.X, cs.Y, !GetCellEx(col, row).isEmpty());
            w = p.X;
            h = p.Y;
            break;
        }
        case ctButton:
        case ctBitButton:
            w = g->CellIndex() & 0xFFFF;
            // The unsigned cast keeps the shift from filling in sign bits when the height uses the
            // top bit.
            h = static_cast<int>(static_cast<std::uint32_t>(g->CellIndex()) >> 16);
            break;
        // Must agree with the 20 by 20 square in which DrawCellContent draws the pie.
        case ctProgressPie: w = h = 20; break;
        case ctInterface:
            if (auto* o = dynamic_cast<IGridCellObject*>(g->CellBitmap().As<ui::TPersistent>())) {
                w = o->GetWidth();
                h = o->GetHeight();
            }
            break;
        // The four extra pixels are room around the button; the painter itself uses RadioSize()
        // for the circle.
        case ctRadioButton: w = h = ControlLook().RadioSize() + 4; break;
        // The shape is a square as high as the row less the offset on both sides: a row of 22 with
        // an offset of 2 gives 18.
        case ctShape: w = h = RowHeights(row) - 2 * XYOffset.Y; break;
        case ctRating:
            // Each star is 16 wide with a step of 18, as in the painter, so a scale of 5 measures
            // 90.
            w = 18 * g->CellAngle();
            h = 16;
            textBeside = false;
            break;
        // Bars, range indicators, nodes and expand buttons are among the kinds that keep size 0;
        // the painter places them from the cell rectangle.
        default: break;
    }
    return g;
}

// ---- check boxes and radio groups ---------------------------------------------------------------------

namespace {
// Draws one part of a themed class; false (nothing drawn) without themed drawing or without the
// common controls that carry it, so the caller draws its classic look instead. Pages keep the
// classic look: the theme painter draws for the screen, and the printed frame controls keep their
// screen size on any resolution.
bool ThemedCanvas(bool comCtl6, const ui::TCanvas& canvas) {
    return comCtl6 && ui::IsThemeActive() && !dynamic_cast<const ui::TPainterCanvas*>(&canvas);
}

bool DrawThemedPart(const ui::TWinControl* grid, bool comCtl6, ui::TCanvas& canvas, const QString& themeClass,
                    int part, int state, const ui::TRect& r) {
    if (!ThemedCanvas(comCtl6, canvas)) return false;
    ui::HTHEME theme = ui::OpenThemeData(grid, themeClass);
    if (!theme) return false;
    // A failed draw is reported as false as well, after the handle is closed, so the caller can
    // still fall back to its own look.
    const bool drawn = ui::DrawThemeBackground(theme, canvas, part, state, r);
    ui::CloseThemeData(theme);
    return drawn;
}
}  // namespace

void ZOzeVuzuroVize::DrawCellCheckBox(ui::TCanvas& canvas, ui::TRect r, bool checked, TCheckBoxState state,
                                      bool triState, TControlStyle style, bool grayed, bool enabled) {
    // Either setting hides the disabled look. This affects the drawing alone, not whether the box
    // can be edited.
    if (ControlLook().NoDisabledCheckRadioLook() || ControlLook().CheckAlwaysActive) enabled = true;
    // A three-state box takes its look from state, and the checked and grayed arguments are
    // overwritten. In the theme look grayed goes before checked.
    if (triState) {
        checked = state == ui::cbChecked;
        grayed = state == ui::cbGrayed;
    }
    if (style == csTheme) {
        const int themeState = grayed    ? (enabled ? ui::CBS_MIXEDNORMAL : ui::CBS_MIXEDDISABLED)
                               : checked ? (enabled ? ui::CBS_CHECKEDNORMAL : ui::CBS_CHECKEDDISABLED)
                                         : (enabled ? ui::CBS_UNCHECKEDNORMAL : ui::CBS_UNCHECKEDDISABLED);
        const int side = ControlLook().CheckSize();
        if (DrawThemedPart(this, FIsComCtl6, canvas, QStringLiteral("button"), ui::BP_CHECKBOX, themeState,
                           {r.Left, r.Top, r.Left + side, r.Top + side}))
            return;
        // Reached when the theme could not draw the box; the switch below then takes its default
        // branch.
        style = csClassic;
    }
    switch (style) {
        case csWinXP:
        case csVUD: {
            const int base = style == csWinXP ? 5 : 1;
            // Counts within the set of four that OwnGlyph decodes: an unchecked, disabled box in
            // the XP look is 5 + 1 + 2 = 8, so ZVGCHK08.
            const int n = base + (checked ? 0 : 1) + (enabled ? 0 : 2);
            DrawTransparent(canvas, r.Left, r.Top,
                            OwnGlyph(QStringLiteral("ZVGCHK%1").arg(n, 2, 10, QChar(u'0'))));
            return;
        }
        case csGlyph: {
            ui::TBitmap& glyph = checked ? ControlLook().CheckedGlyph() : ControlLook().UnCheckedGlyph();
            // With no glyph set for this state nothing is drawn, and no other look takes its
            // place.
            if (glyph.Empty()) return;
            glyph.Transparent = true;
            canvas.Draw(r.Left, r.Top, glyph);
            return;
        }
        case csQuorvel: {
            canvas.Brush.SetColor(enabled ? ui::clBtnFace : ui::clBtnShadow);
            canvas.FillRect(r);
            // Light edges at the left and top, dark ones at the right and bottom make the box look
            // raised. The dark part goes on from where the light part stopped, so the order of the
            // LineTo calls matters.
            canvas.Pen.SetColor(ui::clBtnHighlight);
            canvas.MoveTo(r.Left, r.Bottom - 1);
            canvas.LineTo(r.Left, r.Top);
            canvas.LineTo(r.Right - 1, r.Top);
            canvas.Pen.SetColor(ui::clBtnShadow);
            canvas.LineTo(r.Right - 1, r.Bottom - 1);
            canvas.LineTo(r.Left, r.Bottom - 1);
            if (checked) {
                canvas.Pen.SetColor(enabled ? ControlLook().Color() : 0x808080);
                const int mid = r.Top + (r.Bottom - r.Top) / 2;
                // The tick is drawn twice, one pixel apart, to make its strokes two pixels wide.
                for (int dx : {0, 1}) {
                    canvas.MoveTo(r.Left + 2 + dx, mid);
                    canvas.LineTo(r.Left + 2 + dx, r.Bottom - 2);
                    canvas.MoveTo(r.Left + 2 + dx, r.Bottom - 2);
                    canvas.LineTo(r.Right - 2 + dx, r.Top + 2);
                }
            }
            return;
        }
        default: {
            // Here the box is centred in r, while the theme and glyph looks start at its top left
            // corner. With r 20 wide and a side of 13 the left edge moves by (20 - 13) / 2 = 3.
            const int side = ControlLook().CheckSize();
            const int x = r.Left + (r.Right - r.Left - side) / 2;
            const int y = r.Top + (r.Bottom - r.Top - side) / 2;
            std::uint32_t flags = ui::DFCS_BUTTONCHECK;
            if (checked) flags |= ui::DFCS_CHECKED;
            if (grayed) flags |= ui::DFCS_CHECKED | ui::DFCS_BUTTONRADIO;  // the three-state look
            if (style == csFlat) flags |= ui::DFCS_FLAT;
            if (!enabled) flags |= ui::DFCS_INACTIVE;
            canvas.DrawFrameControl({x, y, x + side, y + side}, ui::DFC_BUTTON, flags);
            return;
        }
    }
}

// Draws count radio buttons with their captions. index is the chosen button counted from 0, or -1
// to choose by the cell text. items may be null or shorter than count; the buttons beyond it get
// no caption. A lone ctRadioButton cell uses this too, with one button, no items, and index 0 or
// -1.
void ZOzeVuzuroVize::DrawCellRadioGroup(ui::TCanvas& canvas, ui::TRect r, bool upward, double scale,
                                        TControlStyle style, int row, int col, bool selected,
                                        const QStringList* items, bool disabled, bool horizontal, int index,
                                        int count) {
    if (ControlLook().NoDisabledCheckRadioLook() || ControlLook().RadioAlwaysActive) disabled = false;
    // Captions are written over the cell background without a box of their own; the brush is solid
    // again at the end for the painting that follows.
    canvas.Brush.SetStyle(ui::bsClear);
    if (selected && IsSelectionVisible()) canvas.Font.SetColor(SelectionTextColor());
    // Decided before the loop because the classic look also has its own spacing: a step by
    // RadioSize() and not by 16 pixels.
    if (style == csTheme && !ThemedCanvas(FIsComCtl6, canvas)) style = csClassic;
    const QString text = GetCellEx(col, row);
    // An upward group places later buttons above the first. With a text height of 13 the third one
    // is at r.Top + 2 - 26.
    const int step = upward ? -1 : 1;
    const int gh = canvas.TextHeight(QStringLiteral("gh"));
    int captionsSoFar = 0;
    for (int i = 1; i <= count; ++i) {
        const QString caption = items && items->size() >= i ? items->at(i - 1) : QString();
        // With index 1 the second button is checked. With -1 the button whose caption equals the
        // cell text is; empty captions are left out, or an empty cell would check the buttons that
        // have none.
        const bool checked = i == index + 1 || (index == -1 && !caption.isEmpty() && caption == text);
        if (style == csClassic || style == csFlat) {
            const int box = static_cast<int>((ControlLook().RadioSize() + (style == csFlat ? 2 : 0)) * scale);
            std::uint32_t flags = ui::DFCS_BUTTONRADIO;
            if (style == csFlat) flags |= ui::DFCS_FLAT;
            if (disabled) flags |= ui::DFCS_INACTIVE;
            if (checked) flags |= ui::DFCS_CHECKED;
            int x, y;
            if (horizontal) {
                // Each button moves right by the circles and the captions before it. For the third
                // button, with a radio size of 13 and captions 30 and 40 wide, x is r.Left + 2 +
                // 26 + 70.
                x = r.Left + 2 + (i - 1) * ControlLook().RadioSize() + captionsSoFar;
                y = r.Top + (r.Bottom - r.Top - box) / 2;
                canvas.DrawFrameControl({x, y, x + box, y + box}, ui::DFC_BUTTON, flags);
                if (!caption.isEmpty())
                    canvas.TextOut(x + static_cast<int>(scale * ControlLook().RadioSize()), y - 2, caption);
            } else {
                y = r.Top + 2 + (i - 1) * step * gh;
                // A button without a caption is centred in the width.
                x = caption.isEmpty() ? r.Left + (r.Right - r.Left - box) / 2 : r.Left + 2;
                canvas.DrawFrameControl({x, y, x + box, y + box}, ui::DFC_BUTTON, flags);
                if (!caption.isEmpty())
                    canvas.TextOut(x + static_cast<int>(scale * (ControlLook().RadioSize() + 4)), y, caption);
            }
        } else {
            // The circles of these looks are 16 pixels high, so a small font must not bring the
            // lines closer than that.
            const int line = std::max(16, gh);
            int x, y;
            if (horizontal) {
                // Gives r.Left + 2 for the first button and r.Left + 18, plus the caption widths
                // so far, for the second.
                x = r.Left + i * 16 - 14 + captionsSoFar;
                y = r.Top + (r.Bottom - r.Top - 16) / 2;
            } else {
                y = r.Top + 2 + (i - 1) * step * line;
                x = caption.isEmpty() ? r.Left + (r.Right - r.Left - 16) / 2 : r.Left + 2;
            }
            if (style == csQuorvel) {
                canvas.Brush.SetStyle(ui::bsSolid);
                canvas.Brush.SetColor(ui::clBtnFace);
                canvas.Pen.SetColor(ui::clBtnFace);
                canvas.Polygon({{x + 2, y + 8}, {x + 8, y + 2}, {x + 14, y + 8}, {x + 8, y + 14}});
                // The two upper-left and the two lower-right edges swap their light and dark
                // colours when checked, which makes the diamond look pressed in.
                canvas.Pen.SetColor(checked ? 0x808080 : ui::clWhite);
                canvas.MoveTo(x + 8, y + 14);
                canvas.LineTo(x + 2, y + 8);
                canvas.LineTo(x + 8, y + 2);
                canvas.Pen.SetColor(checked ? ui::clWhite : 0x808080);
                canvas.LineTo(x + 14, y + 8);
                canvas.LineTo(x + 8, y + 14);
                if (checked) {
                    canvas.Brush.SetColor(ControlLook().Color());
                    canvas.Pen.SetColor(ControlLook().Color());
                    canvas.Polygon({{x + 6, y + 8}, {x + 8, y + 6}, {x + 10, y + 8}, {x + 8, y + 10}});
                }
                // The diamond needed a solid brush; without this the caption after it would be
                // written on a filled background.
                canvas.Brush.SetStyle(ui::bsClear);
            } else if (style == csTheme) {
                const int themeState = checked
                                           ? (disabled ? ui::CBS_CHECKEDDISABLED : ui::RBS_CHECKEDNORMAL)
                                           : (disabled ? ui::CBS_UNCHECKEDDISABLED : ui::RBS_UNCHECKEDNORMAL);
                DrawThemedPart(this, FIsComCtl6, canvas, QStringLiteral("button"), ui::BP_RADIOBUTTON,
                               themeState, {x, y, x + 16, y + 16});
            } else if (style == csGlyph) {
                ui::TBitmap& glyph = checked ? ControlLook().RadioOnGlyph() : ControlLook().RadioOffGlyph();
                if (!glyph.Empty()) {
                    glyph.Transparent = true;
                    canvas.Draw(x, y, glyph);
                }
            } else {
                const int base = style == csWinXP ? 5 : 1;
                // Same numbering as the check boxes: checked and disabled outside the XP look is 1
                // + 0 + 2 = 3, so ZVGRAD03.
                const int n = base + (checked ? 0 : 1) + (disabled ? 2 : 0);
                DrawTransparent(canvas, x, y,
                                OwnGlyph(QStringLiteral("ZVGRAD%1").arg(n, 2, 10, QChar(u'0'))));
            }
            // Captions next to our own glyphs and the user's glyphs are set one pixel lower, and
            // in a column two pixels further left, than those of the other two looks.
            const int lower = style == csQuorvel || style == csTheme ? 0 : 1;
            if (!caption.isEmpty()) {
                if (horizontal)
                    canvas.TextOut(x + 16, y - 2 + lower, caption);
                else
                    canvas.TextOut(r.Left + (lower == 0 ? 20 : 18), y + lower, caption);
            }
        }
        // Added after the button is drawn, so a caption moves the buttons after it and not its
        // own.
        if (horizontal && !caption.isEmpty()) captionsSoFar += canvas.TextWidth(caption);
    }
    canvas.Brush.SetStyle(ui::bsSolid);
}

// ---- rotated text -----------------------------------------------------------------------------------------

void ZOzeVuzuroVize::CalcRotatedTextRect(ui::TRect& rect, ui::TSize& size, TVAlignment va, TAlignment ha,
                                         const QString& text, int angle) {
    PlaceRotatedText(Canvas(), rect, size, va, ha, text, angle);
}

// Measures the unrotated text into size and moves the top left corner of rect to the point where
// the rotated text has to start. Right and Bottom become those of the box less its 2 pixel margin,
// so rect is afterwards a start point and not the area of the text.
void ZOzeVuzuroVize::PlaceRotatedText(ui::TCanvas& canvas, ui::TRect& rect, ui::TSize& size, TVAlignment va,
                                      TAlignment ha, const QString& text, int angle) {
    size.cx = canvas.TextWidth(text);
    size.cy = canvas.TextHeight(text);
    rect = rect.Inflate(-2, -2);
    const ui::TPoint start = RotatedTextStart(rect, size.cx, size.cy, va, ha, angle, false);
    rect.Left = start.X;
    rect.Top = start.Y;
}

// Finds the point where text turned by angle must start so that its bounding box sits in box as
// aligned. The bounding box is c + d wide and a + b high, and the start point lies on its edge at
// x0q from the left and g from the top. For text 50 by 10 at 90 degrees a = 0, b = 50, c = 10, d =
// 0: the text starts 50 below the top and runs upward.
ui::TPoint ZOzeVuzuroVize::RotatedTextStart(const ui::TRect& box, int w, int h, TVAlignment va, TAlignment ha,
                                            int angle, bool yUp) {
    const double t = angle * M_PI / 180.0;
    // On a page whose y grows upward the vertical extents count downward.
    const int sign = yUp ? -1 : 1;
    const int a = sign * static_cast<int>(std::fabs(h * std::cos(t)));
    const int b = sign * static_cast<int>(std::fabs(w * std::sin(t)));
    const int c = static_cast<int>(std::fabs(h * std::sin(t)));
    const int d = static_cast<int>(std::fabs(w * std::cos(t)));
    // The quarter decides which corner of the bounding box the text starts from. A boundary
    // belongs to the lower quarter, so 90 is in the first and 270 in the third. The angle is
    // expected from 0 to 360.
    const int q = angle <= 90 ? 1 : angle <= 180 ? 2 : angle <= 270 ? 3 : 4;
    const int x0[] = {0, d, c + d, c};
    const int g0[] = {b, a + b, a, 0};
    const int x0q = x0[q - 1];
    const int g = g0[q - 1];
    const int l = box.Left, tp = box.Top, r = box.Right, bt = box.Bottom;
    int x = l + x0q;
    if (ha == ui::taRightJustify) {
        x = r - c - d + x0q;
    } else if (ha == ui::taCenter) {
        // Each branch is the left edge of the centred bounding box plus x0q, written out for its
        // quarter. In the second, l + (r - l - c - d) / 2 + d is the same place as r - (r - l + c
        // - d) / 2, apart from rounding.
        switch (q) {
            case 1: x = l + (r - l - c - d) / 2; break;
            case 2: x = r - (r - l + c - d) / 2; break;
            case 3: x = r - (r - l - c - d) / 2; break;
            default: x = l + (r - l + c - d) / 2; break;
        }
    }
    int y = tp + g;
    if (va == vtaBottom) y = bt - (a + b - g);
    // With a box 100 high, a + b = 50 and g = 50, y is tp + 50 - (50 - 100) / 2 = tp + 75, so
    // upright text takes up the part from 25 to 75.
    if (va == vtaCenter) y = tp + g - (a + b - (bt - tp)) / 2;
    return {x, y};
}

// ---- tree lines
// ---------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::DrawTreeLines(TCellDrawContext& ctx) {
    const int row = ctx.ARow;
    // The tree is drawn in real column 0 below the fixed rows; elsewhere the pen is left as it
    // was.
    if (ctx.RCol != 0 || row < FixedRows() || !HasNodes() || !CellNode().ShowTree()) return;
    ui::TCanvas& canvas = *ctx.Canvas;
    canvas.Pen.SetColor(CellNode().TreeColor());
    canvas.Pen.SetWidth(1);
    const int indent = CellNode().NodeIndent();
    const auto level = [this](int r) {
        // A row without cell properties counts as level 0. The test goes first so that
        // GetGridObject is asked just for cells that have them.
        return HasCellProperties(0, r) ? GetGridObject(0, r)->NodeLevel() : 0;
    };
    const int l = level(row);
    const ui::TRect& r = ctx.Rect;
    const int left = RowIndent(row);
    // The line for this row's own level is half an indent left of its text: with a row indent of
    // 40 and a node indent of 20, x is 40 + 10 - 20 + 2 = 32.
    const int x = left + indent / 2 - indent + 2;
    const int m = r.Top + (r.Bottom - r.Top) / 2;
    if (l > 0) {
        canvas.MoveTo(x, m);
        // The branch ends just before the text, or runs on to the right edge of the cell with
        // ShowTreeFull.
        canvas.LineTo(CellNode().ShowTreeFull() ? r.Right : left + 4, m);
    }
    const int type = GetNodeSpanType(row);
    // Type 1 draws the line from the top to the middle, so it ends at this row. Type 2 draws it
    // through the row and 4 pixels past the bottom, which joins it to the next row.
    if (type == 1) {
        canvas.MoveTo(x, r.Top);
        canvas.LineTo(x, m);
    } else if (type == 2) {
        canvas.MoveTo(x, r.Top);
        canvas.LineTo(x, r.Bottom + 4);
    }
    const bool hasNext = row + 1 < RowCount();
    const int next = hasNext ? level(row + 1) : 0;
    for (int i = 1; i <= l; ++i) {
        const int xi = x - indent * i;
        canvas.MoveTo(xi, r.Top);
        canvas.LineTo(xi, m);
        // The line of an outer level goes on downward while the next row is deep enough to need
        // it. From a row of level 2, the first outer line goes on if the next row has level 1 or
        // more, the second for whatever row follows.
        if (hasNext && next >= l - i) {
            canvas.LineTo(xi, r.Bottom + 4);
        } else if (i < l) {
            // This outer line stops here, so it turns right by one indent at the middle of the
            // row. The outermost one does not.
            canvas.LineTo(x + indent - indent * i, m);
        }
    }
    canvas.Pen.SetStyle(ui::psSolid);
}

// ---- the graphic painter
// ---------------------------------------------------------------------------------------

void ZOzeVuzuroVize::DrawCellContent(TCellDrawContext& ctx, ui::TRect& rect, TCellGraphic& g,
                                     TVAlignment va) {
    ui::TCanvas& canvas = *ctx.Canvas;
    const TCellType kind = g.CellType();
    const int col = ctx.RCol;
    const int row = ctx.ARow;
    // The rectangle before it is narrowed, kept for the kinds that work on the whole cell: radio
    // groups, rotated text and the background of 3D nodes.
    const ui::TRect cellRect = rect;
    const int w = ctx.GraphicW;
    const int h = ctx.GraphicH;
    // 1.
    if (kind != ctNode && kind != ctProgress && kind != ctRangeIndicator && kind != ctXPProgress)
        rect = rect.Inflate(-(XYOffset.X - 1), -(XYOffset.Y - 1));
    // 2.
    if (ctx.TextExtent > 0) ctx.TextExtent += 2;
    // Includes the two pixel gap to the graphic just added, which stays in ctx after the call. A
    // value of 0 means there is no text and no gap.
    const int te = ctx.TextExtent;
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    // 3. Horizontal place.
    int gl = L + 1, gr = L + 1 + w;
    switch (g.CellHAlign()) {
        case haLeft: break;
        case haRight:
            gr = R - 1;
            gl = gr - w;
            break;
        case haCenter:
            // A graphic too wide to be centred starts at the left edge, so its beginning stays
            // visible.
            gl = w < R - L ? L + (R - L - w) / 2 : L + 1;
            gr = gl + w;
            break;
        case haBeforeText:
            if (ctx.HA == ui::taRightJustify) {
                // The graphic stands directly left of right-aligned text. With R = 100, text 30
                // wide plus the gap of 2, and a graphic of 16, it begins at 100 - 32 - 16 = 52.
                gl = R - te - w;
                gr = gl + w;
                if (gl < L) gl = L + 1;
            } else if (ctx.HA == ui::taCenter) {
                gl = L + (R - L - te - w) / 2;
                gr = gl + w;
                if (gl < L) gl = L + 1;
            }
            break;
        case haAfterText:
            if (ctx.HA == ui::taRightJustify) {
                gr = R - 1;
                gl = gr - w;
            } else if (ctx.HA == ui::taCenter) {
                // Text and graphic are centred together and the graphic takes the right part.
                // Between 0 and 100, with te = 32 and w = 16, it begins at 32 + (100 - 32 - 16) /
                // 2 = 58.
                gl = L + te + (R - L - te - w) / 2;
                gr = gl + w;
                if (gl < L) gl = L + 1;
            } else {
                gl = L + te;
                gr = gl + w;
            }
            break;
        case haFull:
            gl = L;
            gr = R;
            break;
    }
    const bool box = kind == ctCheckBox || kind == ctDataCheckBox || kind == ctVirtCheckBox ||
                     kind == ctRowCheckBox || kind == ctTriStateCheckBox;
    const bool dataBox = kind == ctDataCheckBox || kind == ctVirtCheckBox || kind == ctRowCheckBox;
    // With an alignment handler the boxes follow the alignment of the text and ignore the place
    // stored in the graphic.
    if (box && OnGetAlignment) {
        if (ctx.HA == ui::taRightJustify) {
            gl = (dataBox ? R : R - te) - w - 1;
            if (gl < L) gl = L + 1;
        } else if (ctx.HA == ui::taCenter) {
            // A data box has no text beside it, so it is centred alone; other boxes are put just
            // left of the centred text. The max keeps a cell narrower than its content from giving
            // a negative offset.
            if (dataBox || te < 1)
                gl = L + std::max(0, R - w - L) / 2;
            else
                gl = L + std::max(0, R - te - L) / 2 - w;
            if (gl < L) gl = L + 1;
        } else {
            gl = L + 1;
        }
        // Set again after the branches above so that the box keeps its width when gl was pushed
        // back to the left edge.
        gr = gl + w;
    }
    // 4. and 5. Vertical place.
    TCellVAlign valign = g.CellVAlign();
    // A cell whose vertical alignment differs from the grid's takes its box or radio button along;
    // otherwise the place stored in the graphic holds.
    if ((box || kind == ctRadioButton) && va != VAlignment())
        valign = va == vtaTop ? vaTop : va == vtaCenter ? vaCenter : vaBottom;
    int gt = T + 1, gb = T + 1 + h;
    switch (valign) {
        case vaTop:
        case vaAboveText: break;
        case vaBottom:
            gb = B - 1;
            gt = gb - h;
            break;
        case vaCenter:
            // A graphic higher than the cell starts at the top, and its lower part is what does
            // not fit.
            gt = h < B - T ? T + (B - T - h) / 2 : T + 1;
            gb = gt + h;
            break;
        case vaUnderText:
            gt = B - h;
            gb = B;
            break;
        case vaFull:
            gt = T;
            gb = B;
            break;
    }

    // 6. Paint by kind.
    bool enabled = true;
    switch (kind) {
        case ctBitmap:
            if (ui::TBitmap* bmp = g.CellBitmap().As<ui::TBitmap>()) {
                bmp->Transparent = g.CellTransparent();
                canvas.Draw(gl, gt, *bmp);
            }
            break;
        case ctIcon:
            if (const ui::TIcon* icon = g.CellIcon().As<ui::TIcon>())
                icon->Draw(canvas, {gl, gt, gl + icon->Width(), gt + icon->Height()});
            break;
        case ctImageList:
            if (const ui::TImageList* il = GetCellImageList()) il->Draw(canvas, gl, gt, g.CellIndex(), true);
            break;
        case ctDataImage:
            if (const ui::TImageList* il = GetCellImageList()) {
                bool ok = false;
                const int idx = GetCellEx(col, row).toInt(&ok);
                // Text that is not a number, or a number outside the image list, draws no image.
                if (ok && idx >= 0 && idx < il->Count()) il->Draw(canvas, gl, gt, idx, true);
            }
            break;
        case ctImages:
            if (const ui::TImageList* il = GetCellImageList())
                if (const TIntList* list = g.CellBitmap().As<TIntList>())
                    for (int v : list->Values()) {
                        il->Draw(canvas, gl, gt, v, true);
                        if (g.CellBoolean())
                            gl += il->Width();
                        else
                            gt += il->Height();
                    }
            break;
        case ctCheckBox:
        case ctRowCheckBox:
        case ctDataCheckBox:
        case ctVirtCheckBox:
        case ctTriStateCheckBox: {
            // CanEditCell answers through enabled, and a cell that cannot be edited gets the
            // disabled look.
            CanEditCell(col, row, enabled);
            // ctDataCheckBox and ctVirtCheckBox are checked when the cell text equals the column's
            // true value; the other kinds use the flag in the graphic.
            const bool checked = dataBox && kind != ctRowCheckBox
                                     ? GetCellEx(col, row) == GetCheckTrue(col, row)
                                     : g.CellBoolean();
            const bool grayed = (kind != ctDataCheckBox && kind != ctVirtCheckBox) && g.CellAngle() > 0;
            DrawCellCheckBox(canvas, {gl, gt, gr, gb}, checked, g.CellCheckBoxState(),
                             kind == ctTriStateCheckBox, ControlLook().ControlStyle(), grayed, enabled);
            break;
        }
        case ctRadioButton: {
            CanEditCell(col, row, enabled);
            gl += XYOffset.X;
            const int side = ControlLook().RadioSize();
            // Drawn as a group of one without a caption. With index -1 the match by cell text
            // cannot check it, because empty captions are left out there.
            DrawCellRadioGroup(canvas, {gl, gt, gl + side, gt + side}, false, 1.0,
                               ControlLook().ControlStyle(), row, col, false, nullptr, !enabled, false,
                               g.CellBoolean() ? 0 : -1, 1);
            // The button was moved and has no extra room, so the rectangle given back to the
            // caller is made to match what was drawn.
            gr = gl + side;
            gb = gt + side;
            break;
        }
        case ctRadio: {
            CanEditCell(col, row, enabled);
            const QStringList* items = GetRadioStrings(col, row);
            // The group gets the whole cell and adds its own 2 pixel margin. The flag means a
            // horizontal layout here, the index is the chosen button, and without items the count
            // is 0 and nothing is drawn.
            DrawCellRadioGroup(canvas, cellRect, false, 1.0, ControlLook().ControlStyle(), row, col,
                               ctx.AState & ui::gdSelected, items, !enabled, g.CellBoolean(), g.CellIndex(),
                               items ? static_cast<int>(items->size()) : 0);
            break;
        }
        case ctNode: {
            const int indent = CellNode().NodeIndent();
            const bool contracted = g.CellBoolean();
            int left = RowIndent(row) - indent;
            if (CellNode().ShowTree() && row >= FixedRows()) {
                canvas.Pen.SetColor(CellNode().TreeColor());
                const int x = left + indent / 2 + 2;
                const int m = T + (B - T) / 2;
                const int own = RowIndent(row);
                // The lower half of the line joins the node to an indented row below. It is left
                // out when the node is contracted and the next row is less indented, since nothing
                // visible below belongs to it.
                if (row + 1 < RowCount() && RowIndent(row + 1) > 0 &&
                    !(contracted && RowIndent(row + 1) < own)) {
                    canvas.MoveTo(x, m);
                    canvas.LineTo(x, B);
                }
                // The upper half joins the node to the row above when that row is at least as far
                // indented. Fixed rows do not count.
                if (row - 1 >= FixedRows() && RowIndent(row - 1) >= own) {
                    canvas.MoveTo(x, T);
                    canvas.LineTo(x, m);
                }
            }
            // With a row indent of 40 and a node indent of 20 this is 26, and the box drawn 4
            // further right starts at 30. Leaf glyphs and user glyphs start at left itself.
            left = RowIndent(row) - indent / 2 - 4;
            // Draws the 9 pixel box for flat and 3D nodes, and for glyph nodes without glyphs. A
            // flat box shows plus or minus; otherwise a raised edge means contracted and a sunken
            // one expanded.
            const auto drawBox = [&] {
                const int x = left + 4;
                const int y = T + (B - T - 8) / 2;
                canvas.Brush.SetColor(CellNode().Color());
                ui::TRect b{x, y, x + 9, y + 9};
                if (CellNode().NodeType() == cnFlat) {
                    canvas.Pen.SetColor(CellNode().NodeColor());
                    canvas.Rectangle(b);
                    canvas.MoveTo(x + 2, y + 4);
                    canvas.LineTo(x + 7, y + 4);
                    if (contracted) {
                        canvas.MoveTo(x + 4, y + 2);
                        canvas.LineTo(x + 4, y + 7);
                    }
                } else {
                    canvas.FillRect(b);
                    canvas.DrawEdge(b, contracted ? ui::EDGE_RAISED : ui::EDGE_SUNKEN,
                                    ui::BF_RECT | ui::BF_SOFT);
                }
            };
            switch (CellNode().NodeType()) {
                case cnXP:
                    DrawTransparent(
                        canvas, left + 4, T + (B - T - 10) / 2 + 1,
                        OwnGlyph(contracted ? QStringLiteral("XPNODEC") : QStringLiteral("XPNODEO")));
                    break;
                case cnLeaf:
                    DrawTransparent(canvas, left, T + (B - T - 12) / 2,
                                    OwnGlyph(contracted ? QStringLiteral("ZVGLEAFCLOSE")
                                                        : QStringLiteral("ZVGLEAFOPEN")));
                    break;
                case cnGlyph: {
                    ui::TBitmap& c = CellNode().ContractGlyph();
                    ui::TBitmap& e = CellNode().ExpandGlyph();
                    // Both glyphs must be set. With one missing the box is drawn for both states,
                    // so a node does not change its look halfway.
                    if (!c.Empty() && !e.Empty()) {
                        ui::TBitmap& glyph = contracted ? c : e;
                        glyph.Transparent = true;
                        canvas.Draw(left, T + (B - T - glyph.Height()) / 2, glyph);
                    } else {
                        drawBox();
                    }
                    break;
                }
                case cn3D:
                    canvas.Brush.SetColor(CellNode().Color());
                    // The 3D look also fills the strip of the cell behind the node, over its full
                    // width.
                    canvas.FillRect({cellRect.Left, T, cellRect.Right, B});
                    drawBox();
                    break;
                case cnFlat: drawBox(); break;
            }
            break;
        }
        case ctPicture:
            if (const ui::TPicture* pic = g.CellBitmap().As<ui::TPicture>())
                if (const ui::TGraphic* graphic = pic->Graphic()) {
                    // Without stretching the picture keeps its own size from the corner found
                    // above; in the other modes it is fitted into the size that
                    // GetCellGraphicMetrics computed.
                    if (static_cast<TStretchMode>(g.CellAngle()) == noStretch)
                        graphic->Draw(canvas, {gl, gt, gl + pic->Width(), gt + pic->Height()});
                    else
                        graphic->Draw(canvas, {gl, gt, gr, gb});
                }
            break;
        case ctFilePicture:
            if (const TFilePicture* pic = g.CellBitmap().As<TFilePicture>())
                pic->DrawPicture(canvas, {gl, gt, gr, gb});
            break;
        case ctProgress: {
            const TControlStyle style = ControlLook().ControlStyle();
            if ((style == csWinXP || style == csTheme) && ControlLook().ProgressXP()) {
                const ui::TRect bar =
                    rect.Inflate(-ControlLook().ProgressMarginX(), -ControlLook().ProgressMarginY());
                // The break inside leaves the case when the themed bar was drawn. If it could not
                // be, control goes on to our own bar below.
                if (DrawThemedPart(this, FIsComCtl6, canvas, QStringLiteral("progress"), ui::PP_BAR, 1,
                                   bar)) {
                    ui::TRect chunk = bar.Inflate(-2, -2);
                    const double percent = std::clamp(CellFloat(col, row), 0.0, 100.0);
                    // The cell's number counts as a percentage here: 45 on a chunk area 200 wide
                    // fills 90 pixels. The clamp before it keeps the chunk inside the bar, and an
                    // empty chunk is not drawn.
                    chunk.Right = chunk.Left + static_cast<int>(chunk.Width() * percent / 100);
                    if (chunk.Right > chunk.Left)
                        DrawThemedPart(this, FIsComCtl6, canvas, QStringLiteral("progress"), ui::PP_CHUNK, 1,
                                       chunk);
                    break;
                }
            }
            // These fields were filled by AddProgressFormatted. The flag tells whether the two
            // text colours were given; otherwise they are the inverse of the colour behind them.
            const ui::TColor fill = SlotColour(g.CellBitmap());
            const ui::TColor empty = SlotColour(g.CellIcon());
            const ui::TColor fillText =
                g.CellBoolean() ? static_cast<ui::TColor>(g.CellIndex()) : (fill ^ 0xFFFFFF);
            const ui::TColor emptyText =
                g.CellBoolean() ? static_cast<ui::TColor>(g.CellAngle()) : (empty ^ 0xFFFFFF);
            DrawCellProgressBar(canvas, rect.Inflate(-2, -2), fill, fillText, empty, emptyText,
                                CellFloat(col, row), ControlLook().ProgressMarginX(),
                                ControlLook().ProgressMarginY(), g.CellErrFrom(), g.CellErrLen(),
                                g.CellText(), ControlLook().ProgressBorderColor, false,
                                ui::AppFormatSettings());
            break;
        }
        case ctButton:
        case ctBitButton:
        case ctExpand: {
            const ui::TRect cr = CellRect(ctx.ACol, row);
            ui::TRect br{gl, gt, gr, gb};
            // The expand button has no stored size; it is a fixed square of 13 pixels in the top
            // right corner.
            if (kind == ctExpand) br = {R - 13, T, R, T + 13};
            // Keeps the button's offset from the cell for GetCellButtonRect, the left part in the
            // low 16 bits and the top part above them. An offset of 5 and 3 is stored as 3 * 65536
            // + 5 = 196613, which a double holds exactly. The reference is CellRect of the
            // displayed column, as over there.
            g.SetCellValue(static_cast<double>((static_cast<std::uint32_t>(br.Left - cr.Left) & 0xFFFF) |
                                               (static_cast<std::uint32_t>(br.Top - cr.Top) << 16)));
            // When the disabled look is switched off the question is not asked, and enabled stays
            // true.
            if (!ControlLook().NoDisabledButtonLook()) CanEditCell(col, row, enabled);
            const int style = ControlLook().FlatButton()          ? cbsFlat
                              : !ui::PlatformFacts().ThemesActive ? cbsClassic
                                                                  : cbsThemed;
            int state = g.CellBoolean() ? cbstDown : cbstNormal;
            // Disabled goes before pressed. An expand button keeps its normal look, as it can be
            // used in a cell that cannot be edited.
            if (!enabled && kind != ctExpand) state = cbstDisabled;
            const TCellButtonColors colours;
            if (kind == ctExpand) {
                DrawCellPushButton(canvas, this, br, style, state, colours, QString());
                canvas.Pen.SetColor(ui::clBlack);
                canvas.Pen.SetWidth(1);
                // The arrow points down while the row is collapsed and up once it is expanded.
                if (!g.CellVar().toBool())
                    canvas.Polyline({{R - 10, T + 5}, {R - 7, T + 8}, {R - 3, T + 4}});
                else
                    canvas.Polyline({{R - 10, T + 8}, {R - 7, T + 5}, {R - 3, T + 9}});
                break;
            }
            DrawCellPushButton(canvas, this, br, style, state, colours, QString());
            // A pressed button moves its glyph and caption one pixel right and down.
            const int down = state == cbstDown ? 1 : 0;
            int textLeft = br.Left + 1;
            if (kind == ctBitButton)
                if (ui::TBitmap* glyph = g.CellBitmap().As<ui::TBitmap>(); glyph && !glyph->Empty()) {
                    glyph->Transparent = true;
                    const bool narrow = glyph->Width() + 6 > br.Right - br.Left;
                    int x = br.Left + (br.Right - br.Left - glyph->Width()) / 2;
                    // A glyph alone is centred; with a caption, or in a button too narrow for it,
                    // it starts 3 pixels from the left. For a glyph 16 wide the caption area then
                    // begins 3 + 16 + 4 = 23 pixels from the left.
                    if (narrow || !g.CellText().isEmpty()) x = br.Left + 3;
                    int y = br.Top + (br.Bottom - br.Top - glyph->Height()) / 2;
                    if (glyph->Height() > br.Bottom - br.Top) y = br.Top + 3;
                    canvas.Draw(x + down, y + down, *glyph);
                    if (!g.CellText().isEmpty()) textLeft = x + glyph->Width() + 4;
                }
            if (!g.CellText().isEmpty()) {
                canvas.Brush.SetStyle(ui::bsClear);
                ui::TRect tr{textLeft + down, br.Top + down, br.Right + down, br.Bottom + down};
                // A carriage return in the caption selects word wrapping. Other captions are a
                // single line centred vertically, as DT_VCENTER needs DT_SINGLELINE to work.
                const std::uint32_t lines =
                    g.CellText().contains(u'\r') ? ui::DT_WORDBREAK : (ui::DT_SINGLELINE | ui::DT_VCENTER);
                canvas.DrawText(g.CellText(), tr, ui::DT_CENTER | ui::DT_END_ELLIPSIS | lines);
                canvas.Brush.SetStyle(ui::bsSolid);
            }
            break;
        }
        case ctProgressPie:
            DrawPercentPie(canvas, {gl, gt, gl + 20, gt + 20}, SlotColour(g.CellBitmap()), g.CellAngle(),
                           false);
            break;
        case ctRangeIndicator: {
            const ui::TRect r =
                rect.Inflate(-ControlLook().ProgressMarginX(), -ControlLook().ProgressMarginY());
            PaintRangeIndicatorBar(canvas, r, static_cast<int>(CellFloat(col, row)), g.CellIndex(),
                                   g.CellBoolean(), SlotColour(g.CellBitmap()), SlotColour(g.CellIcon()));
            break;
        }
        case ctXPProgress: {
            ui::TRect r = rect.Inflate(-ControlLook().ProgressMarginX(), -ControlLook().ProgressMarginY());
            r.Right -= 1;
            r.Bottom -= 1;
            const int value = static_cast<int>(CellFloat(col, row));
            // Here the second marker field is the maximum. With a range from 20 to 60 the span is
            // 40, and a value of 30 gives 10 * 100 / 40 = 25 percent.
            const int span = g.CellErrLen() - g.CellErrFrom();
            // An empty range shows nothing done rather than dividing by zero.
            const int percent =
                span == 0 ? 0
                          : static_cast<int>(std::lround(std::abs(value - g.CellErrFrom()) * 100.0 / span));
            const TGridProgressAppearance& pa = ProgressAppearance();
            TLevelProgressSettings s;
            s.Level0Color = pa.Level0Color();
            s.Level0ColorTo = pa.Level0ColorTo();
            s.Level1Color = pa.Level1Color();
            s.Level1ColorTo = pa.Level1ColorTo();
            s.Level2Color = pa.Level2Color();
            s.Level2ColorTo = pa.Level2ColorTo();
            s.Level3Color = pa.Level3Color();
            s.Level3ColorTo = pa.Level3ColorTo();
            s.Level1Perc = pa.Level1Perc();
            s.Level2Perc = pa.Level2Perc();
            s.BorderColor = pa.BorderColor();
            s.ShowBorder = pa.ShowBorder();
            s.Stacked = pa.Stacked();
            s.ShowPercentage = pa.ShowPercentage();
            s.Font = &Font();
            s.FontColor = pa.CompleteFontColor();
            s.CompletionSmooth = pa.CompletionSmooth();
            s.ShowGradient = pa.ShowGradient();
            s.Steps = pa.Steps();
            // With no colour set for the open part, the bar uses the brush colour the canvas has
            // at this point, so changing the brush earlier in the call would show here.
            s.BackgroundColor =
                pa.UnCompleteColor() != ui::clNone ? pa.UnCompleteColor() : canvas.Brush.Color();
            DrawLevelProgressBar(canvas, r, percent, s);
            break;
        }
        case ctInterface:
            if (auto* o = dynamic_cast<IGridCellObject*>(g.CellBitmap().As<ui::TPersistent>()))
                o->Draw(canvas, {L - 1, T - 1, R, B}, this, ctx.AState & ui::gdSelected, col, row);
            break;
        case ctShape:
            DrawCellShape(canvas, gl, gt, gr - gl - 1, gb - gt - 1, g.CellAngle() & 0xFF,
                          static_cast<ui::TColor>(g.CellIndex()), SlotColour(g.CellBitmap()));
            break;
        case ctRotated: {
            const int angle = g.CellAngle();
            const QString text = GetFormattedCell(col, row);
            // Text at 90 or 270 degrees is split at its line breaks, and each line becomes a strip
            // of its own beside the one before. At other angles the text is drawn in one piece.
            QStringList lines{text};
            if ((angle == 90 || angle == 270) &&
                TextLineCount(GetCellEx(col, row), Multilinecells || ctx.WW) > 1)
                lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
            ui::TRect r = cellRect;
            ui::TSize size{};
            // The widest line sets the start point and the common line height, so the strips begin
            // at the same height.
            PlaceRotatedText(canvas, r, size, ctx.VA, ctx.HA, WidestTextLine(canvas, text), angle);
            const int lineHeight = size.cy;
            const int total = lineHeight * static_cast<int>(lines.size());
            int x = r.Left;
            if (lines.size() > 1) {
                // The start point was worked out for one line; several are moved left by half of
                // what the others add. Three lines of 14 make 42, so x moves by (42 - 14) / 2 =
                // 14.
                if (ctx.HA == ui::taCenter) x -= (total - lineHeight) / 2;
                if (ctx.HA == ui::taRightJustify)
                    x = cellRect.Right - 2 - total + (angle == 270 ? lineHeight : 0);
            }
            const int savedOrientation = canvas.Font.Orientation();
            // The font takes its orientation in tenths of a degree, so 90 becomes 900. The old
            // value is put back after the lines are drawn, as the canvas goes on being used with
            // this font.
            canvas.Font.SetOrientation(angle * 10);
            canvas.Brush.SetStyle(ui::bsClear);
            const ui::TRect clip = cellRect.Inflate(-1, -1);
            for (const QString& line : lines) {
                canvas.TextRect(clip, x, r.Top, line);
                x += lineHeight;
            }
            canvas.Brush.SetStyle(ui::bsSolid);
            canvas.Font.SetOrientation(savedOrientation);
            // The text painter leaves a rotated cell alone, so a rotated header of the sort column
            // marks itself, in its top right corner.
            if (ShowsSortIndicator(*this, col, row) && SortIndexShowsGlyph(*this, col))
                DrawSortIndicator(canvas, col, cellRect.Top + 8, cellRect.Right - 10);
            break;
        }
        case ctRating: {
            // Rounds the rate down to a half star: 3.7 gives trunc(7.4) / 2 = 3.5.
            const double r2 = std::trunc(CellFloat(col, row) * 2) / 2;
            const ui::TColor fill = static_cast<ui::TColor>(g.CellIndex());
            const ui::TColor empty = SlotColour(g.CellBitmap());
            int x = gl;
            for (int i = 0; i < g.CellAngle(); ++i) {
                // With a rate of 3.5 the first three stars are filled. The fourth is empty because
                // 4 > 3.5, and the next line lays a filled half star over it; the fifth stays
                // empty.
                const ui::TColor c = i + 1 > r2 ? empty : fill;
                DrawCellShape(canvas, x, gt, 16, 16, csStar, c, c);
                if (i < r2 && r2 < i + 1) DrawCellShape(canvas, x, gt, 16, 16, csHalfStar, fill, fill);
                x += 18;
            }
            // The cell text is the rate itself, which the stars already show.
            ctx.TextBeside = false;
            break;
        }
        default: break;
    }

    // 7. Comment marker.
    if (kind != ctNode && !g.CellComment().isEmpty()) {
        // The comment's own colour goes first, then that of ControlLook(). If both are clNone the
        // triangle is left out. It is drawn after the graphic so that the graphic cannot cover it.
        const ui::TColor pen =
            g.CommentColor() != ui::clNone ? g.CommentColor() : ControlLook().CommentColor();
        if (pen != ui::clNone) {
            canvas.Pen.SetColor(pen);
            canvas.Brush.SetColor(pen);
            canvas.Polygon({{R - 7, T}, {R - 2, T}, {R - 2, T + 5}});
            // The brush held the comment colour; the grid's own colour is put back for the
            // painting that follows.
            canvas.Brush.SetColor(Color());
        }
    }
    // On return rect is the place of the graphic and no longer the cell, so a caller that still
    // needs the cell must keep its own copy.
    rect = {gl, gt, gr, gb};
}

}  // namespace grid
