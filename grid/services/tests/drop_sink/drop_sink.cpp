// A program of its own for the X-server drag tests: a window that takes any drop of text as a
// move and keeps none of it, as another program may. It prints "ready" once its window shows,
// then the text it was given and ends after the drop (or after 30 seconds without one).
//
//   grid_drop_sink X Y WIDTH HEIGHT
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class TSink : public QWidget {
protected:
    void dragEnterEvent(QDragEnterEvent* e) override { TakeAsMove(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { TakeAsMove(e); }
    void dropEvent(QDropEvent* e) override {
        std::printf("dropped\n%s", e->mimeData()->text().toUtf8().constData());
        std::fflush(stdout);
        TakeAsMove(e);
        QTimer::singleShot(300, qApp, &QCoreApplication::quit);
    }
    void showEvent(QShowEvent*) override {
        QTimer::singleShot(200, this, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }

private:
    static void TakeAsMove(QDropEvent* e) {
        e->setDropAction(Qt::MoveAction);
        e->accept();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: grid_drop_sink X Y WIDTH HEIGHT\n");
        return 2;
    }
    TSink sink;
    sink.setAcceptDrops(true);
    sink.setWindowTitle(QStringLiteral("drop sink"));
    sink.setGeometry(args[1].toInt(), args[2].toInt(), args[3].toInt(), args[4].toInt());
    sink.show();
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    return app.exec();
}
