// The gallery program: builds the form from the registered sections and shows it, or with
// --screenshot FILE paints it offscreen into a PNG file and exits.
#include "gallery.h"

#include "drop_down_row.h"

#include "platform/rtl/format_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/format_settings.h"
#include "platform/ui/forms.h"
#include "platform/ui/label.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <vector>

namespace gallery {

namespace {

struct TSection {
    const char* Title;
    TSectionBuilder Build;
};

std::vector<TSection>& Sections() {
    static std::vector<TSection> sections;
    return sections;
}

// The sections in the order the form shows them.
void RegisterAll() {
    RegisterSection("Editor controls: spin edits, edits with a button, unit edits, combos",
                    BuildEditorControls);
    RegisterSection("Drop-downs: a control, a track bar, a memo", BuildSimpleDropDowns);
    RegisterSection("Pickers: details, several columns, colours in four styles, images", BuildPickers);
    RegisterSection("Date pickers: the flat picker, the date-and-time picker", BuildDatePickers);
    RegisterSection("Drop-downs: a calculator, a time picker and its clock", BuildCalculatorClock);
    RegisterSection("Grid cell editors: one column for each editor kind (click a cell)", BuildGridEditors);
    RegisterSection("Drop-downs: a grid", BuildGridDropDown);
}

constexpr int FormWidth = 760;

}  // namespace

void RegisterSection(const char* title, TSectionBuilder build) {
    Sections().push_back({title, build});
}

void RowCaption(ui::TWinControl* parent, int top, const char* text) {
    auto* label = new ui::TLabel(parent);
    label->SetParent(parent);
    label->SetBounds(8, top + 3, RowCaptionWidth - 12, 15);
    label->SetCaption(QString::fromUtf8(text));
}

namespace {

// Builds every section on the form; answers the height the form needs.
int BuildForm(ui::TForm& form) {
    int top = 8;
    for (const TSection& s : Sections()) {
        auto* title = new ui::TLabel(&form);
        title->SetParent(&form);
        title->Font().SetStyle(ui::fsBold);
        title->SetBounds(8, top, FormWidth - 16, 16);
        title->SetCaption(QString::fromUtf8(s.Title));
        top = s.Build(&form, top + 24) + 16;
    }
    return top;
}

// Paints every window now, children after their parent, so the grab shows finished surfaces.
void RepaintAll(ui::TWinControl& window) {
    window.Repaint();
    for (int i = 0; i < window.ControlCount(); ++i)
        if (auto* child = dynamic_cast<ui::TWinControl*>(window.Controls(i))) RepaintAll(*child);
}

}  // namespace
}  // namespace gallery

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Every editor control and drop-down of the grid on one form."));
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Paint the form offscreen into a PNG file and exit."),
                                        QStringLiteral("file"));
    parser.addOption(screenshot);
    parser.process(app);

    // The program's number and date settings: the user's locale, as the main window sets them.
    ui::SetAppFormatSettings(rtl::FormatSettings::FromLocale());

    gallery::RegisterAll();
    ui::TForm form(nullptr);
    form.SetCaption(QStringLiteral("Drop-down gallery"));
    form.SetBounds(40, 40, gallery::FormWidth, 200);
    const int height = gallery::BuildForm(form);
    form.SetBounds(40, 40, gallery::FormWidth, height);
    form.Show();
    ui::ActivateForm(&form);

    if (!parser.isSet(screenshot)) {
        gallery::ReportPlaces();
        return app.exec();
    }

    ui::ProcessMessages();
    gallery::RepaintAll(form);
    ui::ProcessMessages();
    const QImage image = form.Widget()->grab().toImage();
    const QString file = parser.value(screenshot);
    if (image.isNull() || !image.save(file, "PNG")) {
        std::fprintf(stderr, "dropdown-gallery: cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
