#include "app/window/main_window.h"

#include <QDir>
#include <filesystem>

#include "app/batch_session_model.h"
#include "app/file_utils.h"
#include "app/window/ispin_edit.h"
#include "grid/core/string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace app {

namespace {

constexpr int kClientWidth = 974;
constexpr int kClientHeight = 698;
constexpr int kTopPanelHeight = 409;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string U(const QString& text) {
    return text.toStdString();
}

// The output folder the window starts with: the documents folder, or the home folder on a
// machine that has none, so a first Run never writes into wherever the program was started.
std::string DefaultOutputDir() {
    std::string dir = GetMyDocumentsDir();
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) dir = U(QDir::homePath());
    return dir;
}

}  // namespace

QString TFrmZeltoBatch::CaptionText() {
    const ProgramVersion v = GetProgramVersion();
    // The first three numbers: the build number tells builds apart, not releases.
    QString shortVersion;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) shortVersion += QLatin1Char('.');
        shortVersion += QString::number(v.numbers[static_cast<std::size_t>(k)]);
    }
    return QStringLiteral("Harvello Batch (") + shortVersion + QStringLiteral(").") +
           QStringLiteral("  Model version:  ") + QString::fromLatin1(kModelVersion);
}

TFrmZeltoBatch::TFrmZeltoBatch(ui::TComponent* owner, TMainWindowSetup setup) : ui::TForm(owner) {
    SetCaption(CaptionText());
    Font().SetName(QStringLiteral("Tahoma"));
    Font().SetSize(8);
    // Centred on the primary monitor's work area.
    const ui::TRect work = ui::Screen::PrimaryMonitor().WorkareaRect;
    SetBounds(work.Left + (work.Width() - kClientWidth) / 2, work.Top + (work.Height() - kClientHeight) / 2,
              kClientWidth, kClientHeight);
    CreateControls();

    if (!setup.Model) {
        FFrmOptions = std::make_unique<TZTFrmOptions>(
            0, [this](const std::string& message) { ShowMessage(TMessageKind::Information, message); });
        FFrmOptions->ReadFromReg();
        setup.Model = std::make_unique<TBatchModel>(*FFrmOptions, setup.Format);
    }
    const std::string outputDir = setup.OutputDir.empty() ? DefaultOutputDir() : setup.OutputDir;
    FSession = std::make_unique<TBatchSession>(*this, std::move(setup.Model), outputDir);
    FOD_OutputFolder = Q(FSession->OutputDir());
    FSession->Setup();
}

TFrmZeltoBatch::~TFrmZeltoBatch() {
    // The session talks to the controls; it goes before the form frees them.
    FSession.reset();
}

void TFrmZeltoBatch::CreateControls() {
    auto label = [this](ui::TWinControl* parent, int left, int top, const char* text) {
        auto* l = new ui::TLabel(this);
        l->SetParent(parent);
        l->SetLeft(left);
        l->SetTop(top);
        l->SetCaption(QString::fromUtf8(text));
        return l;
    };
    auto button = [this](ui::TWinControl* parent, int left, int top, const char* text,
                         void (TFrmZeltoBatch::*handler)()) {
        auto* b = new ui::TButton(this);
        b->SetParent(parent);
        b->SetBounds(left, top, 105, 27);
        b->SetCaption(QString::fromUtf8(text));
        b->OnClick = [this, handler](ui::TControl*) { (this->*handler)(); };
        return b;
    };
    auto checkBox = [this](ui::TWinControl* parent, int left, int top, int width, const char* text,
                           bool checked) {
        auto* c = new ui::TCheckBox(this);
        c->SetParent(parent);
        c->SetBounds(left, top, width, 19);
        c->SetCaption(QString::fromUtf8(text));
        c->SetChecked(checked);
        return c;
    };
    auto spinEdit = [this](ui::TWinControl* parent, int left, int top, int maxValue) {
        auto* s = new TISpinEdit(this);
        s->SetParent(parent);
        s->SetLeft(left);
        s->SetTop(top);
        s->SetMinValue(1);
        s->SetMaxValue(maxValue);
        s->SetValue(1);
        return s;
    };

    Pnl_Top = new ui::TPanel(this);
    Pnl_Top->SetParent(this);
    Pnl_Top->SetAlign(ui::alTop);
    Pnl_Top->SetHeight(kTopPanelHeight);
    Pnl_Top->BevelOuter = ui::bvRaised;
    Pnl_Top->SetCaption(QString());

    Lbl_Main_1 = label(Pnl_Top, 0, 14, "Harvello Batch allows you to run Harvello simulations in batch");
    Lbl_Main_1->Font().SetName(QStringLiteral("Arial"));
    Lbl_Main_1->Font().SetSize(16);
    Lbl_Main_1->Font().SetStyle(ui::fsBold);
    Lbl_Main_1->Font().SetColor(ui::clMaroon);
    Lbl_Main_2 = label(Pnl_Top, 0, 48, "");
    Lbl_Main_2->SetCaption(QStringLiteral("Compiled with model version ") +
                           QString::fromLatin1(kModelVersion));
    // Both headings centred over the window, whatever their measured widths.
    for (ui::TLabel* l : {Lbl_Main_1, Lbl_Main_2}) l->SetLeft((ClientWidth() - l->Width()) / 2);

    Label104 = label(Pnl_Top, 24, 84, "\u2022 Single or multiple files can be loaded");
    Label1 =
        label(Pnl_Top, 24, 102,
              "\u2022 The Excel output file is saved either in the same folder as the simulation file or "
              "in the specified folder, depending on your selection");
    Label2 = label(Pnl_Top, 24, 120, "\u2022 Output files with the same name will be overwritten");

    // The file list's buttons.
    Btn_Load = button(Pnl_Top, 24, 156, "Load", &TFrmZeltoBatch::Btn_LoadClick);
    Btn_remove = button(Pnl_Top, 24, 192, "Remove", &TFrmZeltoBatch::Btn_removeClick);
    Label3 = label(Pnl_Top, 142, 198, "Simulation number:");
    ISE_Remove = spinEdit(Pnl_Top, 258, 194, 10);
    Btn_Clear = button(Pnl_Top, 24, 228, "Clear", &TFrmZeltoBatch::Btn_ClearClick);

    // Where the workbooks go.
    ChB_SaveToSimFileDir =
        checkBox(Pnl_Top, 24, 276, 400, "Save output to same folder as simulation file", false);
    ChB_SaveToSimFileDir->OnClick = [this](ui::TControl*) { ChB_SaveToSimFileDirClick(); };
    Btn_OutputFolder = button(Pnl_Top, 24, 304, "Output folder", &TFrmZeltoBatch::Btn_OutputFolderClick);
    Lbl_OutputFolder = label(Pnl_Top, 142, 310, "");

    // What the workbooks hold.
    Label7 = label(Pnl_Top, 500, 156, "All stock and paddock data are exported");
    Label8 = label(Pnl_Top, 500, 176, "");
    Label8->SetAutoSize(false);
    Label8->SetWordWrap(true);
    Label8->SetBounds(500, 176, 450, 42);
    Label8->SetCaption(
        QStringLiteral("Soil profile data exported for single paddock number if it is a single "
                       "paddock simulation, or selected paddock (if implemented) for "
                       "multiple-paddock simulations"));
    Label4 = label(Pnl_Top, 500, 226, "Export options:");
    ChB_exGHG = checkBox(Pnl_Top, 500, 246, 240, "Whole farrm GHG emissions", true);
    ChB_exStock = checkBox(Pnl_Top, 500, 268, 240, "Stock data", true);
    ChB_exPaddock = checkBox(Pnl_Top, 500, 290, 240, "Paddock", true);
    ChB_exSWC = checkBox(Pnl_Top, 500, 312, 180, "Soil water content", true);
    ChB_exSoilN = checkBox(Pnl_Top, 500, 334, 180, "Inorganic nitrogen", true);
    // A brace grouping the two soil boxes, with the paddock they are exported for.
    Label5 = label(Pnl_Top, 684, 306, "}");
    Label5->Font().SetName(QStringLiteral("Symbol"));
    Label5->Font().SetSize(28);
    Label6 = label(Pnl_Top, 712, 326, "Export paddock no:");
    ISE_L_pdkNo = spinEdit(Pnl_Top, 826, 322, 30);

    // Running.
    Btn_Run = button(Pnl_Top, 24, 368, "Run", &TFrmZeltoBatch::Btn_RunClick);
    Btn_Cancel = button(Pnl_Top, 142, 368, "Cancel", &TFrmZeltoBatch::Btn_CancelClick);
    Lbl_Status = label(Pnl_Top, 262, 374, "");

    ZVG_SimInfo = new grid::ZOzeVuzuroVize(this);
    ZVG_SimInfo->SetParent(this);
    ZVG_SimInfo->SetAlign(ui::alClient);
    ZVG_SimInfo->Font().SetName(QStringLiteral("Arial"));
    ZVG_SimInfo->Font().SetSize(9);
    ZVG_SimInfo->SetColCount(5);
    ZVG_SimInfo->SetRowCount(2);
    ZVG_SimInfo->SetFixedRows(1);
    ZVG_SimInfo->SetFixedCols(1);
    ZVG_SimInfo->SetDefaultRowHeight(22);
    ZVG_SimInfo->SetScrollBars(ui::ssBoth);
    ZVG_SimInfo->ShowSelection = false;
    // A file's note (why it failed, where an incomplete run stopped) is told when its row is
    // chosen, so the list's short statuses need not hold it.
    ZVG_SimInfo->OnSelectCell = [this](ui::TControl*, int, int row, bool& canSelect) {
        if (canSelect) ShowNote(row);
    };

    dlg_Load.Title = QStringLiteral("Open");
    dlg_Load.Filter = QStringLiteral("Zelto|*.hvsx; *.krtx; *.ztsx");
    dlg_Load.MultiSelect = true;
    dlg_Load.HideReadOnly = true;
    dlg_Load.Resizable = true;
}

// ---- the buttons ----------------------------------------------------------------------------

void TFrmZeltoBatch::Btn_LoadClick() {
    if (FSession->Busy()) return;
    QStringList files;
    std::vector<std::string> names;
    if (ui::Dialogs().OpenFiles(dlg_Load, files)) {
        for (const QString& f : files) names.push_back(U(f));
        if (!files.isEmpty()) dlg_Load.InitialDir = Q(ExtractFilePath(names.front()));
    }
    FSession->Load(names);
}

void TFrmZeltoBatch::Btn_removeClick() {
    if (FSession->Busy()) return;
    FSession->Remove(ISE_Remove->Value());
}

void TFrmZeltoBatch::Btn_ClearClick() {
    if (FSession->Busy()) return;
    FSession->Clear();
}

void TFrmZeltoBatch::Btn_OutputFolderClick() {
    if (FSession->Busy()) return;
    QString folder;
    std::string chosen;
    if (ui::Dialogs().PickFolder(QStringLiteral("Output folder"), FOD_OutputFolder, folder))
        chosen = U(folder);
    FSession->SetOutputDir(chosen);
    FOD_OutputFolder = Q(FSession->OutputDir());
}

void TFrmZeltoBatch::ChB_SaveToSimFileDirClick() {
    if (FSession->Busy()) {
        // The box cannot be used during a run; a change made by the program is put back.
        if (ChB_SaveToSimFileDir->Checked() != FSession->SaveToSimFileDir())
            ChB_SaveToSimFileDir->SetChecked(FSession->SaveToSimFileDir());
        return;
    }
    FSession->SetSaveToSimFileDir(ChB_SaveToSimFileDir->Checked());
}

void TFrmZeltoBatch::Btn_RunClick() {
    if (FSession->Busy()) return;
    FSession->Choices.GHG = ChB_exGHG->Checked();
    FSession->Choices.Stock = ChB_exStock->Checked();
    FSession->Choices.Paddock = ChB_exPaddock->Checked();
    FSession->Choices.SoilWater = ChB_exSWC->Checked();
    FSession->Choices.SoilN = ChB_exSoilN->Checked();
    FSession->Choices.ProfilePaddock = ISE_L_pdkNo->Value();
    FShowingNote = false;
    EnableForRun(true);
    try {
        FSession->Run();
    } catch (...) {
        EnableForRun(false);
        throw;
    }
    EnableForRun(false);
    if (FCloseAfterRun) Close();
}

void TFrmZeltoBatch::Btn_CancelClick() {
    FSession->Cancel();
}

void TFrmZeltoBatch::EnableForRun(bool running) {
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             Btn_Load, Btn_remove, Btn_Clear, Btn_OutputFolder, ChB_SaveToSimFileDir, Btn_Run})
        c->SetEnabled(!running);
}

void TFrmZeltoBatch::ShowNote(int row) {
    if (FSession->Busy()) return;
    const std::string& note = FSession->Note(row);
    if (!note.empty()) {
        Lbl_Status->SetCaption(Q("File " + std::to_string(row) + ": " + note));
        FShowingNote = true;
    } else if (FShowingNote) {
        Lbl_Status->SetCaption(QString());
        FShowingNote = false;
    }
}

void TFrmZeltoBatch::Dispatch(ui::TMessage& m) {
    if (m.Msg == ui::WM_CLOSE && FSession && FSession->Busy()) {
        // The run still uses the model and the list: it is cancelled, and the window closes
        // once it has returned.
        FCloseAfterRun = true;
        FSession->Cancel();
        return;
    }
    ui::TForm::Dispatch(m);
    if (m.Msg == ui::WM_CLOSE && OnClosed) OnClosed();
}

// ---- IBatchView -----------------------------------------------------------------------------

void TFrmZeltoBatch::SetStatusLine(const std::string& text) {
    FShowingNote = false;
    Lbl_Status->SetCaption(Q(text));
    // Shown at once: the run that follows keeps the event loop busy.
    Lbl_Status->Repaint();
}

void TFrmZeltoBatch::SetCursor(TCursorKind cursor) {
    switch (cursor) {
        case TCursorKind::Default: ui::SetScreenCursor(ui::crDefault); break;
        case TCursorKind::HourGlass: ui::SetScreenCursor(ui::crHourGlass); break;
        case TCursorKind::AppStart: ui::SetScreenCursor(ui::crAppStart); break;
    }
}

void TFrmZeltoBatch::ShowMessage(TMessageKind kind, const std::string& text) {
    ui::Dialogs().MessageDlg(
        Q(text),
        kind == TMessageKind::Information ? ui::TMsgDlgType::Information : ui::TMsgDlgType::Confirmation,
        ui::mbOK);
}

void TFrmZeltoBatch::ProcessMessages() {
    ui::ProcessMessages();
}

void TFrmZeltoBatch::SetOutputFolderLabel(const std::string& text, bool enabled) {
    Lbl_OutputFolder->SetCaption(Q(text));
    Lbl_OutputFolder->SetEnabled(enabled);
}

void TFrmZeltoBatch::SetRemoveMaximum(int value) {
    ISE_Remove->SetMaxValue(value);
}

int TFrmZeltoBatch::ClientWidth() const {
    return ui::TForm::ClientWidth();
}

int TFrmZeltoBatch::RowCount() const {
    return ZVG_SimInfo->RowCount();
}

void TFrmZeltoBatch::SetRowCount(int rows) {
    ZVG_SimInfo->SetRowCount(rows);
}

std::string TFrmZeltoBatch::GetCellEx(int col, int row) const {
    return U(ZVG_SimInfo->GetCellEx(col, row));
}

void TFrmZeltoBatch::SetCellEx(int col, int row, const std::string& text) {
    ZVG_SimInfo->SetCellEx(col, row, Q(text));
}

void TFrmZeltoBatch::ClearRows(int first, int count) {
    ZVG_SimInfo->ClearRows(first, count);
}

void TFrmZeltoBatch::RemoveRows(int first, int count) {
    ZVG_SimInfo->RemoveRows(first, count);
}

int TFrmZeltoBatch::ColWidth(int col) const {
    return ZVG_SimInfo->ColWidths(col);
}

void TFrmZeltoBatch::SetColWidth(int col, int width) {
    ZVG_SimInfo->SetColWidths(col, width);
}

int TFrmZeltoBatch::TextWidth(const std::string& text) const {
    return ZVG_SimInfo->Canvas().TextWidth(Q(text));
}

}  // namespace app
