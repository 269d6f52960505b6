#pragma once
// The speed button: a painted button with a glyph and a caption, optionally one of an exclusive
// group (GroupIndex) that stays down. It clicks when the left button is released inside it.
#include "platform/ui/controls.h"

#include <memory>

namespace ui {

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    // The glyph strip: NumGlyphs images side by side for up, disabled, down and exclusive (the
    // up image stands in for any missing one). Its bottom-left pixel's colour is transparent.
    TBitmap& Glyph() { return *FGlyph; }
    void GlyphChanged() { Invalidate(); }
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int v);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int v);
    bool Down() const { return FDown; }
    void SetDown(bool v);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    // What the paint shows now.
    TButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }

protected:
    void Paint() override;
    void Dispatch(TMessage& m) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    // Draws the glyph (for the state) and the caption centred in r.
    void DrawGlyphAndCaption(TCanvas& c, TRect r, TButtonState state);

private:
    void UpdateExclusive();
    void UpdateState();
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    bool FDragging = false;
    bool FMouseInControl = false;
    TButtonState FState = bsUp;
};

}  // namespace ui
