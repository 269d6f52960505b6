// Size constraints and alignment of child controls.
#include "platform/ui/controls.h"

#include "platform/rtl/numeric.h"

#include <algorithm>

namespace ui {

void TControl::ConstrainSize(int& width, int& height) const {
    const TSizeConstraints& c = FConstraints;
    if (c.MaxWidth > 0) width = std::min(width, c.MaxWidth);
    if (c.MaxHeight > 0) height = std::min(height, c.MaxHeight);
    width = std::max({0, width, c.MinWidth});
    height = std::max({0, height, c.MinHeight});
}

void TControl::SetConstraints(const TSizeConstraints& c) {
    if (c == FConstraints) return;
    FConstraints = c;
    SetBounds(FLeft, FTop, FWidth, FHeight);
    // A window's limits go to the window system even when its size stays.
    if (auto* window = dynamic_cast<TWinControl*>(this); window && !FParent) window->SyncWidgetGeometry();
}

void TControl::SetAlign(TAlign v) {
    if (v == FAlign) return;
    FAlign = v;
    if (FParent) FParent->Realign();
}

void TWinControl::WMSize(TMessage& m) {
    Realign();
    TControl::WMSize(m);
}

// Top-aligned controls first (in the order of their tops), then bottom (lowest first), left,
// right (rightmost first) and client; each takes its strip off the rectangle that is left.
void TWinControl::Realign() {
    if (FAligning > 0 || IsDestroying()) return;
    ++FAligning;
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{FAligning};
    TRect r = ClientRect();
    AdjustClientRect(r);
    // Children without alignment keep their distance to the edges they are anchored to.
    const TSize client{r.Width(), r.Height()};
    if (FAnchorClient.cx >= 0 && client != FAnchorClient) {
        const int dw = client.cx - FAnchorClient.cx, dh = client.cy - FAnchorClient.cy;
        for (TControl* c : FControls) {
            const TAnchors a = c->Anchors();
            if (c->Align() != alNone || !(a & (akRight | akBottom))) continue;
            int left = c->Left(), top = c->Top(), width = c->Width(), height = c->Height();
            if (a & akRight) (a & akLeft) ? width += dw : left += dw;
            if (a & akBottom) (a & akTop) ? height += dh : top += dh;
            c->SetBounds(left, top, std::max(0, width), std::max(0, height));
        }
    }
    FAnchorClient = client;
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        for (TControl* c : FControls)
            if (c->Align() == a && c->Visible()) list.push_back(c);
        std::stable_sort(list.begin(), list.end(), [a](const TControl* x, const TControl* y) {
            switch (a) {
                case alTop: return x->Top() < y->Top();
                case alBottom: return x->Top() + x->Height() > y->Top() + y->Height();
                case alLeft: return x->Left() < y->Left();
                case alRight: return x->Left() + x->Width() > y->Left() + y->Width();
                default: return false;
            }
        });
        for (TControl* c : list) {
            const int w = std::max(0, r.Width()), h = std::max(0, r.Height());
            switch (a) {
                case alTop:
                    c->SetBounds(r.Left, r.Top, w, c->Height());
                    r.Top += c->Height();
                    break;
                case alBottom:
                    c->SetBounds(r.Left, r.Bottom - c->Height(), w, c->Height());
                    r.Bottom -= c->Height();
                    break;
                case alLeft:
                    c->SetBounds(r.Left, r.Top, c->Width(), h);
                    r.Left += c->Width();
                    break;
                case alRight:
                    c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), h);
                    r.Right -= c->Width();
                    break;
                default: c->SetBounds(r.Left, r.Top, w, h); break;
            }
        }
    }
    ControlsAligned();
}

namespace {
int Scaled(int v, int m, int d) {
    return rtl::MulDiv(v, m, d);
}
}  // namespace

void TControl::ChangeScale(int m, int d) {
    if (m == d || d == 0) return;
    if (!FParentFont) FFont.SetSize(Scaled(FFont.Size(), m, d));
    SetBounds(Scaled(FLeft, m, d), Scaled(FTop, m, d), Scaled(FWidth, m, d), Scaled(FHeight, m, d));
}

void TWinControl::ChangeScale(int m, int d) {
    if (m == d || d == 0) return;
    // Children first, in the parent's old client coordinates; then the control itself (its new
    // size must not move anchored children a second time).
    for (TControl* c : std::vector<TControl*>(FControls)) c->ChangeScale(m, d);
    ++FAligning;
    TControl::ChangeScale(m, d);
    --FAligning;
    FAnchorClient = {-1, -1};
    Realign();
}

}  // namespace ui
