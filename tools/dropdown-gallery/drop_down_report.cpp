// The drop-downs' report on the standard output: where each one sits on the form and the value
// each closing of its pop-up leaves.
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "drop_down_row.h"
#include "grid/dropdowns/colour_picker.h"
#include "grid/dropdowns/image_picker.h"
#include "grid/dropdowns/memo_drop_down.h"

namespace gallery {

namespace {

struct TReported {
    grid::TZvCustomDropDown* DropDown;
    QString Caption;
};

std::vector<TReported>& Reported() {
    static std::vector<TReported> reported;
    return reported;
}

// The caption without its colon.
QString Name(const QString& caption) {
    return caption.endsWith(QLatin1Char(':')) ? caption.chopped(1) : caption;
}

// What the drop-down holds: the colour's text, the image's index, the memo's lines, else the
// edit's text.
QString Value(grid::TZvCustomDropDown* d) {
    if (auto* c = dynamic_cast<grid::TVidAzeriRurizaVavaDezi*>(d)) return c->SelectedColorText();
    if (auto* i = dynamic_cast<grid::TZezAdiveVediziReraDari*>(d))
        return QStringLiteral("image %1").arg(i->ItemIndex());
    if (auto* m = dynamic_cast<grid::TRazAvarIvovOzov*>(d)) return m->MemoText().join(QStringLiteral(" / "));
    return d->EditText();
}

}  // namespace

void Report(grid::TZvCustomDropDown* d, const QString& caption) {
    Reported().push_back({d, Name(caption)});
    // Told once the closing has run to its end: a drop-down brings back its choice after the
    // base's closing has fired OnDropUp.
    d->OnDropUp = [d, name = Name(caption)](ui::TControl*, bool cancelled) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [d, name, cancelled] {
                std::printf("%s|%s|%s\n", qPrintable(name), cancelled ? "cancelled" : "kept",
                            qPrintable(Value(d)));
                std::fflush(stdout);
            },
            Qt::QueuedConnection);
    };
}

void ReportPlaces() {
    for (const TReported& r : Reported())
        std::printf("at|%s|%d|%d|%d|%d\n", qPrintable(r.Caption), r.DropDown->Left(), r.DropDown->Top(),
                    r.DropDown->Width(), r.DropDown->Height());
    std::fflush(stdout);
}

}  // namespace gallery
