#pragma once
// The graphic a cell can carry besides its text: one record class for every kind (bitmap, icon,
// picture, image-list image, check box, radio, node, button, bar, shape, rating, ...). The fields
// are reused per kind (TCellType); which field means what for which kind is written beside the
// setters. A cell owns its graphic object only when the object is exactly a TCellGraphic (see
// TBaseGrid::FreeCellPropsRect).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <typeinfo>

#include "platform/ui/buttons.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace grid {

class TIntList;
class TFilePicture;

enum TCellType : std::uint8_t {
    ctBitmap,
    ctIcon,
    ctNone,
    ctImageList,
    ctCheckBox,
    ctDataCheckBox,
    ctRotated,
    ctDataImage,
    ctNode,
    ctRadio,
    ctEmpty,
    ctImages,
    ctPicture,
    ctFilePicture,
    ctValue,
    ctProgress,
    ctComment,
    ctButton,
    ctBitButton,
    ctVirtCheckBox,
    ctRowCheckBox,
    ctProgressPie,
    ctSummary,
    ctRangeIndicator,
    ctXPProgress,
    ctInterface,
    ctScrollbar,
    ctRadioButton,
    ctBalloon,
    ctShape,
    ctRating,
    ctTriStateCheckBox,
    ctExpand
};

enum TCellHAlign : std::uint8_t { haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull };
enum TCellVAlign : std::uint8_t { vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull };
enum TStretchMode : std::uint8_t {
    noStretch,
    Stretch,
    StretchWithAspectRatio,
    Shrink,
    ShrinkWithAspectRatio
};
enum TRadioButtonGroup : std::uint8_t { rgNone, rgCol, rgRow };
enum TBalloonIcon : std::uint8_t { biNone, biInfo, biWarning, biError };

using TCheckBoxState = ui::TCheckBoxState;

// (sender list, column tag, row tag): the change notice of a multi-image cell's index list.
using TCellImageChangeEvent = std::function<void(TIntList* sender, int col, int row)>;

// One word that holds either an object reference or a plain value (a colour), as the kinds use
// FCellBitmap and FCellIcon. An object keeps the class it was stored with, so it is read back
// only as that class and freed as that class; a plain value is never freed.
class TCellGraphicSlot {
public:
    std::uintptr_t Value() const { return FValue; }
    void SetValue(std::uintptr_t value) {
        FValue = value;
        FType = nullptr;
        FDelete = nullptr;
    }
    template <class T>
    void SetObject(T* object) {
        FValue = reinterpret_cast<std::uintptr_t>(object);
        FType = object ? &typeid(T) : nullptr;
        FDelete = object ? &DeleteAs<T> : nullptr;
    }
    // The object when it was stored as a T, else nullptr (a value, another class or none).
    template <class T>
    T* As() const {
        return FType && *FType == typeid(T) ? reinterpret_cast<T*>(FValue) : nullptr;
    }
    bool HoldsObject() const { return FDelete != nullptr; }
    // Frees the object held (nothing for a value) and empties the slot.
    void FreeObject() {
        if (FDelete) FDelete(FValue);
        SetValue(0);
    }

private:
    template <class T>
    static void DeleteAs(std::uintptr_t p) {
        delete reinterpret_cast<T*>(p);
    }
    std::uintptr_t FValue = 0;
    const std::type_info* FType = nullptr;
    void (*FDelete)(std::uintptr_t) = nullptr;
};

// What an object held by a ctInterface cell offers to draw itself and report its size; the grid
// asks for it with dynamic_cast. A width or height of 0 stands for the cell's own.
class IGridCellObject {
public:
    virtual ~IGridCellObject() = default;
    virtual void Draw(ui::TCanvas& canvas, const ui::TRect& rect, ui::TComponent* grid, bool selected,
                      int col, int row) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // Whether the object is drawn before the cell text (under it) rather than after it.
    virtual bool IsBefore() = 0;
};

class TBaseCellGraphic : public ui::TPersistent {
public:
    // Kind ctNone, nothing owned, every other field zero, nil or empty.
    TBaseCellGraphic() = default;
    // Frees what the graphic owns, by kind: the object in CellBitmap of a created bitmap, radio,
    // picture, file picture or bit button; always that of a multi-image or balloon graphic; the
    // balloon list of a check box or radio button; the created icon of an icon graphic.
    ~TBaseCellGraphic() override;

    // From another cell graphic: kind, alignment, index, transparency, value, angle, flag, error
    // marker and text. Never the objects (CellBitmap, CellIcon), CellVar or the tri-state state,
    // and never the ownership flag: the target keeps owning exactly what it owned, so it never
    // frees an object of the source. Any other source is ignored.
    void Assign(const ui::TPersistent* source) override;

    // ---- setters that stamp a kind; each sets only the fields it names -------------------------
    void SetBitmap(ui::TBitmap* bmp, bool transparent, TCellHAlign hal, TCellVAlign val);
    void SetIcon(ui::TIcon* icon, TCellHAlign hal, TCellVAlign val);
    void SetImageIdx(int idx, TCellHAlign hal, TCellVAlign val);
    void SetDataImage(int idx, TCellHAlign hal, TCellVAlign val);
    // A new index list (owned) tagged with col and row, whose change notice is notifier.
    void SetMultiImage(int col, int row, int dir, TCellHAlign hal, TCellVAlign val,
                       const TCellImageChangeEvent& notifier);
    void SetPicture(ui::TPicture* picture, bool transparent, TStretchMode stretchMode, int padding,
                    TCellHAlign hal, TCellVAlign val);
    void SetFilePicture(TFilePicture* picture, bool transparent, TStretchMode stretchMode, int padding,
                        TCellHAlign hal, TCellVAlign val);
    void SetCheckBox(bool value, bool data, bool flat, TCellHAlign hal, TCellVAlign val);
    void SetCheckBox(TCheckBoxState value, bool flat, TCellHAlign hal, TCellVAlign val);
    void SetRadioButton(bool value, bool flat, TCellHAlign hal, TCellVAlign val, TRadioButtonGroup group);
    void SetButton(int bw, int bh, const QString& caption, TCellHAlign hal, TCellVAlign val);
    void SetBitButton(int bw, int bh, const QString& caption, ui::TBitmap* glyph, TCellHAlign hal,
                      TCellVAlign val);
    void SetInterfacedCell(ui::TPersistent* object);
    // Kind ctRotated; the angle brought into 0..360 (360 stays 360).
    void SetAngle(int angle);
    // Frees what the graphic owns by its kind (as the destructor does) and drops the references
    // to objects it does not own; the two object slots end empty and CellCreated false. For a
    // graphic about to take a kind that holds no object.
    void ReleaseObjects();

    // The size a picture or file picture is drawn at in a space of cw x rh pixels, by its stretch
    // mode and padding; (0, 0) for any other kind. hastext changes nothing.
    ui::TPoint GetPictureSize(int cw, int rh, bool hastext) const;

    // ---- properties ------------------------------------------------------------------------------
    TCellType CellType() const { return FCellType; }
    void SetCellType(TCellType v) { FCellType = v; }
    TCellVAlign CellVAlign() const { return FCellVAlign; }
    void SetCellVAlign(TCellVAlign v) { FCellVAlign = v; }
    TCellHAlign CellHAlign() const { return FCellHAlign; }
    void SetCellHAlign(TCellHAlign v) { FCellHAlign = v; }
    int CellIndex() const { return FCellIndex; }
    void SetCellIndex(int v) { FCellIndex = v; }
    bool CellTransparent() const { return FCellTransparent; }
    void SetCellTransparent(bool v) { FCellTransparent = v; }
    bool CellCreated() const { return FCellCreated; }
    void SetCellCreated(bool v) { FCellCreated = v; }
    bool CellBoolean() const { return FCellBoolean; }
    void SetCellBoolean(bool v) { FCellBoolean = v; }
    TCheckBoxState CellCheckBoxState() const { return FCellCheckBoxState; }
    void SetCellCheckBoxState(TCheckBoxState v) { FCellCheckBoxState = v; }
    int CellAngle() const { return FCellAngle; }
    void SetCellAngle(int v) { FCellAngle = v; }
    double CellValue() const { return FCellValue; }
    void SetCellValue(double v) { FCellValue = v; }
    int CellErrFrom() const { return FCellErrFrom; }
    void SetCellErrFrom(int v) { FCellErrFrom = v; }
    int CellErrLen() const { return FCellErrLen; }
    void SetCellErrLen(int v) { FCellErrLen = v; }
    QString CellText() const { return FCellText; }
    void SetCellText(const QString& v) { FCellText = v; }
    QVariant CellVar() const { return FCellVar; }
    void SetCellVar(const QVariant& v) { FCellVar = v; }
    // The kind's main object (or a colour value) and the icon (or a second colour value).
    TCellGraphicSlot& CellBitmap() { return FCellBitmap; }
    const TCellGraphicSlot& CellBitmap() const { return FCellBitmap; }
    TCellGraphicSlot& CellIcon() { return FCellIcon; }
    const TCellGraphicSlot& CellIcon() const { return FCellIcon; }

private:
    TCellType FCellType = ctNone;
    TCellGraphicSlot FCellBitmap;
    TCellGraphicSlot FCellIcon;
    TCellVAlign FCellVAlign = vaTop;
    TCellHAlign FCellHAlign = haLeft;
    int FCellIndex = 0;
    bool FCellTransparent = false;
    bool FCellCreated = false;
    bool FCellBoolean = false;
    int FCellAngle = 0;
    double FCellValue = 0;
    int FCellErrFrom = 0;
    int FCellErrLen = 0;
    QString FCellText;
    QVariant FCellVar;
    TCheckBoxState FCellCheckBoxState = ui::cbUnchecked;
};

// The graphic the grid makes for its cells: the base record with the cell's comment.
class TCellGraphic : public TBaseCellGraphic {
public:
    // The base copy from any cell graphic; the comment and its colour too from a TCellGraphic.
    void Assign(const ui::TPersistent* source) override;

    QString CellComment() const { return FCellComment; }
    void SetCellComment(const QString& v) { FCellComment = v; }
    ui::TColor CommentColor() const { return FCommentColor; }
    void SetCommentColor(ui::TColor v) { FCommentColor = v; }

private:
    QString FCellComment;
    ui::TColor FCommentColor = ui::clNone;  // none of its own: the control look's colour
};

}  // namespace grid
