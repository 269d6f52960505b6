// Size constraints and alignment of child controls.
#include "platform/ui/controls.h"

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

}  // namespace ui
