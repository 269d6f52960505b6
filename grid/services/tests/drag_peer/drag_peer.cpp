// A program of its own for the X-server drag tests, as another program on the screen:
//
//   grid_drag_peer sink X Y WIDTH HEIGHT
//     a window that takes any drop of text as a move and keeps none of it; it prints "over" once it
//     has answered a drag over it, "dropped" and the text it was given, and ends after the drop;
//   grid_drag_peer source X Y WIDTH HEIGHT TEXT
//     a window whose press starts a drag of TEXT allowing a copy or a move (a move preferred); it
//     prints "accepted" once a target has taken the drag, "result move", "result copy" or
//     "result none" once the drag ends, and ends.
//
// Either prints "ready" once its window has painted (it is on the screen), and ends after five
// minutes without a drag (a bound for a test that failed to drive it).
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void Say(const QString& text) {
    std::printf("%s", text.toUtf8().constData());
    std::fflush(stdout);
}

class TPeer : public QWidget {
public:
    explicit TPeer(QString dragged) : FDragged(std::move(dragged)) { setAcceptDrops(FDragged.isNull()); }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { TakeAsMove(e); }
    void dragMoveEvent(QDragMoveEvent* e) override {
        TakeAsMove(e);
        // Told once the answer has gone back: after this event's handling.
        if (!FTold) QTimer::singleShot(0, this, [] { Say(QStringLiteral("over\n")); });
        FTold = true;
    }
    void dropEvent(QDropEvent* e) override {
        Say(QStringLiteral("dropped\n") + e->mimeData()->text());
        TakeAsMove(e);
        QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    }
    void mousePressEvent(QMouseEvent*) override {
        if (FDragged.isNull()) return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(FDragged);
        drag->setMimeData(data);
        QObject::connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
            if (action == Qt::IgnoreAction || FTold) return;
            FTold = true;
            Say(QStringLiteral("accepted\n"));
        });
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        Say(done == Qt::MoveAction   ? QStringLiteral("result move\n")
            : done == Qt::CopyAction ? QStringLiteral("result copy\n")
                                     : QStringLiteral("result none\n"));
        QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    }
    void paintEvent(QPaintEvent*) override {
        if (!FReady) Say(QStringLiteral("ready\n"));
        FReady = true;
    }

private:
    static void TakeAsMove(QDropEvent* e) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
    QString FDragged;  // null for a sink
    bool FReady = false;
    bool FTold = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool source = args.size() >= 7 && args[1] == QLatin1String("source");
    if (!source && !(args.size() >= 6 && args[1] == QLatin1String("sink"))) {
        std::fprintf(stderr, "usage: grid_drag_peer sink X Y WIDTH HEIGHT | source X Y WIDTH HEIGHT TEXT\n");
        return 2;
    }
    TPeer peer(source ? args[6] : QString());
    peer.setWindowTitle(QStringLiteral("drag peer"));
    peer.setGeometry(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    peer.show();
    QTimer::singleShot(300000, &app, &QCoreApplication::quit);
    return app.exec();
}
