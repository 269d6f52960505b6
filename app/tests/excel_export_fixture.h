/*
 * Builds a small farm in memory so that export tests need neither a saved simulation nor the
 * user's own settings. A shape picks dates, paddocks and animals; the constructor turns it into
 * simulation facts and a filled store, then points the exporter at both. Stored numbers come from
 * a formula, so a test can tell which variable, item and day a cell was read from. Set-up runs in
 * a fixed order: data folder, options, simulation facts, store, totals, exporter.
 */
#pragma once
// A synthetic run for the export tests: a store filled through its own interface with values that
// vary by variable, item, layer, day and year, and the simulation facts the export reads.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/excel_export.h"
#include "app/options.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/dates.h"

namespace exporttest {

namespace fs = std::filesystem;

struct RunShape {
    // The run starts in mid-year on purpose: 2000 is a part-year, so annual blocks hold only 2001
    // to 2010.
    double dt_start = rtl::EncodeDate(2000, 7, 1);
    double dt_end = rtl::EncodeDate(2010, 12, 31);
    std::vector<int> paddocks{2, 5};
    std::vector<int> animals{1};
    bool single = false;
    int manOption = 2;
    int noLayers = 4;
};

// The stored value of a variable for one item, sub-item and day.
inline float Value(int var, int item, int sub, int year, int doy) {
    // The remainder lies in 0 to 96, so values run from -2 to 10 in steps of 1/8, which a float
    // holds exactly. Variable 0, item 1, sub 0 on day 183 of 2000 gives 22562, remainder 58, value
    // 5.25. Since 97 is prime, one step in any single argument changes the value.
    return static_cast<float>((var * 7 + item * 13 + sub * 5 + doy * 3 + year * 11) % 97) / 8.0f - 2.0f;
}

class ExportRun {
public:
    explicit ExportRun(const RunShape& shape = {}) : shape_(shape) {
        // The old value is copied into a string because the setenv below may invalidate the
        // pointer.
        const char* oldData = std::getenv("XDG_DATA_HOME");
        oldData_ = oldData ? oldData : "";
        fs::create_directories(root_ / "data");
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        options_ = std::make_unique<app::TZTFrmOptions>(0, [](const std::string&) {});
        options_->UserName = "tester";

        sim_.NoPaddocks = static_cast<int>(shape.paddocks.size());
        sim_.SinglePdkSim = shape.single;
        sim_.SinglePdk = shape.paddocks.empty() ? 1 : shape.paddocks.front();
        sim_.ManOption = shape.manOption;
        sim_.NoLayers = shape.noLayers;
        sim_.StockTypeName = "Merino";
        sim_.CH4toCO2e = 25;
        sim_.N2OtoCO2e = 298;
        sim_.fMilkSolids = 0.13f;
        sim_.fN_milk = 0.0055f;
        // All 32 layers get depths in metres, whatever noLayers says, because the label list
        // covers the whole profile.
        for (int i = 1; i <= 32; ++i) {
            sim_.zt[i] = 0.1f * static_cast<float>(i - 1);
            sim_.zb[i] = 0.1f * static_cast<float>(i);
        }
        for (int p : shape.paddocks) {
            sim_.ImplementPaddock[p] = true;
            sim_.Paddocks[p].SoilWaterType = "Clay loam " + std::to_string(p);
            sim_.Paddocks[p].SoilNutrientType = "Pasture soil " + std::to_string(p);
        }
        if (sim_.ImplementPaddock[2]) {
            sim_.Paddocks[2].SlotSpecies[1] = "Ryegrass";
            sim_.Paddocks[2].SlotSpecies[3] = "White clover";
        }
        if (sim_.ImplementPaddock[5]) sim_.Paddocks[5].SlotSpecies[2] = "Kikuyu";
        for (int a : shape.animals) sim_.ImplementAnimalSys[a] = true;

        // The store learns its items from these flags, so they are set before Init, and Fill can
        // only ask for item counts after it.
        for (int p : shape.paddocks) store_.IncludePdk[p] = true;
        for (int a : shape.animals) store_.IncludeAn[a] = true;
        model::TStorageRunInfo run;
        run.dt_start = shape.dt_start;
        run.dt_end = shape.dt_end;
        run.SinglePdkSim = shape.single;
        if (!store_.Init(run)) throw std::runtime_error("store not initialised");
        Fill();

        ex_.exSim = &sim_;
        ex_.exStorage = &store_;
        ex_.FrmOptions = options_.get();
        ex_.FileName = "/somewhere/Farm trial.ztsx";
        ex_.RunningBatch = true;
        ex_.ZeltoVersion = "5.8.2";
    }
    ~ExportRun() {
        if (oldData_.empty())
            ::unsetenv("XDG_DATA_HOME");
        else
            ::setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
    }

    app::TZeltoExcelExport& Ex() { return ex_; }
    app::TExportSim& Sim() { return sim_; }
    app::TZTFrmOptions& Options() { return *options_; }
    model::TStorage& Store() { return store_; }
    const fs::path& Root() const { return root_; }

private:
    void Fill() {
        const int day0 = static_cast<int>(shape_.dt_start), day1 = static_cast<int>(shape_.dt_end);
        auto fillGroup = [&](model::TSt_array& group, int items, int subs) {
            for (int d = day0; d <= day1; ++d) {
                // Setx is keyed by year and day of the year, so each serial day is split into
                // both.
                const rtl::DateParts p = rtl::DecodeDate(d);
                const int doy = rtl::DayOfTheYear(d);
                for (int v = 0; v < static_cast<int>(group.size()); ++v)
                    for (int k = 1; k <= items; ++k)
                        for (int s = subs == 0 ? 0 : 1; s <= subs; ++s)
                            group[v]->Setx(k, s, p.year, doy, Value(v, k, s, p.year, doy));
            }
        };
        fillGroup(store_.St_pdk, store_.NoPdks(), 0);
        fillGroup(store_.St_pdk_L, store_.NoPdks(), shape_.noLayers);
        fillGroup(store_.St_an, store_.NoAns(), 0);
        // Fill writes no item 0 and no day 0, which tests read as whole farm and annual sum, so
        // the totals come last. Areas and animal numbers differ by item, so weights are unequal.
        model::TStorageTotalsInfo totals;
        for (int p = 1; p <= model::kMaxPaddocks; ++p) totals.PdkArea[p] = static_cast<float>(p);
        for (int a = 1; a <= model::kStoreAnimalSystems; ++a)
            totals.NoAnimals[a] = 10.0f * static_cast<float>(a);
        totals.NoLayers = shape_.noLayers;
        store_.CalcTotals(totals);
    }

    RunShape shape_;
    // Declaration order matters: root_ is read from folder_, and ex_ holds raw pointers to the
    // options, sim_ and store_, so it stands last and is destroyed first.
    os::testing::TTempFolder folder_{"zelto-export"};
    const fs::path root_ = folder_.Path();
    std::string oldData_;
    std::unique_ptr<app::TZTFrmOptions> options_;
    app::TExportSim sim_;
    model::TStorage store_;
    app::TZeltoExcelExport ex_;
};

}  // namespace exporttest
