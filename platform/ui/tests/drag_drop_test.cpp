// Drag and drop: registered targets found under a screen point, a scripted drag entering,
// moving, leaving and dropping, Escape and a release over a target that refused, and Qt's drag
// events delivered to a registered target.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QWidget>
#include <memory>

#include "harness.h"
#include "platform/ui/drag_drop.h"
#include "platform/ui/messages.h"

namespace ui {
namespace {

// Records the calls and answers with the effects it is told to.
struct TLogTarget : IDropTarget {
    // Each call becomes one line of text, so a test can compare the whole order of calls at once.
    // The number after k is the raw key mask: 1 for MK_LBUTTON, 8 for MK_CONTROL, 9 for both.
    QStringList Log;
    int Answer = DROPEFFECT_COPY;
    void DragEnter(const QMimeData& data, int keys, TPoint pt, int& effect) override {
        Log << QStringLiteral("enter %1 %2,%3 k%4").arg(data.text()).arg(pt.X).arg(pt.Y).arg(keys);
        // The effect comes in as the set the source allows and leaves as what this target takes of
        // it. With copy and move offered (1 | 2 = 3) and Answer at copy (1), 3 & 1 leaves 1. An
        // Answer of DROPEFFECT_NONE refuses everything.
        effect &= Answer;
    }
    void DragOver(int keys, TPoint pt, int& effect) override {
        Log << QStringLiteral("over %1,%2 k%3").arg(pt.X).arg(pt.Y).arg(keys);
        effect &= Answer;
    }
    void DragLeave() override { Log << QStringLiteral("leave"); }
    void Drop(const QMimeData& data, int keys, TPoint pt, int& effect) override {
        Log << QStringLiteral("drop %1 %2,%3 k%4").arg(data.text()).arg(pt.X).arg(pt.Y).arg(keys);
        effect &= Answer;
    }
};

// Drops when the left button is up, cancels on Escape; remembers the feedback.
struct TLogSource : IDropSource {
    QList<int> Feedback;
    TDragResult QueryContinueDrag(bool escape, int keys) override {
        // Escape is tested before the button, so a cancel wins even if the button is up in the
        // same call.
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? DRAGDROP_S_OK : DRAGDROP_S_DROP;
    }
    TDragResult GiveFeedback(int effect) override {
        Feedback << effect;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
};

class DragDrop : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(100, 100, 400, 200));
        left = new TWinControl(form.get());
        left->SetParent(form.get());
        left->SetBounds(0, 0, 100, 100);
        right = new TWinControl(form.get());
        right->SetParent(form.get());
        right->SetBounds(200, 0, 100, 100);
        form->Show();
        // Registration comes after the controls have a parent and the form is shown. A failed
        // ASSERT here ends the setup, and the test body is then not run.
        ASSERT_TRUE(RegisterDragDrop(left, &a));
        ASSERT_TRUE(RegisterDragDrop(right, &b));
    }
    // Members are destroyed in reverse order, so a and b go before form does. Revoking here ends
    // the registrations while both the targets and the windows still exist.
    void TearDown() override {
        RevokeDragDrop(left);
        RevokeDragDrop(right);
    }
    // Drag points are in screen coordinates, while the tests think in a control's own, so each
    // point is converted here.
    TPoint At(TWinControl* w, int x, int y) { return w->ClientToScreen({x, y}); }
    std::unique_ptr<QMimeData> Text(const QString& t) {
        auto d = std::make_unique<QMimeData>();
        d->setText(t);
        return d;
    }
    std::unique_ptr<TForm> form;
    TWinControl* left = nullptr;
    TWinControl* right = nullptr;
    TLogTarget a, b;
    TLogSource source;
};

TEST_F(DragDrop, TargetsAreFoundUnderThePoint) {
    TWinControl* w = nullptr;
    EXPECT_EQ(DropTargetAt(At(left, 5, 5), &w), &a);
    EXPECT_EQ(w, left);
    // The control is 100 wide and high, so 99,99 is its last pixel inside.
    EXPECT_EQ(DropTargetAt(At(right, 99, 99)), &b);
    // x = 150 counted from left lies past its right edge at 100 and before the other control's
    // start at 200. A miss must also set w back to null, since it still holds left from the first
    // lookup.
    EXPECT_EQ(DropTargetAt(At(left, 150, 5), &w), nullptr) << "between the two windows";
    EXPECT_EQ(w, nullptr);
    RevokeDragDrop(right);
    EXPECT_EQ(DropTargetAt(At(right, 5, 5)), nullptr);
    EXPECT_EQ(RegisteredDropTarget(right), nullptr);
}

TEST_F(DragDrop, AScriptedDragCrossesTargetsAndDrops) {
    TScriptedDragRunner run;
    const TPoint p1 = At(left, 10, 10), p2 = At(left, 20, 10), p3 = At(right, 5, 6);
    // The first two points stay on left, giving an enter and then an over. The third crosses to
    // right, so a gets a leave and b an enter with 1 | 8 = 9. The release keeps only Control, so
    // the drop at p3 logs k8.
    run.Move(p1).Move(p2).Move(p3, MK_LBUTTON | MK_CONTROL).Release(MK_CONTROL);
    // Starting from -1, which is no valid effect, shows that Run writes the result.
    int effect = -1;
    EXPECT_EQ(run.Run(Text("t"), source, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(a.Log, (QStringList{QStringLiteral("enter t %1,%2 k1").arg(p1.X).arg(p1.Y),
                                  QStringLiteral("over %1,%2 k1").arg(p2.X).arg(p2.Y), "leave"}));
    EXPECT_EQ(b.Log, (QStringList{QStringLiteral("enter t %1,%2 k9").arg(p3.X).arg(p3.Y),
                                  QStringLiteral("drop t %1,%2 k8").arg(p3.X).arg(p3.Y)}));
    // One feedback for each of the three moves, and none for the release.
    EXPECT_EQ(source.Feedback, (QList<int>{1, 1, 1}));
}

TEST_F(DragDrop, EscapeAndARefusingTargetDropNothing) {
    {
        TScriptedDragRunner run;
        run.Move(At(left, 1, 1)).Escape();
        int effect = -1;
        EXPECT_EQ(run.Run(Text("t"), source, DROPEFFECT_COPY, effect), DRAGDROP_S_CANCEL);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        EXPECT_EQ(a.Log.last(), "leave");
    }
    {
        b.Answer = DROPEFFECT_NONE;
        TScriptedDragRunner run;
        run.Move(At(right, 1, 1)).Release();
        int effect = -1;
        EXPECT_EQ(run.Run(Text("t"), source, DROPEFFECT_COPY, effect), DRAGDROP_S_DROP);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        // The source still answers drop on release, but the refusing target gets a leave in place
        // of a Drop call.
        EXPECT_EQ(b.Log.last(), "leave") << "no drop on a target that showed no effect";
        EXPECT_EQ(source.Feedback.last(), DROPEFFECT_NONE);
    }
}

TEST_F(DragDrop, QtDragEventsReachTheRegisteredTarget) {
    QWidget* w = right->Widget();
    QMimeData data;
    data.setText("q");
    QDragEnterEvent enter(QPoint(3, 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Qt offers copy and move; the target's mask leaves copy, which must come back to Qt as the
    // drop action.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(3, 4), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(w, &drop);
    // The events carry widget coordinates, but the target must be handed the same spot in screen
    // coordinates.
    const QPoint g = w->mapToGlobal(QPoint(3, 4));
    EXPECT_EQ(b.Log, (QStringList{QStringLiteral("enter q %1,%2 k1").arg(g.x()).arg(g.y()),
                                  QStringLiteral("drop q %1,%2 k8").arg(g.x()).arg(g.y())}));
}

}  // namespace
}  // namespace ui
