/*
 * Holds the options of one of three program editions, reads them from a settings store and writes
 * them back. The constructor fills in the edition's defaults, the user folder and one starting
 * layout. ReadFromReg then runs ReadSettings, which replaces the defaults value by value, and puts
 * the earlier values back if that throws. Layouts and climate settings read and write whichever
 * key is open, so OpenKey must come before their own ReadFromReg or SaveToReg. Lists of user files
 * are rebuilt from the folder, and recent files fill ten slots with display names at matching
 * indexes.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <new>

#include "app/file_utils.h"
#include "platform/os/registry.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/utf.h"

namespace app {
namespace {

struct Edition {
    const char* progName;
    const char* progNameFull;
    const char* defaultFileName;
    const char* dlgExt;
    const char* regKey;
    const char* dlgFilter;
};

// The row number is the ModelNo. The constructor indexes the table with it and the GetAnimal
// methods test the same numbers, so rows cannot be reordered here alone.
const Edition kEditions[3] = {
    {"ZT", "Zelto", "default.ztsx", "ztsx", "\\Software\\WFN\\Zelto",
     "Zelto simulation|*.ztsx|Harvello simulation|*.hvsx|KRT simulation|*.krtx"},
    {"KRT", "KRT Pasture Model", "default.krtx", "krtx", "\\Software\\WFN\\krt5",
     "KRT simulation (*.krtx)|*.krtx"},
    {"HV", "Harvello", "default.hvsx", "hvsx", "\\Software\\WFN\\hv5", "Harvello simulation (*.hvsx)|*.hvsx"},
};

// Line colours as red, green, blue; stored with blue in the high byte.
const int kDefaultColours[10][3] = {{51, 128, 51}, {51, 102, 153}, {153, 51, 51},   {102, 51, 153},
                                    {0, 204, 255}, {255, 153, 51}, {102, 204, 102}, {215, 15, 15},
                                    {0, 0, 255},   {0, 0, 255}};

// Changes ASCII letters only. The bytes of other UTF-8 characters pass through, so comparisons
// built on this ignore case for a to z and for nothing else.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Each stored value is read on its own: a missing or mistyped value leaves the default.
template <class T, class F>
void Guard(T& target, F read) {
    // The assignment happens only after read() has returned, so a failed read cannot leave a
    // half-set target. Other exceptions, such as std::bad_alloc, pass through to ReadFromReg,
    // which restores the whole set.
    try {
        target = read();
    } catch (const rtl::Exception&) {
    }
}

void DefaultStderr(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

// A stored scale factor; one the graphs cannot use (not a number or beyond the single range) is
// refused like a mistyped value.
float ScaleFactor(double stored) {
    // Written as a negated comparison because every comparison with NaN is false, so NaN is
    // refused along with the infinities. The test must precede the cast: converting a double
    // beyond the float range is undefined behaviour.
    if (!(std::fabs(stored) <= std::numeric_limits<float>::max()))
        throw rtl::EConvertError("The stored scale factor is out of range");
    return static_cast<float>(stored);
}

}  // namespace

// ---- TZTFrmLayout -------------------------------------------------------------------------

size_t TZTFrmLayout::Index(int i, int j) {
    // Positions count from 1 and are laid out row by row: (1,1) is 0, (2,3) is 5 and (3,3) is 8.
    if (i < 1 || i > 3 || j < 1 || j > 3) throw rtl::EListError("Graph position out of range");
    return static_cast<size_t>((i - 1) * 3 + (j - 1));
}

void TZTFrmLayout::Init() {
    Name = "Cut trial";
    gr_id_.fill(0);
}

// Copies the contents into an existing layout, which lets DeleteCurrentLayout shift layouts down
// without replacing the objects.
void TZTFrmLayout::Assign(const TZTFrmLayout& source) {
    RegKey = source.RegKey;
    Name = source.Name;
    gr_id_ = source.gr_id_;
}

void TZTFrmLayout::ReadFromReg(os::TRegistry& reg) {
    Guard(Name, [&] { return reg.ReadString("Name"); });
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            const std::string name = "gr_" + std::to_string(i) + "_" + std::to_string(j);
            // A position with no stored value is skipped and keeps what it held, which is 0 after
            // Init.
            if (reg.ValueExists(name)) Guard(gr_id_[Index(i, j)], [&] { return reg.ReadInteger(name); });
        }
}

void TZTFrmLayout::SaveToReg(os::TRegistry& reg) const {
    reg.WriteString("Name", Name);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            reg.WriteInteger("gr_" + std::to_string(i) + "_" + std::to_string(j), gr_id_[Index(i, j)]);
}

// ---- TZTClimateFileConfig -----------------------------------------------------------------

TZTClimateFileConfig::TZTClimateFileConfig() {
    // These values stand until ReadFromReg finds stored ones. The eight columns are numbered from
    // 1, in the order given here.
    Params.ClimateWS = "Site";
    Params.col_dt = 1;
    Params.col_rain = 2;
    Params.col_Tmn = 3;
    Params.col_Tmx = 4;
    Params.col_RS = 5;
    Params.col_VP = 6;
    Params.col_WS = 7;
    Params.col_CO2 = 8;
    Params.vp_kPa = false;
    Params.AutoRead = false;
}

namespace {
struct ColumnValue {
    const char* name;
    int TClimateFileParamsExcel::*field;
};
// Pairs each stored name with the member it fills. Reading and saving both walk this table, so a
// column added here takes part in both under one name.
const ColumnValue kColumns[] = {
    {"Column: date", &TClimateFileParamsExcel::col_dt},
    {"Column: rain", &TClimateFileParamsExcel::col_rain},
    {"Column: solar", &TClimateFileParamsExcel::col_RS},
    {"Column: Tmn", &TClimateFileParamsExcel::col_Tmn},
    {"Column: Tmx", &TClimateFileParamsExcel::col_Tmx},
    {"Column: VP", &TClimateFileParamsExcel::col_VP},
    {"Column: windspeed", &TClimateFileParamsExcel::col_WS},
    {"Column: CO2", &TClimateFileParamsExcel::col_CO2},
};
}  // namespace

void TZTClimateFileConfig::ReadFromReg(os::TRegistry& reg) {
    std::string ws;
    // Read into a local first, so a failed read and a stored empty name both end as "Site". The
    // columns below differ: a failed read leaves them at their current number.
    Guard(ws, [&] { return reg.ReadString("Climate worksheet"); });
    Params.ClimateWS = ws.empty() ? "Site" : ws;
    for (const ColumnValue& c : kColumns) Guard(Params.*c.field, [&] { return reg.ReadInteger(c.name); });
    Guard(Params.vp_kPa, [&] { return reg.ReadBool("VP kPa"); });
    Guard(Params.AutoRead, [&] { return reg.ReadBool("Auto read"); });
}

void TZTClimateFileConfig::SaveToReg(os::TRegistry& reg) const {
    reg.WriteString("Climate worksheet", Params.ClimateWS);
    for (const ColumnValue& c : kColumns) reg.WriteInteger(c.name, Params.*c.field);
    reg.WriteBool("VP kPa", Params.vp_kPa);
    reg.WriteBool("Auto read", Params.AutoRead);
}

// ---- TZTFrmOptions ------------------------------------------------------------------------

TZTFrmOptions::TZTFrmOptions(int modelNo, std::function<void(const std::string&)> showError) {
    // An edition number from outside the family is taken as the main edition.
    ModelNo = modelNo >= 0 && modelNo <= 2 ? modelNo : 0;
    const Edition& e = kEditions[ModelNo];
    MainProgName = "Zelto";
    ProgName = e.progName;
    ProgNameFull = e.progNameFull;
    RegKey = e.regKey;
    DlgFilter = e.dlgFilter;
    DlgExt = e.dlgExt;
    DefaultFileName = e.defaultFileName;
    // Red goes in the low byte, green in the next and blue above them: {51, 102, 153} is 0x33,
    // 0x66, 0x99 and is stored as 0x996633.
    for (int n = 0; n < 10; ++n)
        LC[static_cast<size_t>(n)] = static_cast<uint32_t>(kDefaultColours[n][0]) |
                                     static_cast<uint32_t>(kDefaultColours[n][1]) << 8 |
                                     static_cast<uint32_t>(kDefaultColours[n][2]) << 16;

    const std::string appData = GetAppDataDir(false);
    if (!appData.empty()) {
        // The trailing separator is required, since FindFiles and FullName append file names
        // directly. With no application-data folder UserFilePath is not set here and no message is
        // given.
        UserFilePath = appData + "/WFN/Zelto/";
        if (!ForceDir(UserFilePath))
            (showError ? showError : DefaultStderr)("Unable to access local roaming directory");
    }

    // SetPlantKind comes before each plant call because it sets the PlantKind and PlantExt in
    // force. The order also leaves kind 1, with ".crx", selected when construction ends.
    SetPlantKind(0);
    SetUserPlantFileNames();
    SetPlantKind(1);
    SetUserPlantFileNames();
    SetUserWaterFileNames();
    SetUserNutrientFileNames();
    SetUserAnimalFileNames();
    SetUserPdkFileNames();

    // There is a layout from the start, so index 0 is valid even before any settings are read.
    Layout_array.push_back(std::make_unique<TZTFrmLayout>());
    Layout_array.back()->Init();
}

TZTFrmOptions::~TZTFrmOptions() = default;

size_t TZTFrmOptions::Set(int i) {
    // Sets are numbered 1 and 2, as in the stored value names, and are turned into array indexes 0
    // and 1.
    if (i < 1 || i > 2) throw rtl::EListError("Graph settings set " + std::to_string(i) + " out of range");
    return static_cast<size_t>(i - 1);
}

uint32_t TZTFrmOptions::GetLC(int n) const {
    // Colours are numbered 1 to 10 for callers and kept at 0 to 9; a number outside that range
    // raises instead of reading past the array.
    if (n < 1 || n > 10) throw rtl::EListError("Line colour " + std::to_string(n) + " out of range");
    return LC[static_cast<size_t>(n - 1)];
}

void TZTFrmOptions::SetLC(int n, uint32_t colour) {
    if (n < 1 || n > 10) throw rtl::EListError("Line colour " + std::to_string(n) + " out of range");
    LC[static_cast<size_t>(n - 1)] = colour;
}

std::unique_ptr<os::TRegistry> TZTFrmOptions::OpenRegistry() const {
    return std::make_unique<os::TRegistry>(registryFile_);
}

// Returns an empty name instead of throwing when the default location cannot be found. ReadFromReg
// builds its message from the result and leaves the name out when it is empty.
std::string TZTFrmOptions::SettingsFile() const {
    if (!registryFile_.empty()) return registryFile_;
    try {
        return os::DefaultSettingsFile().string();
    } catch (const std::exception&) {
        return {};
    }
}

// Layout keys count from 0, matching the indexes of Layout_array, so the first one ends in
// "\Layout0".
std::string TZTFrmOptions::LayoutKey(int n) const {
    return RegKey + Layout_RegKey + "\\Layout" + std::to_string(n);
}

namespace {

// The values a read of the settings sets, kept while it reads: one that fails part-way (short of
// memory, say) leaves them as they were.
struct TReadValues {
    std::string UserName, CurrentDir, CurrentClimateDir;
    int MainFormLeft = 0, MainFormTop = 0, MainFormWidth = 0, MainFormHeight = 0;
    bool MilkUnits_L = false, ExportCheckAll = false, ShowPdkCopyDlg = false, ShowFeedCopyDlg = false;
    std::array<int, 2> GrLineWd{}, GrTitleFontSize{}, GrLegendFontSize{}, GrNumberFontSize{}, GrKeyFontSize{};
    std::array<float, 2> GrWidthSf{}, GrHeightSf{};
    bool GrCopyIncludeBorder = false, ShowBal = false;
    int Layout_current = 0;
    std::vector<std::unique_ptr<TZTFrmLayout>> Layout_array;
    TZTClimateFileConfig ClimateFileConfig;
    std::vector<std::string> mru_FileList, mru_FileNameList;
};

// Copies the values; the layouts, which every read makes anew, are moved.
template <class To, class From>
void KeepReadValues(To& to, From& from) {
    // Runs in both directions, into the snapshot and back, which is why TReadValues uses the same
    // member names as the options class. A setting newly read in ReadSettings has to be added to
    // both the struct and this list, or a failed read would leave it changed.
    to.UserName = from.UserName;
    to.CurrentDir = from.CurrentDir;
    to.CurrentClimateDir = from.CurrentClimateDir;
    to.MainFormLeft = from.MainFormLeft;
    to.MainFormTop = from.MainFormTop;
    to.MainFormWidth = from.MainFormWidth;
    to.MainFormHeight = from.MainFormHeight;
    to.MilkUnits_L = from.MilkUnits_L;
    to.ExportCheckAll = from.ExportCheckAll;
    to.ShowPdkCopyDlg = from.ShowPdkCopyDlg;
    to.ShowFeedCopyDlg = from.ShowFeedCopyDlg;
    to.GrLineWd = from.GrLineWd;
    to.GrTitleFontSize = from.GrTitleFontSize;
    to.GrLegendFontSize = from.GrLegendFontSize;
    to.GrNumberFontSize = from.GrNumberFontSize;
    to.GrKeyFontSize = from.GrKeyFontSize;
    to.GrWidthSf = from.GrWidthSf;
    to.GrHeightSf = from.GrHeightSf;
    to.GrCopyIncludeBorder = from.GrCopyIncludeBorder;
    to.ShowBal = from.ShowBal;
    to.Layout_current = from.Layout_current;
    to.Layout_array = std::move(from.Layout_array);
    to.ClimateFileConfig.Params = from.ClimateFileConfig.Params;
    to.mru_FileList = from.mru_FileList;
    to.mru_FileNameList = from.mru_FileNameList;
}

}  // namespace

void TZTFrmOptions::ReadFromReg() {
    settingsProblem_.clear();
    std::string file;
    TReadValues kept;
    // The layouts are moved, so Layout_array is empty from here until ReadSettings refills it or
    // the catch block moves the old ones back.
    KeepReadValues(kept, *this);
    try {
        // Finding the file may fail too (no home folder and no temporary folder).
        file = SettingsFile();
        ReadSettings();
    } catch (const std::exception& e) {
        // ReadSettings may have replaced any number of values before it threw; this puts back the
        // full earlier set, so old and new values never mix.
        KeepReadValues(*this, kept);
        const std::string why = os::IsOutOfMemory(e) ? os::OutOfMemoryText() : e.what();
        settingsProblem_ = "Settings file " + (file.empty() ? "" : file + " ") + "not read (" + why +
                           "): the defaults are used and the file is left as it is";
    }
    // The Info sheet of every workbook carries the name in one cell: a name too long for it would
    // fail each file's export after its whole run. A cell counts UTF-16 units, so a character
    // beyond the Basic Multilingual Plane (an emoji) takes two.
    const std::u16string units = rtl::Utf8ToUtf16(rtl::XmlSafeUtf8(UserName));
    // This runs after a failed read too, because the restored name may also be too long. Since
    // there are more units than the limit, the units[cut - 1] looked at below exists.
    if (units.size() > kMaxUserNameUnits) {
        std::size_t cut = kMaxUserNameUnits;
        // Never half a surrogate pair: the character goes whole.
        if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
        // Counts each unit except the second half of a surrogate pair. A letter followed by an
        // emoji is three units but two characters.
        const auto characters = [](std::u16string_view text) {
            return std::count_if(text.begin(), text.end(),
                                 [](char16_t u) { return u < 0xDC00 || u > 0xDFFF; });
        };
        const std::string note =
            "Settings file " + file + ": UserName is " + std::to_string(characters(units)) + " characters, " +
            std::to_string(units.size()) +
            " units of UTF-16 as a workbook's cell counts them, more than its Info sheet takes (" +
            std::to_string(kMaxUserNameUnits) + "); its first " +
            std::to_string(characters(std::u16string_view(units).substr(0, cut))) + " characters are used";
        // The shortened name replaces UserName in memory only. The note was built before this,
        // from the full text.
        UserName = rtl::Utf16ToUtf8(std::u16string_view(units).substr(0, cut));
        // Joined to an earlier problem instead of replacing it, so both reach the user.
        settingsProblem_ = settingsProblem_.empty() ? note : settingsProblem_ + "; " + note;
    }
}

void TZTFrmOptions::ReadSettings() {
    auto reg = OpenRegistry();
    if (reg->Damaged()) {
        // Reading carries on after this note; ReadFromReg has cleared settingsProblem_ beforehand,
        // so the text belongs to this read alone.
        settingsProblem_ = "Settings file " + SettingsFile() + " not read (" + reg->Problem() +
                           "): the defaults are used and the file is left as it is";
    }
    reg->OpenKey(RegKey, true);
    Guard(UserName, [&] { return reg->ReadString("UserName"); });
    Guard(CurrentDir, [&] { return reg->ReadString("CurrentDir"); });
    // Cleared first so that a failed read leaves no climate folder, whereas CurrentDir keeps its
    // previous value in that case.
    CurrentClimateDir.clear();
    Guard(CurrentClimateDir, [&] { return reg->ReadString("CurrentClimateDir"); });
    Guard(MainFormLeft, [&] { return reg->ReadInteger("MainFormLeft"); });
    Guard(MainFormTop, [&] { return reg->ReadInteger("MainFormTop"); });
    Guard(MainFormWidth, [&] { return reg->ReadInteger("MainFormWidth"); });
    Guard(MainFormHeight, [&] { return reg->ReadInteger("MainFormHeight"); });
    Guard(MilkUnits_L, [&] { return reg->ReadBool("MilkUnits_L"); });
    Guard(ExportCheckAll, [&] { return reg->ReadBool("ExportCheckAll"); });
    Guard(ShowPdkCopyDlg, [&] { return reg->ReadBool("ShowPdkCopyDlg"); });
    Guard(ShowFeedCopyDlg, [&] { return reg->ReadBool("ShowFeedCopyDlg"); });
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        const size_t k = Set(i);
        Guard(GrTitleFontSize[k], [&] { return reg->ReadInteger("GrTitleFontSize" + n); });
        Guard(GrLegendFontSize[k], [&] { return reg->ReadInteger("GrLegendFontSize" + n); });
        Guard(GrNumberFontSize[k], [&] { return reg->ReadInteger("GrNumberFontSize" + n); });
        Guard(GrKeyFontSize[k], [&] { return reg->ReadInteger("GrKeyFontSize" + n); });
        Guard(GrWidthSf[k], [&] { return ScaleFactor(reg->ReadFloat("GrWidthSf" + n)); });
        Guard(GrHeightSf[k], [&] { return ScaleFactor(reg->ReadFloat("GrHeightSf" + n)); });
        Guard(GrLineWd[k], [&] { return reg->ReadInteger("GrLineWd" + n); });
        Guard(GrCopyIncludeBorder, [&] { return reg->ReadBool("GrCopyIncludeBorder"); });
        // Reset before the read, so a value that cannot be read means false and not whatever was
        // set earlier.
        ShowBal = false;
        Guard(ShowBal, [&] { return reg->ReadBool("ShowBal"); });
    }

    // Layouts. A damaged store may hold any count or index: both are brought into range.
    int count = 1;
    const std::string summaryKey = RegKey + Layout_RegKey;
    // Opened without creating it: a store that has no layouts yet takes the else branch below and
    // gets one fresh layout.
    bool summaryExists = reg->OpenKey(summaryKey, false);
    if (summaryExists) {
        Guard(count, [&] { return reg->ReadInteger("Layout_count"); });
        Guard(Layout_current, [&] { return reg->ReadInteger("Layout_current"); });
        // The limits matter because the count drives the loop that allocates layouts: -4 becomes
        // 0, and anything above kMaxLayouts becomes kMaxLayouts.
        count = std::clamp(count, 0, kMaxLayouts);
        // A count of 0 is taken as no layouts for this run; the layouts saved under the key stay
        // on disk, since reading the settings never changes them.
        if (count == 0) summaryExists = false;
    }
    Layout_array.clear();
    if (summaryExists) {
        for (int n = 0; n < count; ++n) {
            Layout_array.push_back(std::make_unique<TZTFrmLayout>());
            Layout_array.back()->Init();
            // Init has already run, so a layout whose key is missing still counts and keeps its
            // default name and zero graph numbers. Later indexes are therefore not shifted.
            if (reg->OpenKey(LayoutKey(n), false)) Layout_array.back()->ReadFromReg(*reg);
        }
        // With three layouts, a stored index of 7 becomes 2. The count is at least 1 here, as
        // std::clamp needs its upper bound not to lie below its lower one.
        Layout_current = std::clamp(Layout_current, 0, count - 1);
    } else {
        Layout_current = 0;
        Layout_array.push_back(std::make_unique<TZTFrmLayout>());
        Layout_array.back()->Init();
    }

    // When the key is absent the current climate settings stay as they are.
    if (reg->OpenKey(RegKey + "\\Climate file", false)) ClimateFileConfig.ReadFromReg(*reg);

    mru_FileList.clear();
    if (reg->OpenKey(RegKey + "\\MRU Items", false)) {
        for (int n = 0; n < 10; ++n) {
            std::string f;
            // A slot that cannot be read becomes an empty string and still takes its place, so the
            // list has ten entries on either branch.
            Guard(f, [&] { return reg->ReadString("F" + std::to_string(n)); });
            mru_FileList.push_back(f);
        }
    } else {
        mru_FileList.assign(10, "");
    }
    // Must follow the filling of mru_FileList: it blanks entries whose files are gone and builds
    // the display names from the rest.
    UpdateMruNames();
}

// Writes the general settings, the layouts and the recent files. The climate settings are not part
// of it; SaveClimateFileConfig stores those separately.
void TZTFrmOptions::SaveToReg() {
    auto reg = OpenRegistry();
    // Up to a thousand layouts of ten values each: the file is written once, at the end, and a save
    // that raises part-way leaves it as it was.
    reg->BeginUpdate();
    reg->OpenKey(RegKey, true);
    reg->WriteString("UserName", UserName);
    reg->WriteString("CurrentDir", CurrentDir);
    reg->WriteString("CurrentClimateDir", CurrentClimateDir);
    reg->WriteInteger("MainFormLeft", MainFormLeft);
    reg->WriteInteger("MainFormTop", MainFormTop);
    reg->WriteInteger("MainFormWidth", MainFormWidth);
    reg->WriteInteger("MainFormHeight", MainFormHeight);
    reg->WriteBool("MilkUnits_L", MilkUnits_L);
    reg->WriteBool("ExportCheckAll", ExportCheckAll);
    reg->WriteBool("ShowPdkCopyDlg", ShowPdkCopyDlg);
    reg->WriteBool("ShowFeedCopyDlg", ShowFeedCopyDlg);
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        const size_t k = Set(i);
        reg->WriteInteger("GrTitleFontSize" + n, GrTitleFontSize[k]);
        reg->WriteInteger("GrLegendFontSize" + n, GrLegendFontSize[k]);
        reg->WriteInteger("GrNumberFontSize" + n, GrNumberFontSize[k]);
        reg->WriteInteger("GrKeyFontSize" + n, GrKeyFontSize[k]);
        reg->WriteFloat("GrWidthSf" + n, GrWidthSf[k]);
        reg->WriteFloat("GrHeightSf" + n, GrHeightSf[k]);
        reg->WriteInteger("GrLineWd" + n, GrLineWd[k]);
        reg->WriteBool("GrCopyIncludeBorder", GrCopyIncludeBorder);
    }

    const std::string summaryKey = RegKey + Layout_RegKey;
    // The key is dropped and made again, so the count, the current index and the layouts below are
    // written to it afresh.
    reg->DeleteKey(summaryKey);
    reg->OpenKey(summaryKey, true);
    reg->WriteInteger("Layout_count", GetLayout_count());
    reg->WriteInteger("Layout_current", Layout_current);
    for (int n = 0; n < GetLayout_count(); ++n) {
        // Each layout writes into the key opened just before it, so this call has to stay inside
        // the loop.
        reg->OpenKey(LayoutKey(n), true);
        Layout_array[static_cast<size_t>(n)]->SaveToReg(*reg);
    }

    // Ten slots are written even when the list is shorter, with empty text for the rest, so an old
    // name cannot survive in an unused slot.
    if (reg->OpenKey(RegKey + "\\MRU Items", true))
        for (int n = 0; n < 10; ++n)
            reg->WriteString('F' + std::to_string(n), n < static_cast<int>(mru_FileList.size())
                                                          ? mru_FileList[static_cast<size_t>(n)]
                                                          : "");
    reg->EndUpdate();
}

// Writes only the climate key, so the other settings changed since the last save are not stored by
// this call.
void TZTFrmOptions::SaveClimateFileConfig() {
    auto reg = OpenRegistry();
    reg->BeginUpdate();
    reg->OpenKey(RegKey + "\\Climate file", true);
    ClimateFileConfig.SaveToReg(*reg);
    reg->EndUpdate();
}

// The layouts and Layout_current are left alone together, so the index still fits this object's
// own list after the copy.
void TZTFrmOptions::Assign(const TZTFrmOptions& s) {
    MainProgName = s.MainProgName;
    ProgName = s.ProgName;
    ProgNameFull = s.ProgNameFull;
    ModelNo = s.ModelNo;
    RegKey = s.RegKey;
    UserName = s.UserName;
    UntitledFileName = s.UntitledFileName;
    DlgFilter = s.DlgFilter;
    DlgExt = s.DlgExt;
    MinBuildNo = s.MinBuildNo;
    UserFilePath = s.UserFilePath;
    DefaultFileName = s.DefaultFileName;
    CurrentDir = s.CurrentDir;
    CurrentClimateDir = s.CurrentClimateDir;
    MainFormLeft = s.MainFormLeft;
    MainFormTop = s.MainFormTop;
    MainFormWidth = s.MainFormWidth;
    MainFormHeight = s.MainFormHeight;
    GrLineWd = s.GrLineWd;
    GrTitleFontSize = s.GrTitleFontSize;
    GrLegendFontSize = s.GrLegendFontSize;
    GrNumberFontSize = s.GrNumberFontSize;
    GrKeyFontSize = s.GrKeyFontSize;
    GrWidthSf = s.GrWidthSf;
    GrHeightSf = s.GrHeightSf;
    GrCopyIncludeBorder = s.GrCopyIncludeBorder;
    ShowBal = s.ShowBal;
    LC = s.LC;
    MilkUnits_L = s.MilkUnits_L;
    ExportCheckAll = s.ExportCheckAll;
    ShowPdkCopyDlg = s.ShowPdkCopyDlg;
    ShowFeedCopyDlg = s.ShowFeedCopyDlg;
    EscPressed = s.EscPressed;
    mru_FileList = s.mru_FileList;
    mru_FileNameList = s.mru_FileNameList;
}

void TZTFrmOptions::SetLayout_current(int index) {
    // The inner max keeps the upper bound at 0 or more for an empty list, since std::clamp
    // requires ordered bounds.
    Layout_current = std::clamp(index, 0, std::max(GetLayout_count() - 1, 0));
}

// The reference is to a separately allocated layout, so it outlives the growth of the list in
// AddLayout. Reading the settings destroys the layouts and ends it.
TZTFrmLayout& TZTFrmOptions::GetLayout(int index) {
    if (index < 0 || index >= GetLayout_count())
        throw rtl::EListError("Layout index out of bounds (" + std::to_string(index) + ")");
    return *Layout_array[static_cast<size_t>(index)];
}

// Stores a copy and makes it current. The argument may be one of this object's own layouts:
// growing the list moves the pointers, not the layouts themselves.
void TZTFrmOptions::AddLayout(const TZTFrmLayout& layout) {
    Layout_array.push_back(std::make_unique<TZTFrmLayout>());
    Layout_array.back()->Assign(layout);
    Layout_current = GetLayout_count() - 1;
}

void TZTFrmOptions::DeleteCurrentLayout() {
    // The last remaining layout is not deleted, which keeps a current layout available.
    if (GetLayout_count() <= 1 || Layout_current >= GetLayout_count()) return;
    // Copies each later layout one place down and then drops the duplicate at the end. With A, B,
    // C and B current, the list becomes A, C and A is current.
    for (int k = Layout_current; k < GetLayout_count() - 1; ++k)
        Layout_array[static_cast<size_t>(k)]->Assign(*Layout_array[static_cast<size_t>(k + 1)]);
    Layout_array.pop_back();
    Layout_current = std::max(Layout_current - 1, 0);
    // Saves at once, and with it the other values SaveToReg writes, not just the layouts.
    SaveToReg();
}

// The numbers run against the edition: ModelNo 0 gives 3, 1 gives 2 and 2 gives 1.
int TZTFrmOptions::GetAnimalSysNo() const {
    return ModelNo == 0 ? 3 : ModelNo == 1 ? 2 : 1;
}
// In edition 2 the form's numbers start two lower than the model's, so form type 0 is model type
// 2. GetAnimalTypeFrm undoes this, and the two offsets must stay equal.
int TZTFrmOptions::GetAnimalTypeModel(int formType) const {
    return ModelNo == 2 ? formType + 2 : formType;
}
int TZTFrmOptions::GetAnimalTypeFrm(int modelType) const {
    return ModelNo == 2 ? modelType - 2 : modelType;
}

// Kind 0 selects ".plx" and any other kind ".crx". Lists already built are not rebuilt here.
void TZTFrmOptions::SetPlantKind(int kind) {
    PlantKind = kind;
    PlantExt = kind == 0 ? ".plx" : ".crx";
}

void TZTFrmOptions::Rebuild(TUserFileList& list) {
    std::error_code ec;
    // Without a usable folder the list keeps its old entries; they are cleared only once the
    // folder is known to be there.
    if (UserFilePath.empty() || !std::filesystem::is_directory(UserFilePath, ec)) return;
    list.Files.clear();
    FindFiles(UserFilePath, "*" + list.Ext, list.Files);
    // FindFiles returns names in byte order. The stable sort keeps that order among names
    // differing only in case, so "Rye.plx" stays ahead of "rye.plx" each time.
    std::stable_sort(list.Files.begin(), list.Files.end(),
                     [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
}

std::string TZTFrmOptions::FullName(const TUserFileList& list, const std::string& name) const {
    // One leading '*' is a mark and not part of the file name, so "*Rye" and "Rye" lead to the
    // same file.
    const std::string bare = !name.empty() && name[0] == '*' ? name.substr(1) : name;
    return UserFilePath + bare + list.Ext;
}

void TZTFrmOptions::RemoveFile(TUserFileList& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.Files.size())) return;
    std::error_code ec;
    std::filesystem::remove(list.Files[static_cast<size_t>(index)], ec);
    // The result of the removal is not examined: the list is read from the folder again, so a file
    // that could not be deleted simply stays in it. Indexes held from before may now point at
    // other files.
    Rebuild(list);
}

int TZTFrmOptions::FileID(const TUserFileList& list, const std::string& title) {
    int found = -1;
    const std::string wanted = Upper(title);
    // The loop does not stop at a match, so among titles equal apart from case the last one wins;
    // -1 means none.
    for (size_t i = 0; i < list.Files.size(); ++i)
        if (Upper(FileTitle(list.Files[i])) == wanted) found = static_cast<int>(i);
    return found;
}

void TZTFrmOptions::Update_mru(const std::string& fileName) {
    // Brought up to ten slots first, because the code below indexes up to 9 whatever the lists
    // held.
    if (mru_FileList.size() < 10) mru_FileList.resize(10);
    if (mru_FileNameList.size() < 10) mru_FileNameList.resize(10);
    // A name not yet listed is treated as if it were in the last slot, so shifting drops the
    // oldest entry.
    int p = 9;
    for (int i = 0; i < 10; ++i)
        if (mru_FileList[static_cast<size_t>(i)] == fileName) {
            p = i;
            break;
        }
    // Runs downwards so that each entry is copied before it is overwritten. Opening c in a, b, c
    // gives p = 2 and the order c, a, b; entries beyond p do not move.
    for (int q = p; q >= 1; --q) {
        mru_FileList[static_cast<size_t>(q)] = mru_FileList[static_cast<size_t>(q - 1)];
        mru_FileNameList[static_cast<size_t>(q)] = ExtractFileName(mru_FileList[static_cast<size_t>(q - 1)]);
    }
    mru_FileList[0] = fileName;
    UpdateMruNames();
}

void TZTFrmOptions::UpdateMruNames() {
    mru_FileNameList.clear();
    const std::string docs = documentsSet_ ? documents_ : GetMyDocumentsDir();
    std::error_code ec;
    // A missing file's slot is blanked in place and not closed up, so later entries keep their
    // index. A path whose state cannot be determined is blanked as well.
    for (std::string& f : mru_FileList)
        if (!f.empty() && !std::filesystem::exists(f, ec)) f.clear();
    // Produces ten names whatever the length of mru_FileList, so index i here belongs to index i
    // there and missing slots are empty.
    for (size_t i = 0; i < 10; ++i) {
        if (i >= mru_FileList.size()) {
            mru_FileNameList.emplace_back();
            continue;
        }
        const std::string& f = mru_FileList[i];
        // Without a documents folder nothing is shortened (an empty prefix would match every path).
        const bool below = !docs.empty() && ExtractFilePath(f).compare(0, docs.size(), docs) == 0;
        // With documents at "/home/ann/Documents", "/home/ann/Documents/a.ztsx" is shown as "My
        // Documents/a.ztsx". The full path stays in mru_FileList; only the display name is
        // shortened.
        mru_FileNameList.push_back(below ? "My Documents" + f.substr(docs.size()) : f);
    }
}

}  // namespace app
