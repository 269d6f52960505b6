#pragma once
// The model side of a batch session: the one simulation, output store, options store and
// exporter that serve every file, and the road of one file through them (read with its climate,
// admitted, simulated day by day, exported).
#include <memory>
#include <string>

#include "app/batch_session.h"
#include "app/excel_climate.h"
#include "app/excel_export.h"
#include "app/options.h"
#include "model/sim.h"
#include "model/storage.h"
#include "platform/rtl/format_settings.h"

namespace app {

class TBatchModel final : public IBatchModel {
public:
    // options: the options store the run takes the user folder from (not owned; it must outlive
    // the model).
    TBatchModel(const TZTFrmOptions& options, rtl::FormatSettings fs);
    ~TBatchModel() override;

    int LoadSimFile(const std::string& fileName, std::string& model) override;
    TRunOutcome RunSimulation(const std::function<bool()>& dayDone) override;
    bool ExportResults(const std::string& simFileName, const TExportChoices& choices,
                       const TRunOutcome& outcome) override;
    void SaveWorkbook(const std::string& fileName) override;
    void DiscardWorkbook() override;

    // Folder of the simulation file with its trailing separator.
    bool LoadSiloClimate(const std::string& folder);
    bool LoadExcelClimate(const std::string& folder);
    bool ClimateCoversSimDates() const;

    model::TQXsim& Sim() { return *QXsim; }
    model::TStorage& Storage() { return FStorage; }
    TZeltoExcelExport& Exporter() { return xlExport; }
    bool UseSILO() const { return FUseSILO; }
    const std::string& SILO_ClimateFileName() const { return FSILO_ClimateFileName; }

private:
    // The stored name when it names a file, else the same name in the simulation file's folder;
    // "" when neither exists.
    static std::string FindClimateFile(const std::string& stored, const std::string& folder);

    const TZTFrmOptions& FOptions;
    rtl::FormatSettings FFormat;
    std::unique_ptr<model::TQXsim> QXsim;
    model::TStorage FStorage;
    TZeltoExcelExport xlExport;
    TExportSim FExportSim;
    std::string FSILO_ClimateFileName;
    std::string FExcel_ClimateFileName;
    TClimateFileParamsExcel FClimateFileParamsExcel;
    bool FUseSILO = false;
};

}  // namespace app
