// The edit engine's memo holding 50,000 lines: one character typed at the end of the text and
// the window repainted at once, against QPlainTextEdit doing the same in the same run (a key
// event, then a synchronous repaint). Both wrap words at the window's width and run on the
// offscreen platform. After the runs the program prints the peer's time as a multiple of ours.
#include <benchmark/benchmark.h>

#include "qt_peer_bench.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/forms.h"

namespace {

constexpr int kLines = 50000;

const QString& MemoText() {
    static const QString text = [] {
        QString t;
        for (int i = 0; i < kLines; ++i)
            t += QStringLiteral("Line %1 of the paddock notes, grazing and rain\r\n").arg(i);
        return t;
    }();
    return text;
}

void Ours(benchmark::State& state) {
    auto form = std::make_unique<ui::TForm>(nullptr);
    form->SetBounds(0, 0, 420, 320);
    form->Show();
    ui::ActivateForm(form.get());
    auto* memo = new ui::TMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(0, 0, 400, 300);
    memo->SetScrollBars(ui::ssVertical);
    memo->SetText(MemoText());
    memo->SetFocus();
    memo->Perform(ui::EM_SETSEL, static_cast<ui::WPARAM>(MemoText().size()), -1);
    memo->Update();
    for (auto _ : state) {
        memo->Perform(ui::WM_CHAR, 'x');
        memo->Update();
    }
    state.counters["length"] = static_cast<double>(memo->Text().size());
}

void PlainTextEdit(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.resize(400, 300);
    edit.setPlainText(MemoText());
    edit.show();
    edit.moveCursor(QTextCursor::End);
    edit.repaint();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&edit, &press);
        edit.viewport()->repaint();
    }
    state.counters["length"] = static_cast<double>(edit.document()->characterCount());
}

const bool kRegistered = [] {
    benchmark::RegisterBenchmark("BM_MemoTypeAtEnd/zelto", Ours)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MemoTypeAtEnd/QPlainTextEdit", PlainTextEdit)
        ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAgainstQtPeers(argc, argv,
                                    {{"BM_MemoTypeAtEnd/zelto", "BM_MemoTypeAtEnd/QPlainTextEdit",
                                      "CPU time per typed character with repaint (us)"}});
}
