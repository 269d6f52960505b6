// A grid with three editor cells for the X-server editing test (xvfb_editing.sh): a custom editor
// (an application's edit link), a spin editor with AllowEmptyValue and a combo list with
// AutoComboSelect whose cell matches none of its items, with goTabs on and an edit below the grid
// to click. Whenever the three cells change, their texts are told on the standard output
// ("cells: custom|42|zzz").
#include <QApplication>
#include <QFont>
#include <QStringList>
#include <cstdio>

#include "grid/core/string_grid.h"
#include "grid/editing/editor_controls.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/application.h"
#include "platform/ui/edit.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "platform/ui/timers.h"

#include "../kinds_sequence.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    ui::SetAppFormatSettings(rtl::FormatSettings::FromLocale());
    grid::GridUnitStartup();

    ui::TForm form(nullptr);
    form.SetCaption(QStringLiteral("Grid editing probe"));
    form.SetBounds(20, 20, 420, 200);

    auto* g = new grid::ZOzeVuzuroVize(&form);
    g->SetParent(&form);
    g->SetBounds(10, 10, 400, 100);
    g->SetColCount(4);
    g->SetRowCount(3);
    g->SetDefaultColWidth(90);
    g->SetDefaultRowHeight(24);
    g->SetOptions(g->Options() | ui::goEditing | ui::goTabs);
    g->Navigation().AutoComboSelect = true;
    g->SetCells(1, 0, QStringLiteral("custom"));
    g->SetCells(2, 0, QStringLiteral("spin"));
    g->SetCells(3, 0, QStringLiteral("combo"));
    g->SetCells(1, 1, QStringLiteral("custom"));
    g->SetCells(2, 1, QStringLiteral("42"));
    g->SetCells(3, 1, QStringLiteral("zzz"));
    auto* link = new kindseq::TTextLink(&form);
    g->SetEditLink(link);
    g->SpinEdit()->AllowEmptyValue = true;
    g->OnGetEditorType = [](ui::TComponent*, int col, int, grid::TEditorType& kind) {
        kind = col == 1 ? grid::edCustom : col == 2 ? grid::edSpinEdit : grid::edComboList;
    };
    g->OnGetEditorProp = [g](ui::TComponent*, int col, int, ui::TComponent*) {
        if (col != 3) return;
        g->ClearComboString();
        for (const char* item : {"alpha", "beta", "gamma"}) g->AddComboString(QString::fromLatin1(item));
    };

    auto* other = new ui::TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(10, 130, 200, 24);

    QString told;
    ui::TTimer timer(&form);
    timer.SetInterval(50);
    timer.SetOnTimer([&](ui::TTimer*) {
        const QString now = QStringList{g->Cells(1, 1), g->Cells(2, 1), g->Cells(3, 1)}.join(u'|');
        if (now == told) return;
        told = now;
        std::printf("cells: %s\n", qPrintable(now));
        std::fflush(stdout);
    });

    form.Show();
    ui::ActivateForm(&form);
    g->SetFocus();
    g->MoveColRow(1, 1, true, true);
    return app.exec();
}
