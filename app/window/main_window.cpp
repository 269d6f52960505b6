#include "app/window/main_window.h"

#include <QDir>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/batch_session_model.h"
#include "app/file_utils.h"
#include "app/load_cancel.h"
#include "app/window/ispin_edit.h"
#include "grid/core/string_grid.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/graphics.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/scrolling.h"

namespace app {

namespace {

constexpr int kClientWidth = 974;
constexpr int kClientHeight = 698;
constexpr int kTopPanelHeight = 409;
// The status line starts right of Cancel and keeps this far from the window's right edge.
constexpr int kStatusLeft = 262;
constexpr int kStatusTop = 368;
constexpr int kMargin = 12;
// The output folder's label runs from beside its button up to the export boxes' column.
constexpr int kFolderLeft = 142;
constexpr int kExportLeft = 500;
// The list below the panel keeps its heading and two rows in view at the smallest size.
constexpr int kListMinHeight = 3 * 22 + 24;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string U(const QString& text) {
    return text.toStdString();
}

// The greatest n in 0..most for which fits(n) holds, fits being true up to some n and false after.
template <typename Fits>
int LongestFitting(int most, Fits fits) {
    int lo = 0, hi = most;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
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
    // The Load dialog opens in the documents folder, then in the folder last loaded from.
    dlg_Load.InitialDir = Q(DefaultOutputDir());
    FSession->ReadChoices = [this] { return ChoicesShown(); };
    FSession->Setup();
    if (FFrmOptions && !FFrmOptions->SettingsProblem().empty()) SetStatusLine(FFrmOptions->SettingsProblem());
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
    CentreHeadings();

    Label104 = label(Pnl_Top, 24, 84, "\u2022 Single or multiple files can be loaded");
    Label1 =
        label(Pnl_Top, 24, 102,
              "\u2022 The Excel output file is saved either in the same folder as the simulation file or "
              "in the specified folder, depending on your selection");
    // Not "Output files with the same name will be overwritten": a run replaces only a results
    // workbook it wrote, as it wrote it, and keeps every other file of that name (a user's own
    // workbook, one the user saved again, notes, a link) and names it rather than replace it. The
    // note says so, on one line no wider than the note above.
    Label2 =
        label(Pnl_Top, 24, 120,
              "\u2022 A workbook of the same name is replaced only if this program wrote it and it was not "
              "changed since; any other file is kept");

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
    // A folder too long for its place is cut in its middle, and shown whole in the label's hint.
    Lbl_OutputFolder = label(Pnl_Top, kFolderLeft, 310, "/");
    Lbl_OutputFolder->SetAutoSize(false);
    Lbl_OutputFolder->SetShowAccelChar(false);
    Lbl_OutputFolder->SetWidth(kExportLeft - kMargin - kFolderLeft);
    Lbl_OutputFolder->SetShowHint(true);

    // What the workbooks hold.
    Label7 = label(Pnl_Top, kExportLeft, 156, "All stock and paddock data are exported");
    Label8 = label(Pnl_Top, kExportLeft, 176, "");
    Label8->SetAutoSize(false);
    Label8->SetWordWrap(true);
    Label8->SetBounds(kExportLeft, 176, 450, 42);
    Label8->SetCaption(
        QStringLiteral("Soil profile data exported for single paddock number if it is a single "
                       "paddock simulation, or selected paddock (if implemented) for "
                       "multiple-paddock simulations"));
    Label4 = label(Pnl_Top, kExportLeft, 226, "Export options:");
    ChB_exGHG = checkBox(Pnl_Top, kExportLeft, 246, 240, "Whole farrm GHG emissions", true);
    ChB_exStock = checkBox(Pnl_Top, kExportLeft, 268, 240, "Stock data", true);
    ChB_exPaddock = checkBox(Pnl_Top, kExportLeft, 290, 180, "Paddock", true);  // clear of the brace
    ChB_exSWC = checkBox(Pnl_Top, kExportLeft, 312, 180, "Soil water content", true);
    ChB_exSoilN = checkBox(Pnl_Top, kExportLeft, 334, 180, "Inorganic nitrogen", true);
    // A brace grouping the two soil boxes, with the paddock they are exported for.
    Label5 = label(Pnl_Top, 684, 306, "}");
    Label5->Font().SetName(QStringLiteral("Symbol"));
    Label5->Font().SetSize(28);
    Label6 = label(Pnl_Top, 712, 326, "Export paddock no:");
    ISE_L_pdkNo = spinEdit(Pnl_Top, 826, 322, 30);

    // Running.
    Btn_Run = button(Pnl_Top, 24, 368, "Run", &TFrmZeltoBatch::Btn_RunClick);
    Btn_Cancel = button(Pnl_Top, 142, 368, "Cancel", &TFrmZeltoBatch::Btn_CancelClick);
    // Wide enough for the longest note's first lines; what does not fit is in its hint.
    Lbl_Status = label(Pnl_Top, kStatusLeft, kStatusTop, "");
    Lbl_Status->SetAutoSize(false);
    Lbl_Status->SetWordWrap(true);
    Lbl_Status->SetShowAccelChar(false);
    Lbl_Status->SetBounds(kStatusLeft, kStatusTop + 1, kClientWidth - kStatusLeft - kMargin,
                          kTopPanelHeight - kStatusTop - 3);
    Lbl_Status->SetShowHint(true);

    // Each spin edit's caption is centred on it, as the number inside it is.
    for (auto [caption, spin] : {std::pair{Label3, ISE_Remove}, std::pair{Label6, ISE_L_pdkNo}})
        caption->SetTop(spin->Top() + (spin->Height() - caption->Height()) / 2);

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
    ZVG_SimInfo->SetShowSelection(false);
    // No row is shown as chosen, so the wheel and the scroll bar's thumb move the rows in view: the
    // wheel by lines (the window hands it on when the pointer is over the list and another control
    // has the focus), the thumb while it is dragged.
    ZVG_SimInfo->MouseActions().SetWheelAction(grid::waScroll);
    ZVG_SimInfo->ScrollSynch = true;
    // One line per file: a name too wide for its column is cut at the column's edge (never into a
    // half second line), marked there with "...", and told whole in the cell's hint.
    ZVG_SimInfo->SetWordWrap(false);
    ZVG_SimInfo->EnhTextSize = true;
    // The kernel asks a control for its hint only when it has one; each cell then gives its own.
    ZVG_SimInfo->SetHint(QStringLiteral("Simulation files"));
    ZVG_SimInfo->SetShowHint(true);
    ZVG_SimInfo->OnGridHint = [this](ui::TComponent*, int row, int col, QString& hint) {
        hint.clear();
        if (row < 1 || row > FSession->FileCount()) return;
        const auto at = static_cast<std::size_t>(row - 1);
        if (col == 1) hint = Q(FSession->SimFileNames()[at]);
        // The output names are rebuilt once every file is read.
        if (col == 2 && !FLoading && at < FSession->OutputFileNames().size())
            hint = Q(FSession->OutputFileNames()[at]);
        if (col == 4) hint = Q(FSession->Note(row));
    };
    // A file's note (why it failed, where an incomplete run stopped) is told when its row is
    // chosen, so the list's short statuses need not hold it.
    ZVG_SimInfo->OnSelectCell = [this](ui::TControl*, int, int row, bool& canSelect) {
        if (canSelect) ShowNote(row);
    };

    // Below this size a control would be cut off.
    int right = 0;
    for (int i = 0; i < Pnl_Top->ControlCount(); ++i)
        if (Pnl_Top->Controls(i) != Lbl_Status)  // it follows the width
            right = std::max(right, Pnl_Top->Controls(i)->Left() + Pnl_Top->Controls(i)->Width());
    SetConstraints({right + kMargin, kTopPanelHeight + kListMinHeight, 0, 0});

    dlg_Load.Title = QStringLiteral("Open");
    dlg_Load.Filter = QStringLiteral("Zelto|*.hvsx; *.krtx; *.ztsx");
    dlg_Load.MultiSelect = true;
    dlg_Load.HideReadOnly = true;
    dlg_Load.Resizable = true;
}

// ---- the buttons ----------------------------------------------------------------------------

void TFrmZeltoBatch::Btn_LoadClick() {
    if (Busy()) return;
    QStringList files;
    std::vector<std::string> names;
    if (ui::Dialogs().OpenFiles(dlg_Load, files)) {
        for (const QString& f : files) names.push_back(U(f));
        if (!files.isEmpty()) dlg_Load.InitialDir = Q(ExtractFilePath(names.front()));
    }
    // The window answers between the files (ShowLoading) and inside a file's read (the session's
    // load poll), Cancel and a close among it: they stop the reading, the file under way too. A
    // cancel left from before must not stop this load.
    g_loadCancelRequest.store(false);
    FLoading = true;
    Working(
        [&] {
            // The request ends with the load it stopped: Run reads the files again, and must not
            // take it for a cancel of its own.
            struct Consumed {
                ~Consumed() { g_loadCancelRequest.store(false); }
            } consumed;
            FSession->Load(names);
            if (g_loadCancelRequest.load()) SetStatusLine("Cancelled");
        },
        false);
}

void TFrmZeltoBatch::Btn_removeClick() {
    if (Busy()) return;
    const int count = FSession->FileCount();
    // The number as typed: pressing Remove takes the focus from the box, which writes a number
    // beyond its limits back clamped, and "0" or "9" would then name file 1 or the last file. An
    // emptied box would read as its minimum: file 1 would go though the user named none.
    int n = 0;
    const bool typed = ISE_Remove->TypedValue(n);
    if (count > 0 && !typed) {
        ShowMessage(TMessageKind::Confirmation,
                    "Remove what?? \"Simulation number:\" holds no number; type the "
                    "number of the file to remove, 1 to " +
                        std::to_string(count) + ".");
        return;
    }
    // A number that names no file is refused ("Remove what??"), and the box shows it again, so
    // that what it shows is what Remove was refused for.
    if (count > 0 && (n < 1 || n > count)) ISE_Remove->SetText(QString::number(n));
    // Taking out the row moves the list's current cell, which may show another row's note: the
    // note shown before the removal decides what is shown after it.
    const int noteRow = FNoteRow;
    FSession->Remove(n);
    if (noteRow == 0 || FSession->FileCount() == count) return;
    // The note of a removed file goes; one of another file stays, under its new number.
    if (n == noteRow) {
        FNoteRow = 0;
        ShowStatus(QString());
    } else {
        FNoteRow = 0;
        ShowNote(n < noteRow ? noteRow - 1 : noteRow);
    }
}

void TFrmZeltoBatch::Btn_ClearClick() {
    if (Busy()) return;
    FSession->Clear();
    if (FNoteRow != 0 && FSession->FileCount() == 0) {
        FNoteRow = 0;
        ShowStatus(QString());
    }
}

void TFrmZeltoBatch::Btn_OutputFolderClick() {
    if (Busy()) return;
    QString folder;
    std::string chosen;
    if (ui::Dialogs().PickFolder(QStringLiteral("Output folder"), FOD_OutputFolder, folder))
        chosen = U(folder);
    FSession->SetOutputDir(chosen);
    FOD_OutputFolder = Q(FSession->OutputDir());
}

void TFrmZeltoBatch::ChB_SaveToSimFileDirClick() {
    if (Busy()) {
        // The box cannot be used during a run or a load; a change made by the program is put back.
        if (ChB_SaveToSimFileDir->Checked() != FSession->SaveToSimFileDir())
            ChB_SaveToSimFileDir->SetChecked(FSession->SaveToSimFileDir());
        return;
    }
    FSession->SetSaveToSimFileDir(ChB_SaveToSimFileDir->Checked());
}

TExportChoices TFrmZeltoBatch::ChoicesShown() const {
    TExportChoices c;
    c.GHG = ChB_exGHG->Checked();
    c.Stock = ChB_exStock->Checked();
    c.Paddock = ChB_exPaddock->Checked();
    c.SoilWater = ChB_exSWC->Checked();
    c.SoilN = ChB_exSoilN->Checked();
    // A number typed and not yet left counts as it will be once left: within the box's limits.
    c.ProfilePaddock = ISE_L_pdkNo->CheckValue(ISE_L_pdkNo->Value());
    return c;
}

void TFrmZeltoBatch::Btn_RunClick() {
    if (Busy()) return;
    const TExportChoices c = ChoicesShown();
    // What would spoil the batch is told before hours of simulation, not found after them (after
    // the session's own refusals of an empty list and of nothing to export).
    if (FSession->FileCount() >= 1 && (c.GHG || c.Stock || c.Paddock || c.SoilWater || c.SoilN)) {
        TBatchSession::TRunProblemKinds kinds;
        const std::vector<std::string> problems = FSession->RunProblems(&kinds);
        if (!problems.empty()) {
            std::string text = "Nothing was run:";
            for (const std::string& problem : problems) text += "\n\n" + problem;
            // Only what the user has not done already is offered.
            const bool sameFolder = ChB_SaveToSimFileDir->Checked();
            if (kinds.SameWorkbook)
                text += sameFolder || !FSession->SavingBesideTheFilesPartsThem()
                            ? "\n\nRename such files."
                            : "\n\nRename such files, or save each workbook in the same folder as its "
                              "simulation file.";
            const std::string elsewhere =
                sameFolder ? "save the workbooks in an output folder." : "choose another output folder.";
            if (kinds.ReplacesInput) text += "\n\nRename such simulation files, or " + elsewhere;
            // The user's own file in a workbook's place is theirs to move or delete.
            if (kinds.ReplacesKeptFile)
                text += "\n\nMove or delete the files the workbooks would replace, or " + elsewhere;
            // A refusal empties no status, as Run refused for nothing to export empties none: the
            // statuses stay true of the workbooks the run before left (one of them, edited since,
            // may be what is refused) and of the notes that explain them. What the list shows is
            // said to be from then, so that no "Done" reads as this Run's.
            for (int r = 1; r <= FSession->FileCount(); ++r) {
                const std::string status = FSession->Status(r);
                if (status == kStatusDone || status == kStatusExportError ||
                    status == kStatusSimulationError || status == kStatusIncomplete) {
                    text += "\n\nThe statuses in the list are those of the earlier run.";
                    break;
                }
            }
            ShowMessage(TMessageKind::Information, text);
            return;
        }
    }
    FNoteRow = 0;
    Working([&] { FSession->Run(); }, true);
}

void TFrmZeltoBatch::Btn_CancelClick() {
    if (FLoading) g_loadCancelRequest.store(true);
    FSession->Cancel();
}

void TFrmZeltoBatch::Working(const std::function<void()>& work, bool batch) {
    const auto enable = [this, batch](bool on) {
        for (ui::TControl* c :
             std::initializer_list<ui::TControl*>{Btn_Load, Btn_remove, ISE_Remove, Btn_Clear,
                                                  Btn_OutputFolder, ChB_SaveToSimFileDir, Btn_Run})
            c->SetEnabled(on);
        if (batch)
            for (ui::TControl* c : std::initializer_list<ui::TControl*>{ChB_exGHG, ChB_exStock, ChB_exPaddock,
                                                                        ChB_exSWC, ChB_exSoilN, ISE_L_pdkNo})
                c->SetEnabled(on);
    };
    enable(false);
    try {
        work();
    } catch (...) {
        FLoading = false;
        enable(true);
        // A window hidden for a close still closes: once what escaped is told, the program ends
        // rather than go on with no window to show for it.
        if (FCloseAfterRun) Close();
        throw;
    }
    FLoading = false;
    enable(true);
    if (FCloseAfterRun) Close();
}

void TFrmZeltoBatch::ShowNote(int row) {
    if (Busy()) return;
    const std::string& note = FSession->Note(row);
    if (!note.empty()) {
        ShowStatus(Q("File " + std::to_string(row) + ": " + note));
        FNoteRow = row;
    } else if (FNoteRow != 0) {
        ShowStatus(QString());
        FNoteRow = 0;
    }
}

void TFrmZeltoBatch::ShowStatus(const QString& text) {
    ui::TMeasuringCanvas c;
    c.Font.Assign(Lbl_Status->Font());
    const std::uint32_t flags = Lbl_Status->DrawTextFlags() | ui::DT_CALCRECT;
    const int height = Lbl_Status->Height();
    auto fits = [&](const QString& t) {
        ui::TRect r{0, 0, Lbl_Status->Width(), 0};
        c.DrawText(t, r, flags);
        return r.Height() <= height && r.Width() <= Lbl_Status->Width();
    };
    QString shown = text;
    if (!fits(text)) {
        // The longest start of the text that fits with "..." after it.
        const QString ellipsis = QStringLiteral("...");
        const int kept = LongestFitting(static_cast<int>(text.size()),
                                        [&](int n) { return fits(text.left(n) + ellipsis); });
        shown = text.left(kept).trimmed() + ellipsis;
    }
    Lbl_Status->SetCaption(shown);
    Lbl_Status->SetHint(shown == text ? QString() : text);
}

void TFrmZeltoBatch::CentreHeadings() {
    // Centred over the window, whatever their measured widths.
    for (ui::TLabel* l : {Lbl_Main_1, Lbl_Main_2}) l->SetLeft((ui::TForm::ClientWidth() - l->Width()) / 2);
}

void TFrmZeltoBatch::FitToWidth() {
    if (!Lbl_Status || !FSession) return;
    CentreHeadings();
    Lbl_Status->SetWidth(std::max(40, ui::TForm::ClientWidth() - kStatusLeft - kMargin));
    // The whole text again, cut anew for the new width.
    const QString whole = Lbl_Status->Hint().isEmpty() ? Lbl_Status->Caption() : Lbl_Status->Hint();
    ShowStatus(whole);
    FSession->FitColumns();
}

void TFrmZeltoBatch::Dispatch(ui::TMessage& m) {
    // A wheel turned over the list (its scroll bars too) reaches the window from whichever
    // control has the focus (the button just pressed, say): the list takes it. The list asks the
    // window first itself, which then leaves it to the list.
    if (m.Msg == ui::CM_MOUSEWHEEL && ZVG_SimInfo && !FListWheel &&
        ZVG_SimInfo->BoundsRect().Contains(
            ScreenToClient({ui::XFromLParam(m.LParam), ui::YFromLParam(m.LParam)}))) {
        FListWheel = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{FListWheel};
        ZVG_SimInfo->Perform(ui::WM_MOUSEWHEEL, m.WParam, m.LParam);
        m.Result = 1;
        return;
    }
    if (m.Msg == ui::WM_SIZE) {
        ui::TForm::Dispatch(m);
        FitToWidth();
        return;
    }
    if (m.Msg == ui::WM_CLOSE && FSession && Busy()) {
        // The window goes at once, as a Cancel is taken at once. The run or the load still uses the
        // model and the list: either is cancelled and winds up behind the hidden window (a save
        // stops at its next piece and takes its temporary file away), and the window closes once
        // it has returned.
        FCloseAfterRun = true;
        Hide();
        if (FLoading) g_loadCancelRequest.store(true);
        if (FSession->Busy()) FSession->Cancel();
        return;
    }
    ui::TForm::Dispatch(m);
    if (m.Msg == ui::WM_CLOSE && OnClosed) OnClosed();
}

// ---- IBatchView -----------------------------------------------------------------------------

void TFrmZeltoBatch::SetStatusLine(const std::string& text) {
    FNoteRow = 0;
    ShowStatus(Q(text));
    // Shown at once: the run that follows keeps the event loop busy.
    Lbl_Status->Repaint();
}

void TFrmZeltoBatch::ShowLoading(int file, int files) {
    FNoteRow = 0;
    ShowStatus(Q("Loading " + std::to_string(file) + " of " + std::to_string(files) + " ..."));
    // Each file is read with its climate, a noticeable while: between files the window repaints
    // (a dialog closed over it, a window moved off it) and answers.
    ProcessMessages();
}

void TFrmZeltoBatch::ShowProgress(const TBatchProgress& progress) {
    if (progress.stage != TBatchProgress::BatchEnded || !FSession) return;
    // A file that ended for want of memory shows the status of any refused run or failed save, as
    // one whose farm is at fault does: the status line tells which files lacked memory and how much
    // they needed, with no row to be chosen first.
    std::string lacking;
    for (int r = 1; r <= FSession->FileCount(); ++r) {
        const std::string status = FSession->Status(r);
        if (status != kStatusSimulationError && status != kStatusExportError) continue;
        const std::string shortfall = MemoryShortfall(FSession->Note(r));
        if (shortfall.empty()) continue;
        lacking +=
            (lacking.empty() ? "" : "; ") +
            ("file " + std::to_string(r) + " (" + ExtractFileName(FSession->SimFileNames()[r - 1]) + ") ") +
            shortfall;
    }
    if (lacking.empty()) return;
    SetStatusLine((FSession->RunCancelled() ? "Cancelled. " : "") + ("Not enough memory: " + lacking));
}

void TFrmZeltoBatch::SetCursor(TCursorKind cursor) {
    switch (cursor) {
        case TCursorKind::Default: ui::SetScreenCursor(ui::crDefault); break;
        case TCursorKind::HourGlass: ui::SetScreenCursor(ui::crHourGlass); break;
        case TCursorKind::AppStart: ui::SetScreenCursor(ui::crAppStart); break;
    }
}

void TFrmZeltoBatch::ShowMessage(TMessageKind kind, const std::string& text) {
    // A batch or a load the user closed the window on tells nothing more: a box would stand alone
    // where the window was, and keep the program from ending until answered.
    if (FCloseAfterRun) return;
    ui::Dialogs().MessageDlg(
        Q(text),
        kind == TMessageKind::Information ? ui::TMsgDlgType::Information : ui::TMsgDlgType::Confirmation,
        ui::mbOK);
}

void TFrmZeltoBatch::ProcessMessages() {
    ui::ProcessMessages();
}

void TFrmZeltoBatch::SetOutputFolderLabel(const std::string& text, bool enabled) {
    const QString whole = Q(text);
    const int room = Lbl_OutputFolder->Width();
    ui::TMeasuringCanvas c;
    c.Font.Assign(Lbl_OutputFolder->Font());
    QString shown = whole;
    if (c.TextWidth(whole) > room) {
        // Its start (where it lies) and its end (the folder itself) are what tell one folder from
        // another: the middle goes.
        const QString ellipsis = QStringLiteral("...");
        const auto cut = [&](int kept) {
            const int tail = (kept + 1) / 2;
            return whole.left(kept - tail) + ellipsis + whole.right(tail);
        };
        shown = cut(LongestFitting(static_cast<int>(whole.size()) - 1,
                                   [&](int kept) { return c.TextWidth(cut(kept)) <= room; }));
    }
    Lbl_OutputFolder->SetCaption(shown);
    Lbl_OutputFolder->SetHint(shown == whole ? QString() : whole);
    Lbl_OutputFolder->SetEnabled(enabled);
}

void TFrmZeltoBatch::SetRemoveMaximum(int value) {
    ISE_Remove->SetMaxValue(value);
}

int TFrmZeltoBatch::ListWidth() const {
    // The vertical bar is counted whether it shows yet or not: the columns must fit with it.
    ui::TWindowScrollBars& bars = ZVG_SimInfo->WindowScrollBars();
    return ZVG_SimInfo->ClientWidth() - (bars.Visible(ui::SB_VERT) ? 0 : bars.BarWidth());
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
    // In the font the list draws its cells with: its canvas takes that font only when the list
    // first paints, so columns sized before then would change at the first resize.
    ui::TMeasuringCanvas c;
    c.Font.Assign(ZVG_SimInfo->Font());
    return c.TextWidth(Q(text));
}

int TFrmZeltoBatch::TextRoom(int col) const {
    // What a cell paints its text in: inside its grid lines, less its text margins. A name
    // measured against more would be cut at its end by the cell instead of shortened here.
    const ui::TRect cell{0, 0, ZVG_SimInfo->ColWidths(col), ZVG_SimInfo->DefaultRowHeight()};
    return ZVG_SimInfo->CellContentRect(cell, false).Width() - ZVG_SimInfo->TotalXOffset();
}

}  // namespace app
