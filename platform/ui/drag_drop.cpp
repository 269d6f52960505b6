#include "platform/ui/drag_drop.h"

#include <QElapsedTimer>
#include <QThread>

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/timers.h"

namespace ui {

namespace {

int KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    int k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) k |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

int EffectsOf(Qt::DropActions actions) {
    int e = DROPEFFECT_NONE;
    if (actions & Qt::CopyAction) e |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction) e |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction) e |= DROPEFFECT_LINK;
    return e;
}

Qt::DropAction ActionOf(int effect) {
    if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

Qt::DropActions ActionsOf(int effects) {
    Qt::DropActions a;
    if (effects & DROPEFFECT_COPY) a |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE) a |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK) a |= Qt::LinkAction;
    return a;
}

// Drops our registered targets have taken: a drag during which none was taken ended on a window
// none of them owns, most often another program's.
unsigned gOwnDrops = 0;

// What a drag offers our target. A drag from another program is offered as a copy at most: under
// X11 that program learns the action from our answer before the drop, never what the drop then
// wrote, so a move could have it delete what our target left out.
int OfferedEffects(const QDropEvent* e) {
    const int effects = EffectsOf(e->possibleActions());
    return e->source() ? effects : effects & DROPEFFECT_COPY;
}

// Feeds Qt's drag events of one widget to its registered target.
class TDropFilter : public QObject {
public:
    TDropFilter(QWidget* widget, IDropTarget* target) : QObject(widget), FWidget(widget), FTarget(target) {}
    IDropTarget* Target() const { return FTarget; }
    void SetTarget(IDropTarget* t) { FTarget = t; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != FWidget || !FTarget) return false;
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* e = static_cast<QDragMoveEvent*>(event);
                const QPoint g = FWidget->mapToGlobal(e->position().toPoint());
                int effect = OfferedEffects(e);
                const int keys = KeyStateOf(e->buttons(), e->modifiers());
                if (event->type() == QEvent::DragEnter)
                    FTarget->DragEnter(*e->mimeData(), keys, {g.x(), g.y()}, effect);
                else
                    FTarget->DragOver(keys, {g.x(), g.y()}, effect);
                Answer(e, effect);
                return true;
            }
            case QEvent::DragLeave: FTarget->DragLeave(); return true;
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(event);
                const QPoint g = FWidget->mapToGlobal(e->position().toPoint());
                int effect = OfferedEffects(e);
                ++gOwnDrops;
                FTarget->Drop(*e->mimeData(), KeyStateOf(e->buttons(), e->modifiers()), {g.x(), g.y()},
                              effect);
                Answer(e, effect);
                return true;
            }
            default: return false;
        }
    }

private:
    static void Answer(QDropEvent* e, int effect) {
        if (effect == DROPEFFECT_NONE) {
            e->ignore();
            return;
        }
        e->setDropAction(ActionOf(effect));
        e->accept();
    }
    QWidget* FWidget;
    IDropTarget* FTarget;
};

struct TRegistration {
    TWinControl* Window;
    QPointer<QWidget> Widget;
    TDropFilter* Filter;  // a child of the widget: alive while Widget is
};

std::vector<TRegistration>& Registrations() {
    static std::vector<TRegistration> list;
    return list;
}

void Prune() {
    auto& list = Registrations();
    std::erase_if(list, [](const TRegistration& r) { return r.Widget.isNull(); });
}

TDragRunner* gRunner = nullptr;

}  // namespace

bool RegisterDragDrop(TWinControl* window, IDropTarget* target) {
    if (!window || !target) return false;
    QWidget* w = window->Widget();
    if (!w) {
        window->HandleNeeded();
        w = window->Widget();
    }
    if (!w) return false;
    Prune();
    for (TRegistration& r : Registrations())
        if (r.Window == window && r.Filter) {
            r.Filter->SetTarget(target);
            return true;
        }
    auto* filter = new TDropFilter(w, target);
    w->installEventFilter(filter);
    w->setAcceptDrops(true);
    Registrations().push_back({window, w, filter});
    return true;
}

void RevokeDragDrop(TWinControl* window) {
    Prune();
    auto& list = Registrations();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->Window == window) {
            if (it->Widget) it->Widget->setAcceptDrops(false);
            if (it->Widget) delete it->Filter;
            list.erase(it);
            return;
        }
}

IDropTarget* RegisteredDropTarget(const TWinControl* window) {
    Prune();
    for (const TRegistration& r : Registrations())
        if (r.Window == window && r.Filter) return r.Filter->Target();
    return nullptr;
}

IDropTarget* DropTargetAt(TPoint screen, TWinControl** window) {
    Prune();
    const auto& list = Registrations();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->Widget || !it->Filter || !it->Window || !it->Window->Showing()) continue;
        const TPoint origin = it->Window->ClientToScreen({0, 0});
        const TRect client = it->Window->ClientRect();
        if (screen.X >= origin.X && screen.Y >= origin.Y && screen.X < origin.X + client.Width() &&
            screen.Y < origin.Y + client.Height()) {
            if (window) *window = it->Window;
            return it->Filter->Target();
        }
    }
    if (window) *window = nullptr;
    return nullptr;
}

TDragResult TQtDragRunner::Run(std::unique_ptr<QMimeData> data, IDropSource& source, int okEffects,
                               int& effect) {
    // The drag is Qt's once it runs: on X11 another program reads the data after the drop, from the
    // drag the platform keeps until that program has finished, and Qt deletes it then (elsewhere
    // once the loop returns). A drag ended with this call handed such a program nothing, and a move
    // then emptied the source.
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(data.release());
    const QMetaObject::Connection feedback = QObject::connect(
        drag, &QDrag::actionChanged, [&source](Qt::DropAction a) { source.GiveFeedback(EffectsOf(a)); });
    // Qt's loop asks the source nothing while it runs; the source is still asked on every step of
    // the loop, with the pointer where it is (what follows the pointer follows it), the button
    // held while the loop goes on.
    QTimer steps;
    steps.setInterval(15);
    QObject::connect(&steps, &QTimer::timeout, [&source] {
        const QPoint p = QCursor::pos();
        SetCursorPos({p.x(), p.y()});
        source.QueryContinueDrag(false, MK_LBUTTON);
    });
    steps.start();
    const unsigned ownDrops = gOwnDrops;
    Qt::DropAction done = drag->exec(ActionsOf(okEffects), ActionOf(okEffects));
    steps.stop();
    QObject::disconnect(feedback);
    // A move dropped outside our own targets ends as a copy: under X11 the source learns the action
    // from the other program's last answer before the drop, never whether it then wrote what it
    // was given, so giving the data up there could lose what that program left out.
    if (done == Qt::MoveAction && gOwnDrops == ownDrops) done = Qt::CopyAction;
    effect = EffectsOf(done);
    source.GiveFeedback(effect);
    // Qt ran the loop itself; the source still hears how it ended.
    return source.QueryContinueDrag(done == Qt::IgnoreAction, 0) == DRAGDROP_S_CANCEL ||
                   done == Qt::IgnoreAction
               ? DRAGDROP_S_CANCEL
               : DRAGDROP_S_DROP;
}

TDragResult TScriptedDragRunner::Run(std::unique_ptr<QMimeData> data, IDropSource& source, int okEffects,
                                     int& effect) {
    effect = DROPEFFECT_NONE;
    TWinControl* current = nullptr;
    IDropTarget* target = nullptr;
    TPoint last;
    int shown = DROPEFFECT_NONE;
    for (const TStep& step : Steps) {
        if (step.Kind == skRest) {
            // On a test's fake clock the time passes in small steps, so each due timer fires.
            if (auto* fake = dynamic_cast<TFakeClock*>(&Clock())) {
                for (int ms = 0; ms < step.Ms; ms += 10) {
                    fake->Advance(10);
                    ProcessMessages();
                }
            } else {
                QElapsedTimer rest;
                rest.start();
                while (rest.elapsed() < step.Ms) {
                    ProcessMessages();
                    QThread::msleep(2);
                }
            }
            continue;
        }
        const int keys = step.Kind == skRelease ? step.KeyState & ~MK_LBUTTON : step.KeyState;
        // The pointer is at the step's point when the loop asks the source.
        if (step.Kind == skMove) SetCursorPos(step.Pt);
        const TDragResult r = source.QueryContinueDrag(step.Kind == skEscape, keys);
        if (r == DRAGDROP_S_CANCEL) {
            if (target) target->DragLeave();
            return DRAGDROP_S_CANCEL;
        }
        if (r == DRAGDROP_S_DROP) {
            if (!target) return DRAGDROP_S_DROP;
            if (shown == DROPEFFECT_NONE) {
                target->DragLeave();
                return DRAGDROP_S_DROP;
            }
            int e = okEffects;
            target->Drop(*data, keys, last, e);
            effect = e;
            return DRAGDROP_S_DROP;
        }
        if (step.Kind != skMove) continue;
        last = step.Pt;
        TWinControl* w = nullptr;
        IDropTarget* t = DropTargetAt(step.Pt, &w);
        int e = okEffects;
        if (w != current) {
            if (target) target->DragLeave();
            current = w;
            target = t;
            if (target)
                target->DragEnter(*data, keys, step.Pt, e);
            else
                e = DROPEFFECT_NONE;
        } else if (target) {
            target->DragOver(keys, step.Pt, e);
        } else {
            e = DROPEFFECT_NONE;
        }
        shown = e;
        source.GiveFeedback(e);
    }
    // A script that ends without a release or Escape: the drag is abandoned.
    if (target) target->DragLeave();
    return DRAGDROP_S_CANCEL;
}

void SetDragRunner(TDragRunner* runner) {
    gRunner = runner;
}

TDragRunner& DragRunner() {
    static TQtDragRunner qt;
    return gRunner ? *gRunner : qt;
}

TDragResult DoDragDrop(std::unique_ptr<QMimeData> data, IDropSource& source, int okEffects, int& effect) {
    return DragRunner().Run(std::move(data), source, okEffects, effect);
}

}  // namespace ui
