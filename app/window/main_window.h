#pragma once
// The program's window: the list of loaded simulation files, the buttons that load, remove and
// clear them, choose the output folder, run and cancel, and the export boxes. What the buttons do
// is TBatchSession's; the window is its view, so the statuses, codes and messages are those the
// command line shows.
#include <functional>
#include <memory>
#include <string>

#include "app/batch_session.h"
#include "app/options.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"

namespace ui {
class TButton;
class TCheckBox;
class TLabel;
class TPanel;
}  // namespace ui

namespace grid {
class ZOzeVuzuroVize;
}

namespace app {

class TISpinEdit;

// What the window is created with: the settings its files are read with, the output folder it
// starts with and the model that runs them (the real one unless a test gives another).
struct TMainWindowSetup {
    rtl::FormatSettings Format = rtl::FormatSettings::FromLocale();
    // Empty: the documents folder, or the home folder on a machine that has none.
    std::string OutputDir;
    // Null: the batch model on the options store the window creates.
    std::unique_ptr<IBatchModel> Model;
};

class TFrmZeltoBatch : public ui::TForm, public IBatchView {
public:
    explicit TFrmZeltoBatch(ui::TComponent* owner, TMainWindowSetup setup = {});
    ~TFrmZeltoBatch() override;

    // The controls, owned by the form.
    ui::TPanel* Pnl_Top = nullptr;
    ui::TLabel* Lbl_Main_1 = nullptr;
    ui::TLabel* Lbl_Main_2 = nullptr;
    ui::TLabel* Label104 = nullptr;
    ui::TLabel* Label1 = nullptr;
    ui::TLabel* Label2 = nullptr;
    ui::TButton* Btn_Load = nullptr;
    ui::TButton* Btn_remove = nullptr;
    ui::TLabel* Label3 = nullptr;
    TISpinEdit* ISE_Remove = nullptr;
    ui::TButton* Btn_Clear = nullptr;
    ui::TCheckBox* ChB_SaveToSimFileDir = nullptr;
    ui::TButton* Btn_OutputFolder = nullptr;
    ui::TLabel* Lbl_OutputFolder = nullptr;
    ui::TLabel* Label7 = nullptr;
    ui::TLabel* Label8 = nullptr;
    ui::TLabel* Label4 = nullptr;
    ui::TCheckBox* ChB_exGHG = nullptr;
    ui::TCheckBox* ChB_exStock = nullptr;
    ui::TCheckBox* ChB_exPaddock = nullptr;
    ui::TCheckBox* ChB_exSWC = nullptr;
    ui::TCheckBox* ChB_exSoilN = nullptr;
    ui::TLabel* Label5 = nullptr;
    ui::TLabel* Label6 = nullptr;
    TISpinEdit* ISE_L_pdkNo = nullptr;
    ui::TButton* Btn_Run = nullptr;
    ui::TButton* Btn_Cancel = nullptr;
    ui::TLabel* Lbl_Status = nullptr;
    grid::ZOzeVuzuroVize* ZVG_SimInfo = nullptr;

    // The Load dialog's settings and the folder the output-folder picker starts at.
    ui::TOpenDialogOptions dlg_Load;
    QString FOD_OutputFolder;

    const TBatchSession& Session() const { return *FSession; }
    // Called when the window has closed (the program ends its event loop there).
    std::function<void()> OnClosed;
    // The window's title, with the program's and the model's versions.
    static QString CaptionText();

    // The buttons' handlers.
    void Btn_LoadClick();
    void Btn_removeClick();
    void Btn_ClearClick();
    void Btn_OutputFolderClick();
    void ChB_SaveToSimFileDirClick();
    void Btn_RunClick();
    void Btn_CancelClick();

    // ---- IBatchView ----
    void SetStatusLine(const std::string& text) override;
    void ShowLoading(int file, int files) override;
    void ShowProgress(const TBatchProgress& progress) override;
    void SetCursor(TCursorKind cursor) override;
    void ShowMessage(TMessageKind kind, const std::string& text) override;
    void ProcessMessages() override;
    void SetOutputFolderLabel(const std::string& text, bool enabled) override;
    void SetRemoveMaximum(int value) override;
    int ListWidth() const override;
    int RowCount() const override;
    void SetRowCount(int rows) override;
    std::string GetCellEx(int col, int row) const override;
    void SetCellEx(int col, int row, const std::string& text) override;
    void ClearRows(int first, int count) override;
    void RemoveRows(int first, int count) override;
    int ColWidth(int col) const override;
    void SetColWidth(int col, int width) override;
    int TextWidth(const std::string& text) const override;
    int TextRoom(int col) const override;

protected:
    void Dispatch(ui::TMessage& m) override;

private:
    void CreateControls();
    // Runs a batch or a load: the buttons that change the list or start a run, and the number
    // Remove takes, are off meanwhile (Cancel stays); during a batch the export choices are off
    // too, showing what the batch exports, which Run took once. A close asked for meanwhile closes
    // the window after it.
    void Working(const std::function<void()>& work, bool batch);
    bool Busy() const { return FLoading || FSession->Busy(); }
    void ShowNote(int row);
    // The status line: wrapped in its place; a text longer than the place holds ends in "..." and
    // shows whole in the label's hint.
    void ShowStatus(const QString& text);
    // What the export boxes and "Export paddock no:" say now.
    TExportChoices ChoicesShown() const;
    // Places what follows the window's width: the headings, the status line and the file list's
    // columns.
    void FitToWidth();
    void CentreHeadings();

    std::unique_ptr<TZTFrmOptions> FFrmOptions;
    std::unique_ptr<TBatchSession> FSession;
    // The close button was pressed during a run or a load: the window is hidden at once, and
    // closes once it has returned.
    bool FCloseAfterRun = false;
    // Load is reading the chosen files (Working clears it).
    bool FLoading = false;
    // The list is handling a wheel message the window handed it.
    bool FListWheel = false;
    // The file whose note the status line shows (0: it shows a status of the program's own).
    int FNoteRow = 0;
};

}  // namespace app
