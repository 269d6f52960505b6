#pragma once
// The user's options for one edition of the product family, kept in the settings store: names,
// folders, window placement, graph settings and layouts, the climate-workbook column map, the
// recent files and the user's parameter-file lists.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/excel_climate.h"

namespace os {
class TRegistry;
}

namespace app {

// One named 3 x 3 grid of graph numbers.
class TZTFrmLayout {
public:
    TZTFrmLayout() = default;
    void Init();
    void Assign(const TZTFrmLayout& source);
    int Getgr_id(int i, int j) const { return gr_id_[Index(i, j)]; }
    void Setgr_id(int value, int i, int j) { gr_id_[Index(i, j)] = value; }
    // Reads from / writes to the key that is open in the store.
    void ReadFromReg(os::TRegistry& reg);
    void SaveToReg(os::TRegistry& reg) const;

    std::string RegKey;
    std::string Name;

private:
    static size_t Index(int i, int j);
    std::array<int, 9> gr_id_{};
};

// The climate-workbook column map with its defaults.
class TZTClimateFileConfig {
public:
    TZTClimateFileConfig();
    void ReadFromReg(os::TRegistry& reg);
    void SaveToReg(os::TRegistry& reg) const;
    TClimateFileParamsExcel Params;
};

// A folder's parameter files of one kind, sorted without regard to case.
struct TUserFileList {
    std::string Ext;
    std::vector<std::string> Files;
};

class TZTFrmOptions {
public:
    // A failure to create the user folder is reported through showError ("Unable to access local
    // roaming directory"); by default on standard error.
    explicit TZTFrmOptions(int modelNo, std::function<void(const std::string&)> showError = {});
    ~TZTFrmOptions();

    // The settings store to use; the default store when not set.
    void SetRegistryFile(const std::string& file) { registryFile_ = file; }
    // The settings store's file; "" when there is none to find (no home folder).
    std::string SettingsFile() const;

    // Never raises: a settings file that cannot be read (damaged, too large, or a failure while
    // reading it) leaves the values as they were, and a UserName longer than a workbook's Info
    // sheet takes is cut to what it takes.
    void ReadFromReg();
    // What the last ReadFromReg could not take as it was (empty when it read): the settings file
    // unread with the line at fault, or UserName cut. The defaults stand in for an unread file,
    // which is never written over, so the user must learn of it where the program starts.
    const std::string& SettingsProblem() const { return settingsProblem_; }
    void SaveToReg();
    void SaveClimateFileConfig();
    void Assign(const TZTFrmOptions& source);

    int GetGrLineWd(int i) const { return GrLineWd[Set(i)]; }
    void SetGrLineWd(int i, int v) { GrLineWd[Set(i)] = v; }
    int GetGrTitleFontSize(int i) const { return GrTitleFontSize[Set(i)]; }
    void SetGrTitleFontSize(int i, int v) { GrTitleFontSize[Set(i)] = v; }
    int GetGrLegendFontSize(int i) const { return GrLegendFontSize[Set(i)]; }
    void SetGrLegendFontSize(int i, int v) { GrLegendFontSize[Set(i)] = v; }
    int GetGrNumberFontSize(int i) const { return GrNumberFontSize[Set(i)]; }
    void SetGrNumberFontSize(int i, int v) { GrNumberFontSize[Set(i)] = v; }
    int GetGrKeyFontSize(int i) const { return GrKeyFontSize[Set(i)]; }
    void SetGrKeyFontSize(int i, int v) { GrKeyFontSize[Set(i)] = v; }
    float GetGrWidthSf(int i) const { return GrWidthSf[Set(i)]; }
    void SetGrWidthSf(int i, float v) { GrWidthSf[Set(i)] = v; }
    float GetGrHeightSf(int i) const { return GrHeightSf[Set(i)]; }
    void SetGrHeightSf(int i, float v) { GrHeightSf[Set(i)] = v; }
    uint32_t GetLC(int n) const;
    void SetLC(int n, uint32_t colour);

    int GetLayout_count() const { return static_cast<int>(Layout_array.size()); }
    int GetLayout_current() const { return Layout_current; }
    void SetLayout_current(int index);
    TZTFrmLayout& GetLayout(int index);
    TZTFrmLayout& GetCurrentLayout() { return GetLayout(Layout_current); }
    void SetCurrentLayout(const TZTFrmLayout& layout) { GetCurrentLayout().Assign(layout); }
    void AddLayout(const TZTFrmLayout& layout);
    void DeleteCurrentLayout();

    int GetAnimalSysNo() const;
    int GetAnimalTypeModel(int formType) const;
    int GetAnimalTypeFrm(int modelType) const;

    // User parameter files.
    void SetPlantKind(int kind);
    int GetPlantKind() const { return PlantKind; }
    const std::vector<std::string>& UserPlantFileNames() const { return CurrentPlantList().Files; }
    const std::vector<std::string>& UserWaterFileNames() const { return water_.Files; }
    const std::vector<std::string>& UserNutrientFileNames() const { return nutrient_.Files; }
    const std::vector<std::string>& UserPdkFileNames() const { return pdk_.Files; }
    const std::vector<std::string>& UserAnimalFileNames() const { return animal_.Files; }
    void SetUserPlantFileNames() { Rebuild(CurrentPlantList()); }
    void SetUserWaterFileNames() { Rebuild(water_); }
    void SetUserNutrientFileNames() { Rebuild(nutrient_); }
    void SetUserPdkFileNames() { Rebuild(pdk_); }
    void SetUserAnimalFileNames() { Rebuild(animal_); }
    std::string GetFullPlantFileName(const std::string& name) const {
        return FullName(CurrentPlantList(), name);
    }
    std::string GetFullWaterFileName(const std::string& name) const { return FullName(water_, name); }
    std::string GetFullNutrientFileName(const std::string& name) const { return FullName(nutrient_, name); }
    std::string GetFullPdkFileName(const std::string& name) const { return FullName(pdk_, name); }
    std::string GetFullAnimalFileName(const std::string& name) const { return FullName(animal_, name); }
    void RemoveUserPlantFile(int index) { RemoveFile(CurrentPlantList(), index); }
    void RemoveUserWaterFile(int index) { RemoveFile(water_, index); }
    void RemoveUserNutrientFile(int index) { RemoveFile(nutrient_, index); }
    void RemoveUserPdkFile(int index) { RemoveFile(pdk_, index); }
    void RemoveUserAnimalFile(int index) { RemoveFile(animal_, index); }
    int GetPlantFileID(const std::string& title) const { return FileID(CurrentPlantList(), title); }
    int GetWaterFileID(const std::string& title) const { return FileID(water_, title); }
    int GetNutrientFileID(const std::string& title) const { return FileID(nutrient_, title); }
    int GetPdkFileID(const std::string& title) const { return FileID(pdk_, title); }
    int GetAnimalFileID(const std::string& title) const { return FileID(animal_, title); }

    // Recent files.
    void Update_mru(const std::string& fileName);
    void UpdateMruNames();
    // The documents folder used for the display names; the user's own when not set.
    void SetDocumentsFolder(const std::string& folder) {
        documents_ = folder;
        documentsSet_ = true;
    }

    std::string MainProgName, ProgName, ProgNameFull;
    int ModelNo = 0;
    std::string RegKey;
    std::string UserName;
    std::string UntitledFileName = "Untitled";
    std::string DlgFilter, DlgExt;
    int MinBuildNo = 0;
    std::string UserFilePath;
    std::string DefaultFileName;
    int PlantKind = 1;
    std::string PlantExt;
    std::string CurrentDir, CurrentClimateDir;
    std::vector<std::string> mru_FileList, mru_FileNameList;
    int MainFormLeft = -1, MainFormTop = -1, MainFormWidth = -1, MainFormHeight = -1;
    std::array<int, 2> GrLineWd{2, 2}, GrTitleFontSize{10, 10}, GrLegendFontSize{9, 9},
        GrNumberFontSize{8, 8}, GrKeyFontSize{8, 8};
    std::array<float, 2> GrWidthSf{1.0f, 1.0f}, GrHeightSf{1.0f, 1.0f};
    bool GrCopyIncludeBorder = false;
    bool ShowBal = false;
    std::array<uint32_t, 10> LC{};
    TZTClimateFileConfig ClimateFileConfig;
    int Layout_current = 0;
    std::string Layout_RegKey = "\\LayoutSummary";
    bool MilkUnits_L = true, ExportCheckAll = true, ShowPdkCopyDlg = true, ShowFeedCopyDlg = true;
    bool EscPressed = false;
    std::vector<std::unique_ptr<TZTFrmLayout>> Layout_array;

    // The most layouts a store keeps; a larger stored count is capped.
    static constexpr int kMaxLayouts = 1000;
    // The longest UserName the Info sheet takes, in UTF-16 units: its cell holds "Username: " and
    // the name, at most 32,767 units, as a workbook's cells do.
    static constexpr std::size_t kMaxUserNameUnits = 32767 - 10;

private:
    static size_t Set(int i);
    const TUserFileList& CurrentPlantList() const { return PlantKind == 0 ? pasture_ : crop_; }
    TUserFileList& CurrentPlantList() { return PlantKind == 0 ? pasture_ : crop_; }
    void Rebuild(TUserFileList& list);
    std::string FullName(const TUserFileList& list, const std::string& name) const;
    void RemoveFile(TUserFileList& list, int index);
    static int FileID(const TUserFileList& list, const std::string& title);
    std::string LayoutKey(int n) const;
    void ReadSettings();
    std::unique_ptr<os::TRegistry> OpenRegistry() const;

    TUserFileList pasture_{".plx", {}}, crop_{".crx", {}}, water_{".hyx", {}}, nutrient_{".nux", {}},
        pdk_{".pdkx", {}}, animal_{".anx", {}};
    std::string registryFile_;
    std::string settingsProblem_;
    std::string documents_;
    bool documentsSet_ = false;
};

}  // namespace app
