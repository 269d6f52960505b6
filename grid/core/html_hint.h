#pragma once
// The grid's hint window, which shows hints written in the mini-HTML or in the wide-text cell
// encoding, and TZvRichEdit, the rich edit the grid keeps twice: hidden, to convert and measure
// rich-text cells, and as the in-place editor of rich-text cells.
#include <QString>

#include "platform/ui/hints.h"
#include "platform/ui/rich_edit.h"

namespace ui {
class TImageList;
}

namespace grid {

class ZOzeVuzuroVize;
class TPictureContainer;

class THTMLHintWindow : public ui::THintWindow {
public:
    explicit THTMLHintWindow(ui::TComponent* owner);
    // (0, 0, text width, text height) without margin.
    ui::TRect CalcHintRect(int maxWidth, const QString& hint, void* data) override;
    // At rect's top-left: text width + margin (8 for wide text, 16 for HTML) by text height + 4,
    // moved left and up to stay 2 pixels inside the monitor of its top-left corner.
    void ActivateHint(ui::TRect rect, const QString& hint) override;
    // Takes the grid's pictures when data is a grid.
    void ActivateHintData(ui::TRect rect, const QString& hint, void* data) override;
    int TextWidth() const { return FTextWidth; }
    int TextHeight() const { return FTextHeight; }
    const QString& WideCaption() const { return FWideCaption; }

protected:
    void PaintWindow(ui::TCanvas& canvas) override;
    // A freed picture container is forgotten.
    void Notification(ui::TComponent* component, ui::TOperation operation) override;

private:
    void SetPictureContainer(TPictureContainer* value);
    // Measures a hint; answers whether it is wide text (one line in the last grid's face).
    bool Measure(const QString& hint, int maxWidth, int& width, int& height);
    ui::TImageList* FImages = nullptr;
    TPictureContainer* FPictureContainer = nullptr;
    int FTextHeight = 0, FTextWidth = 0;
    QString FWideCaption;
};

// Loads a cell's text into a rich edit without losing a character, the one way every reader of
// rich-text cells (painting, measuring, balloons, the in-place editor) loads it. RTF travels as
// 7-bit bytes, so each character beyond ASCII goes in as its Unicode control word; any other text
// is loaded as plain text in UTF-8.
void LoadRichCellText(ui::TCustomRichEdit& edit, const QString& text);
// The bytes LoadRichCellText loads, for readers that parse RTF themselves.
QByteArray RichCellBytes(const QString& text);

// The face of the font of the last grid that showed a hint; wide hints are drawn in it.
QString HintGridFontName();
void SetHintGridFontName(const QString& name);

class TZvRichEdit : public ui::TCustomRichEdit {
public:
    // The owner must be a grid: another owner raises rtl::Exception "Invalid class typecast".
    explicit TZvRichEdit(ui::TComponent* owner);
    void SelNormal() { SetSelOffset(0); }
    void SelSubscript() { SetSelOffset(-40); }
    void SelSuperscript() { SetSelOffset(40); }
    bool IsSelNormal() { return SelOffset() == 0; }
    bool IsSelSubscript() { return SelOffset() == -40; }
    bool IsSelSuperscript() { return SelOffset() == 40; }
    void Lock() { FLocked = true; }
    void Unlock() { FLocked = false; }
    bool Locked() const { return FLocked; }
    int ReqWidth() const { return FReqWidth; }
    int ReqHeight() const { return FReqHeight; }
    ZOzeVuzuroVize* Grid() const { return FGrid; }

protected:
    void KeyDown(std::uint16_t& key, ui::TShiftState shift) override;
    void RequestSize(const ui::TRect& rect) override;
    void WndProc(ui::TMessage& m) override;
    // Losing the focus to the grid closes the grid's editor (the value is written back); while
    // the grid moves the focus itself nothing happens.
    void WMKillFocus(ui::TMessage& m) override;

private:
    void SetSelOffset(int twips);
    int SelOffset();
    ZOzeVuzuroVize* FGrid = nullptr;
    int FReqHeight = 0, FReqWidth = 0;
    bool FLocked = false;
};

}  // namespace grid
