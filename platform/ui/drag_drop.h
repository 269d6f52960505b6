#pragma once
// Drag and drop between windows: drop targets registered for a window and fed from Qt's drag
// events, drop sources that decide when a drag ends, and the drag loop behind an interface (Qt's
// QDrag in the program, a script of mouse steps in tests). Data travels as QMimeData, its formats
// named by the clipboard's MIME types (FormatMimeType).
#include <QMimeData>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/graphics.h"

namespace ui {

class TWinControl;

// Effects, as bit values.
inline constexpr int DROPEFFECT_NONE = 0;
inline constexpr int DROPEFFECT_COPY = 1;
inline constexpr int DROPEFFECT_MOVE = 2;
inline constexpr int DROPEFFECT_LINK = 4;

// What a drag step or a whole drag answers.
enum TDragResult { DRAGDROP_S_OK, DRAGDROP_S_DROP, DRAGDROP_S_CANCEL, DRAGDROP_S_USEDEFAULTCURSORS };

// A window's drop target. pt is in screen coordinates; keyState holds MK_ bits (messages.h);
// effect comes in as the effects the source allows and goes out as the one shown.
class IDropTarget {
public:
    virtual ~IDropTarget() = default;
    virtual void DragEnter(const QMimeData& data, int keyState, TPoint pt, int& effect) = 0;
    virtual void DragOver(int keyState, TPoint pt, int& effect) = 0;
    virtual void DragLeave() = 0;
    virtual void Drop(const QMimeData& data, int keyState, TPoint pt, int& effect) = 0;
};

class IDropSource {
public:
    virtual ~IDropSource() = default;
    // Asked on every step of the drag loop: DRAGDROP_S_OK goes on, _DROP drops, _CANCEL ends.
    virtual TDragResult QueryContinueDrag(bool escapePressed, int keyState) = 0;
    // The effect the target under the mouse shows.
    virtual TDragResult GiveFeedback(int effect) = 0;
};

// Registers the target for the window (not owned; the window's widget accepts drops while it is
// registered). A second registration for the same window replaces the first. False without a
// window.
bool RegisterDragDrop(TWinControl* window, IDropTarget* target);
void RevokeDragDrop(TWinControl* window);
IDropTarget* RegisteredDropTarget(const TWinControl* window);
// The registered target whose window shows at a screen point (the topmost visible one), with its
// window; nullptr when none.
IDropTarget* DropTargetAt(TPoint screen, TWinControl** window = nullptr);

// The drag loop: runs a drag of data until the source drops or cancels; effect receives the
// effect of the drop (DROPEFFECT_NONE when cancelled).
class TDragRunner {
public:
    virtual ~TDragRunner() = default;
    virtual TDragResult Run(std::unique_ptr<QMimeData> data, IDropSource& source, int okEffects,
                            int& effect) = 0;
};

// The drag through Qt (QDrag::exec): Qt owns the loop; the source hears the effects shown, is asked
// to go on every 15 ms while the loop runs (the pointer's position in GetCursorPos) and once at the
// end (Escape when nothing accepted the drop). A move that none of our registered targets took
// (another program's window) ends as a copy.
class TQtDragRunner : public TDragRunner {
public:
    TDragResult Run(std::unique_ptr<QMimeData> data, IDropSource& source, int okEffects,
                    int& effect) override;
};

// A drag played from a script of steps, for tests without a window system: each step moves the
// mouse (and GetCursorPos) to a screen point with key states (entering and leaving registered targets as the
// point crosses windows), releases the button (drop) or presses Escape.
class TScriptedDragRunner : public TDragRunner {
public:
    enum TStepKind { skMove, skRelease, skEscape, skRest };
    struct TStep {
        TStepKind Kind = skMove;
        TPoint Pt;
        int KeyState = 0;  // MK_ bits; a move holds MK_LBUTTON unless said otherwise
        int Ms = 0;        // a rest: how long the pointer stays where it is, events running
    };
    std::vector<TStep> Steps;
    TScriptedDragRunner& Move(TPoint pt, int keyState = 1) { return Add({skMove, pt, keyState}); }
    TScriptedDragRunner& Release(int keyState = 0) { return Add({skRelease, {}, keyState}); }
    TScriptedDragRunner& Escape() { return Add({skEscape, {}, 1}); }
    // The pointer rests for ms while the loop runs the program's events (timers), as a window
    // system's drag loop does between moves.
    TScriptedDragRunner& Rest(int ms) { return Add({skRest, {}, 1, ms}); }
    TDragResult Run(std::unique_ptr<QMimeData> data, IDropSource& source, int okEffects,
                    int& effect) override;

private:
    TScriptedDragRunner& Add(TStep s) {
        Steps.push_back(s);
        return *this;
    }
};

// The runner DoDragDrop uses (a TQtDragRunner unless a test set another; nullptr restores it).
void SetDragRunner(TDragRunner* runner);
TDragRunner& DragRunner();
TDragResult DoDragDrop(std::unique_ptr<QMimeData> data, IDropSource& source, int okEffects, int& effect);

}  // namespace ui
