// The grid's own persistence of its layout and looks: the column-state string, column sizes and
// positions in an INI file or the settings store, the visual-properties file and the print
// settings section of an INI file.
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "grid/core/string_grid.h"
#include "platform/os/codepages.h"
#include "platform/os/ini_file.h"
#include "platform/os/registry.h"
#include "platform/rtl/conversions.h"
#include "platform/ui/color_names.h"

namespace grid {
namespace {

// Saves and restores what a user can change about the grid's layout and looks, in four independent
// forms: a compact column-state string, numbered column values in an INI file or the settings
// store, a key=value text file of visual properties, and a section of print settings. TColumnStore
// hides which of the two stores is used, and TPropWriter and TPropReader share the line format of
// the visual file. Column orders are checked to be complete permutations before the grid is
// changed. Loading then follows a fixed order, because reordering, hiding and setting widths
// affect each other.
std::u16string U16(const QString& s) {
    return s.toStdU16String();
}

// The store of the column sizes and positions: an INI file or a key of the settings store.
class TColumnStore {
public:
    // Exactly one of FIni and FReg is made here, and the other methods choose the store by testing
    // FIni.
    TColumnStore(const TColumnSize& cs) : FSection(U16(cs.Section)) {
        if (cs.Location == clIniFile) {
            // For an INI file, Key is the file name and Section the section in it.
            FIni = std::make_unique<os::TMemIniFile>(cs.Key.toStdString());
        } else {
            FReg = std::make_unique<os::TRegistry>();
            // In the settings store, Key and Section together form the path: "Software\App" and
            // "Grid" open "\Software\App\Grid\". The last argument allows the key to be made.
            FReg->OpenKey('\\' + cs.Key.toStdString() + '\\' + cs.Section.toStdString(), true);
            // The store rewrites its whole file for each value written outside an update: the
            // values of a grid of thousands of columns are written together by Update. The key
            // is made before, on its own: a load, which only makes the key, must not fail when the
            // file cannot be written.
            FReg->BeginUpdate();
        }
    }
    bool Exists(const QString& name) const {
        return FIni ? FIni->ValueExists(FSection, U16(name)) : FReg->ValueExists(name.toStdString());
    }
    // A missing value gives the fallback. In the settings store a value of another type does so
    // too, since ReadInteger is reached only for an integer.
    int Read(const QString& name, int fallback) const {
        if (FIni) return FIni->ReadInteger(FSection, U16(name), fallback);
        const std::string n = name.toStdString();
        return FReg->ValueExists(n) && FReg->GetDataType(n) == os::TRegDataType::rdInteger
                   ? FReg->ReadInteger(n)
                   : fallback;
    }
    void Write(const QString& name, int value) {
        if (FIni)
            FIni->WriteInteger(FSection, U16(name), value);
        else
            FReg->WriteInteger(name.toStdString(), value);
    }
    // Writes what was changed, once; a store left without Update keeps its file as it was.
    void Update() {
        if (FIni)
            FIni->UpdateFile();
        else
            FReg->EndUpdate();
    }

private:
    // Used with the INI file only; in the settings store the section is already part of the opened
    // key.
    std::u16string FSection;
    std::unique_ptr<os::TMemIniFile> FIni;
    std::unique_ptr<os::TRegistry> FReg;
};

// Integers of one comma-separated field; false when an entry is not an integer.
bool ParseIntList(const QString& field, std::vector<int>& out) {
    out.clear();
    if (field.isEmpty()) return true;
    // Empty parts are kept by split, so "80,,90" gives three entries and the middle one has to
    // pass the number test as well.
    for (const QString& part : field.split(u',')) {
        int v = 0;
        if (!rtl::TryStrToInt(part.toStdString(), v)) return false;
        out.push_back(v);
    }
    return true;
}

// The order entries with -1 dropped, when they are a permutation of 0 .. n - 1.
bool TakePermutation(const std::vector<int>& entries, int n, std::vector<int>& order) {
    order.clear();
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    for (int v : entries) {
        if (v == -1) continue;
        if (v < 0 || v >= n || seen[static_cast<std::size_t>(v)]) return false;
        seen[static_cast<std::size_t>(v)] = true;
        order.push_back(v);
    }
    // Range and duplicates are excluded above, so having n entries proves that each column occurs
    // once.
    return static_cast<int>(order.size()) == n;
}

// The positions in order of the column each holds: for p = 0, 1, ..., where p stands.
std::vector<int> Inverse(const std::vector<int>& order) {
    // The order 2, 0, 1 gives 1, 2, 0: column 0 stands at position 1, column 1 at 2 and column 2
    // at 0. The argument must have passed TakePermutation, because its entries are used as indexes
    // unchecked.
    std::vector<int> inv(order.size());
    for (std::size_t q = 0; q < order.size(); ++q)
        inv[static_cast<std::size_t>(order[q])] = static_cast<int>(q);
    return inv;
}

void FillList(TIntList& list, const std::vector<int>& values) {
    list.Clear();
    for (int v : values) list.Add(v);
}

// ---- the visual-properties file ---------------------------------------------------------------

const char* const kControlStyleNames[] = {"csClassic", "csFlat",  "csWinXP", "csQuorvel",
                                          "csVUD",     "csGlyph", "csTheme"};
// The place of a name in these tables is the value of its enumerator: saving indexes the table by
// the value and loading casts the index back. A table must keep the order of its enumeration.
const char* const kDisplayNames[] = {"bdTile", "bdFixed", "bdGradientHorz", "bdGradientVert"};
const char* const kCellsNames[] = {"bcNormal", "bcFixed", "bcAll"};
// Index i stands for bit i of the font style set, in writing as in reading.
const char* const kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// Answers -1 for an unknown or missing name. The callers then keep the setting they have.
template <std::size_t N>
int IndexOfName(const char* const (&names)[N], const QString& value) {
    for (std::size_t i = 0; i < N; ++i)
        if (value.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Collects lines in memory; SaveVisualProps joins, encodes and writes them in one go.
class TPropWriter {
public:
    QStringList Lines;
    void Colour(const char* key, ui::TColor c) { Add(key, ui::ColorToString(c)); }
    void Bool(const char* key, bool b) { Add(key, b ? "true" : "false"); }
    void Int(const char* key, int v) { Add(key, QString::number(v)); }
    void Text(const char* key, const QString& v) { Add(key, v); }
    void Font(const QString& prefix, const ui::TFont& f) {
        Add(prefix + ".Color", ui::ColorToString(f.Color()));
        QStringList styles;
        // Style 3 has bits 0 and 1 set and becomes "fsBold,fsItalic"; no style gives an empty
        // value.
        for (int i = 0; i < 4; ++i)
            if (f.Style() & (1 << i)) styles << QLatin1String(kFontStyleNames[i]);
        Add(prefix + ".Style", styles.join(u','));
        Add(prefix + ".Size", QString::number(f.Size()));
        Add(prefix + ".Name", f.Name());
    }

private:
    // Values are not escaped. An equals sign in a value is harmless, since the reader splits at
    // the first one, but a line break would cut the value off.
    void Add(const QString& key, const QString& value) { Lines << key + u'=' + value; }
};

// Looks each key up by going through the lines again, so the order of the lines does not matter.
class TPropReader {
public:
    explicit TPropReader(const QStringList& lines) : FLines(lines) {}
    // The value of the first line whose name matches without regard to case; "" when missing.
    QString Text(const QString& key) const {
        for (const QString& line : FLines) {
            // Splits at the first equals sign: "a=b=c" has the name a and the value b=c. Lines
            // without one are passed over.
            const int eq = line.indexOf(u'=');
            if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
        }
        return {};
    }
    ui::TColor Colour(const QString& key) const {
        const QString v = Text(key);
        // A missing or empty entry counts as clNone, not as the colour the grid has at the moment.
        return v.isEmpty() ? ui::clNone : ui::StringToColor(v);
    }
    // The text true in any letter case is true; anything else, a missing key included, is false.
    bool Bool(const QString& key) const { return Text(key).toUpper() == "TRUE"; }
    // Unlike Colour and Bool this has no default of its own: for a missing key, StrToInt is given
    // the empty text.
    int Int(const QString& key) const { return rtl::StrToInt(Text(key).toStdString()); }
    void Font(const QString& prefix, ui::TFont& f) const {
        f.SetColor(Colour(prefix + ".Color"));
        const QString styles = Text(prefix + ".Style");
        ui::TFontStyles s = 0;
        // Looks for each style name inside the whole value, here with regard to case. The set
        // starts empty, so styles absent from the file are taken away from the font.
        for (int i = 0; i < 4; ++i)
            if (styles.contains(QLatin1String(kFontStyleNames[i]))) s |= static_cast<ui::TFontStyles>(1 << i);
        f.SetStyle(s);
        f.SetSize(Int(prefix + ".Size"));
        f.SetName(Text(prefix + ".Name"));
    }

private:
    QStringList FLines;
};

}  // namespace

// ---- the column-state string ----------------------------------------------------------------------

QString ZOzeVuzuroVize::ColumnStatesToString() {
    // Counts the hidden columns too, so that the string describes the whole grid and not only what
    // is shown.
    const int n = AllColCount();
    QStringList widths, order, flags;
    // Columns from ColCount on get the default width, which keeps the field at n entries as
    // StringToColumnStates demands.
    for (int i = 0; i < n; ++i) widths << QString::number(i < ColCount() ? ColWidths(i) : DefaultColWidth());
    // An empty FColumnOrder is written as the natural order 0 to n - 1.
    if (FColumnOrder->Count() > 0)
        for (int i = 0; i < FColumnOrder->Count(); ++i) order << QString::number(FColumnOrder->Items(i));
    else
        for (int i = 0; i < n; ++i) order << QString::number(i);
    for (int c = 0; c < n; ++c) flags << (IsHiddenColumn(c) ? "0" : "1");
    // Three shown columns of width 64 in natural order give "3#64,64,64#0,1,2#1,1,1".
    return QString::number(n) + u'#' + widths.join(u',') + u'#' + order.join(u',') + u'#' + flags.join(u',');
}

void ZOzeVuzuroVize::StringToColumnStates(const QString& value) {
    // A text without the separator, such as an empty one, is ignored without an error; a text that
    // has it must pass the checks below or raises an exception.
    if (!value.contains(u'#')) return;
    // The whole text is checked before anything changes: a grid half restored from a damaged
    // text would be worse than the layout it has.
    const QStringList fields = value.split(u'#');
    // Never returns. The checks rely on that: the fields are indexed only after their number has
    // been tested.
    auto fail = [&value](const char* why) {
        throw VEvuDiraVeduz("Invalid column states \"" + value.toStdString() + "\": " + why);
    };
    if (fields.size() != 4) fail("four fields are needed");
    // The count may differ from the grid's present one, but must leave at least one column that is
    // not fixed.
    int n = 0;
    if (!rtl::TryStrToInt(fields[0].toStdString(), n) || n < 1 || n <= FixedCols())
        fail("the column count is not a number of columns");
    std::vector<int> widths, orderEntries, flags, order;
    if (!ParseIntList(fields[1], widths) || static_cast<int>(widths.size()) != n ||
        std::any_of(widths.begin(), widths.end(), [](int w) { return w < 0; }))
        fail("one width per column is needed");
    if (!ParseIntList(fields[2], orderEntries) || !TakePermutation(orderEntries, n, order))
        fail("the order is not an order of the columns");
    if (!ParseIntList(fields[3], flags) || static_cast<int>(flags.size()) != n ||
        std::any_of(flags.begin(), flags.end(), [](int f) { return f != 0 && f != 1; }))
        fail("one flag 0 or 1 per column is needed");

    // The old order and the hidden columns go first, so that SetColCount sets the number of all
    // columns and the new order starts from a grid with nothing hidden.
    FColumnOrder->Clear();
    UnHideColumnsAll();
    SetColCount(n);
    // ResetColumnOrder is given the inverse, the position of each column. Afterwards the list gets
    // the order itself, the form that ColumnStatesToString writes out; leaving the inverse in
    // place would save a different order next time.
    FillList(*FColumnOrder, Inverse(order));
    if (FColumnOrder->Count() > 0) ResetColumnOrder();
    FillList(*FColumnOrder, order);
    for (int c = n - 1; c >= 0; --c)
        if (flags[static_cast<std::size_t>(c)] == 0) HideColumn(c);

    // Stretching is off while the widths are set, so that it cannot change a column between two
    // assignments, and gets its old state back at the end.
    const bool stretch = FColumnSize->Stretch();
    FColumnSize->SetStretch(false);
    if (stretch) {
        // A StretchColumn of -1 stands for the last column.
        const int sc = FColumnSize->StretchColumn == -1 ? ColCount() - 1 : FColumnSize->StretchColumn;
        TBaseGrid::SetDefaultColWidth(ColWidths(sc));
    }
    // Runs after the hiding, so ColCount may be less than n. The widths are taken by index i, just
    // as ColumnStatesToString wrote them.
    for (int i = 0; i < ColCount(); ++i) SetColWidths(i, widths[static_cast<std::size_t>(i)]);
    FColumnSize->SetStretch(stretch);
}

// ---- column sizes and positions -------------------------------------------------------------------

static bool ColumnStoreNamed(const TColumnSize& cs) {
    // Both names are needed. With one of them empty, the four methods below return without
    // touching a store.
    return !cs.Key.isEmpty() && !cs.Section.isEmpty();
}

void ZOzeVuzuroVize::SaveColSizes() {
    if (!ColumnStoreNamed(*FColumnSize) || IsDesigning()) return;
    TColumnStore store(*FColumnSize);
    // The names are Col0, Col1 and so on, up to ColCount - 1. Values stored earlier for higher
    // numbers stay in the store.
    for (int i = 0; i < ColCount(); ++i) store.Write("Col" + QString::number(i), ColWidths(i));
    store.Update();
}

void ZOzeVuzuroVize::LoadColSizes() {
    if (!ColumnStoreNamed(*FColumnSize) || IsDesigning()) return;
    TColumnStore store(*FColumnSize);
    for (int i = 0; i < ColCount(); ++i) {
        // The column's present width is the fallback, so a column with nothing stored keeps it.
        const int w = store.Read("Col" + QString::number(i), ColWidths(i));
        // A negative width from outside is no width at all: the column keeps its own.
        if (w >= 0 && w != ColWidths(i)) SetColWidths(i, w);
    }
    // Nothing was written by the load; for the settings store this closes the update that the
    // constructor began.
    store.Update();
}

void ZOzeVuzuroVize::SaveColPositions() {
    if (!ColumnStoreNamed(*FColumnSize) || IsDesigning()) return;
    TColumnStore store(*FColumnSize);
    // With an empty FColumnOrder no position is written, and positions stored before stay as they
    // are.
    for (int i = 0; i < FColumnOrder->Count(); ++i)
        store.Write("Pos" + QString::number(i), FColumnOrder->Items(i));
    store.Update();
}

void ZOzeVuzuroVize::LoadColPositions() {
    if (!ColumnStoreNamed(*FColumnSize) || IsDesigning()) return;
    TColumnStore store(*FColumnSize);
    // Read answers -1 both for a missing value and for a stored -1, and Exists tells them apart.
    // Only when Pos0 is really absent does the load end quietly, leaving the grid's order alone.
    if (store.Read("Pos0", -1) == -1 && !store.Exists("Pos0")) return;
    std::vector<int> entries, order;
    // A missing position comes in as -1, which TakePermutation drops. The order is then too short
    // and is refused.
    for (int i = 0; i < AllColCount(); ++i) entries.push_back(store.Read("Pos" + QString::number(i), -1));
    // Stored positions that are not an order of every column are refused before anything moves.
    if (!TakePermutation(entries, AllColCount(), order))
        throw VEvuDiraVeduz("The stored column positions are not an order of the grid's " +
                            std::to_string(AllColCount()) + " columns");
    // Noted before UnHideColumnsAll, which clears this state, and applied again after the
    // reordering.
    std::vector<int> hidden;
    for (int c = 0; c < AllColCount(); ++c)
        if (IsHiddenColumn(c)) hidden.push_back(c);
    // The same two steps as in StringToColumnStates: the inverse for ResetColumnOrder, then the
    // order itself as the list to keep.
    FillList(*FColumnOrder, Inverse(order));
    UnHideColumnsAll();
    if (FColumnOrder->Count() > 0) ResetColumnOrder();
    // From the highest column down, as in StringToColumnStates.
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) HideColumn(*it);
    FillList(*FColumnOrder, order);
    store.Update();
}

// ---- the visual-properties file -------------------------------------------------------------------

void ZOzeVuzuroVize::SaveVisualProps(const QString& fileName) {
    // Binary mode keeps the line ends exactly as they are built below. An existing file is emptied
    // at this point, before the properties are collected.
    std::ofstream out(fileName.toStdString(), std::ios::binary | std::ios::trunc);
    if (!out) throw VEvuDiraVeduz("Cannot Create " + fileName.toStdString());
    TPropWriter w;
    w.Colour("Color", Color());
    w.Colour("HintColor", HintColor);
    w.Colour("SelectionColor", SelectionColor());
    w.Colour("SelectionColorTo", SelectionColorTo());
    w.Colour("SelectionMirrorColor", SelectionMirrorColor());
    w.Colour("SelectionMirrorColorTo", SelectionMirrorColorTo());
    w.Colour("SelectionTextColor", SelectionTextColor());
    w.Colour("URLColor", URLColor());
    w.Bool("URLShow", URLShow());
    w.Bool("URLShowInText", URLShowInText());
    w.Colour("ScrollColor", ScrollColor());
    w.Colour("ActiveRowColor", ActiveRowColor());
    w.Bool("ActiveRowShow", ActiveRowShow());
    w.Bool("ActiveCellShow", ActiveCellShow);
    w.Font("Font", Font());
    w.Colour("ActiveCellColor", ActiveCellColor);
    w.Colour("ActiveCellColorTo", ActiveCellColorTo);
    w.Font("ActiveCellFont", ActiveCellFont());
    w.Font("FixedFont", FixedFont());
    w.Colour("Balloon.BackgroundColor", FBalloon->BackgroundColor);
    w.Colour("Balloon.TextColor", FBalloon->TextColor);
    w.Int("Balloon.Transparency", FBalloon->Transparency);
    w.Colour("Bands.PrimaryColor", FBands->PrimaryColor());
    w.Colour("Bands.SecondaryColor", FBands->SecondaryColor());
    w.Bool("Bands.Active", FBands->Active());
    w.Colour("SortSettings.IndexColor", FSortSettings->IndexColor);
    w.Colour("FloatingFooter.Color", FFloatingFooter->Color());
    const TControlLook& cl = *FControlLook;
    w.Int("ControlLook.CheckSize", cl.CheckSize());
    w.Colour("ControlLook.Color", cl.Color());
    w.Colour("ControlLook.CommentColor", cl.CommentColor());
    // Styles, looks, display modes and cell choices are saved by name, which LoadVisualProps looks
    // up without regard to case; SelectionStyle at the end is saved as a number.
    w.Text("ControlLook.ControlStyle", QLatin1String(kControlStyleNames[cl.ControlStyle()]));
    w.Colour("ControlLook.FixedGradientFrom", cl.FixedGradientFrom());
    w.Colour("ControlLook.FixedGradientTo", cl.FixedGradientTo());
    w.Int("ControlLook.RadioSize", cl.RadioSize());
    w.Bool("ControlLook.FlatButton", cl.FlatButton());
    w.Colour("ControlLook.ProgressBorderColor", cl.ProgressBorderColor);
    w.Bool("ControlLook.ProgressXP", cl.ProgressXP());
    QString look;
    GetLookName(FLook, look);
    w.Text("Look", look);
    w.Colour("SearchFooter.Color", FSearchFooter->Color());
    w.Colour("SearchFooter.ColorTo", FSearchFooter->ColorTo());
    const TGrouping& gr = *FGrouping;
    w.Colour("Grouping.HeaderColor", gr.HeaderColor);
    w.Colour("Grouping.HeaderColorTo", gr.HeaderColorTo);
    w.Colour("Grouping.HeaderTextColor", gr.HeaderTextColor);
    w.Bool("Grouping.HeaderUnderline", gr.HeaderUnderline);
    w.Colour("Grouping.HeaderLineColor", gr.HeaderLineColor);
    w.Int("Grouping.HeaderLineWidth", gr.HeaderLineWidth);
    w.Colour("Grouping.SummaryColor", gr.SummaryColor);
    w.Colour("Grouping.SummaryColorTo", gr.SummaryColorTo);
    w.Colour("Grouping.SummaryTextColor", gr.SummaryTextColor);
    w.Bool("Grouping.SummaryLine", gr.SummaryLine);
    w.Colour("Grouping.SummaryLineColor", gr.SummaryLineColor);
    w.Int("Grouping.SummaryLineWidth", gr.SummaryLineWidth);
    w.Colour("GridLineColor", GridLineColor());
    w.Colour("GridFixedLineColor", GridFixedLineColor());
    const TBackGround& bg = *FBackGround;
    w.Int("BackGround.Top", bg.Top());
    w.Int("BackGround.Left", bg.Left());
    w.Text("BackGround.Display", QLatin1String(kDisplayNames[bg.Display()]));
    w.Text("BackGround.Cells", QLatin1String(kCellsNames[bg.Cells()]));
    w.Colour("BackGround.Color", bg.Color());
    w.Colour("BackGround.ColorTo", bg.ColorTo());
    w.Colour("VUDGradFrom", FFixedGradient[fgFrom]);
    w.Colour("VUDGradTo", FFixedGradient[fgTo]);
    w.Colour("VUDGradMirrorFrom", FFixedGradient[fgMirrorFrom]);
    w.Colour("VUDGradMirrorTo", FFixedGradient[fgMirrorTo]);
    w.Int("SelectionStyle", SelectionStyle());
    QString text;
    for (const QString& line : w.Lines) text += line + "\r\n";
    // The file is in the ANSI code page, and LoadVisualProps decodes it the same way, so both
    // sides have to change together.
    const os::TBytes bytes = os::TEncoding::ANSI().GetBytes(text.toStdU16String());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw VEvuDiraVeduz("Cannot Create " + fileName.toStdString());
}

void ZOzeVuzuroVize::LoadVisualProps(const QString& fileName) {
    std::ifstream in(fileName.toStdString(), std::ios::binary);
    if (!in) throw VEvuDiraVeduz("Cannot open file " + fileName.toStdString());
    const os::TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const QString text = QString::fromStdU16String(os::TEncoding::ANSI().GetString(bytes));
    // The pair \r\n stands first in the pattern so that it counts as one line end, not two.
    const TPropReader r(text.split(QRegularExpression("\r\n|\r|\n")));

    auto selectionColours = [&] {
        SetSelectionColor(r.Colour("SelectionColor"));
        SetSelectionColorTo(r.Colour("SelectionColorTo"));
        SetSelectionMirrorColor(r.Colour("SelectionMirrorColor"));
        SetSelectionMirrorColorTo(r.Colour("SelectionMirrorColorTo"));
        SetSelectionTextColor(r.Colour("SelectionTextColor"));
    };
    // Colours are assigned without testing that their key is there, so a file lacking one sets
    // that colour to clNone.
    SetColor(r.Colour("Color"));
    HintColor = r.Colour("HintColor");
    selectionColours();
    SetURLColor(r.Colour("URLColor"));
    SetURLShow(r.Bool("URLShow"));
    SetURLShowInText(r.Bool("URLShowInText"));
    SetScrollColor(r.Colour("ScrollColor"));
    SetActiveRowColor(r.Colour("ActiveRowColor"));
    SetActiveRowShow(r.Bool("ActiveRowShow"));
    ActiveCellShow = r.Bool("ActiveCellShow");
    r.Font("Font", Font());
    ActiveCellColor = r.Colour("ActiveCellColor");
    ActiveCellColorTo = r.Colour("ActiveCellColorTo");
    r.Font("ActiveCellFont", ActiveCellFont());
    r.Font("FixedFont", FixedFont());
    FBalloon->BackgroundColor = r.Colour("Balloon.BackgroundColor");
    FBalloon->TextColor = r.Colour("Balloon.TextColor");
    FBalloon->Transparency = static_cast<std::uint8_t>(r.Int("Balloon.Transparency"));
    FBands->SetPrimaryColor(r.Colour("Bands.PrimaryColor"));
    FBands->SetSecondaryColor(r.Colour("Bands.SecondaryColor"));
    FBands->SetActive(r.Bool("Bands.Active"));
    FSortSettings->IndexColor = r.Colour("SortSettings.IndexColor");
    FFloatingFooter->SetColor(r.Colour("FloatingFooter.Color"));
    TControlLook& cl = *FControlLook;
    cl.SetCheckSize(r.Int("ControlLook.CheckSize"));
    cl.SetColor(r.Colour("ControlLook.Color"));
    cl.SetCommentColor(r.Colour("ControlLook.CommentColor"));
    // An unknown style name keeps the present style, unlike the colours around it.
    const int style = IndexOfName(kControlStyleNames, r.Text("ControlLook.ControlStyle"));
    if (style >= 0) cl.SetControlStyle(static_cast<TControlStyle>(style));
    cl.SetFixedGradientFrom(r.Colour("ControlLook.FixedGradientFrom"));
    cl.SetFixedGradientTo(r.Colour("ControlLook.FixedGradientTo"));
    cl.SetRadioSize(r.Int("ControlLook.RadioSize"));
    cl.SetFlatButton(r.Bool("ControlLook.FlatButton"));
    cl.ProgressBorderColor = r.Colour("ControlLook.ProgressBorderColor");
    cl.SetProgressXP(r.Bool("ControlLook.ProgressXP"));
    const QString lookName = r.Text("Look");
    // Compares the saved name with the name of each look before glCustom. A custom look is
    // therefore not applied by name, and an empty or unknown name changes nothing.
    for (int l = glStandard; l < glCustom; ++l) {
        QString name;
        GetLookName(static_cast<TGridLook>(l), name);
        if (!lookName.isEmpty() && lookName.compare(name, Qt::CaseInsensitive) == 0)
            SetLook(static_cast<TGridLook>(l));
    }
    FSearchFooter->SetColor(r.Colour("SearchFooter.Color"));
    FSearchFooter->SetColorTo(r.Colour("SearchFooter.ColorTo"));
    SetGridLineColor(r.Colour("GridLineColor"));
    SetGridFixedLineColor(r.Colour("GridFixedLineColor"));
    TGrouping& gr = *FGrouping;
    gr.HeaderColor = r.Colour("Grouping.HeaderColor");
    gr.HeaderColorTo = r.Colour("Grouping.HeaderColorTo");
    gr.HeaderTextColor = r.Colour("Grouping.HeaderTextColor");
    gr.HeaderUnderline = r.Bool("Grouping.HeaderUnderline");
    gr.HeaderLineColor = r.Colour("Grouping.HeaderLineColor");
    gr.HeaderLineWidth = r.Int("Grouping.HeaderLineWidth");
    gr.SummaryColor = r.Colour("Grouping.SummaryColor");
    gr.SummaryColorTo = r.Colour("Grouping.SummaryColorTo");
    gr.SummaryTextColor = r.Colour("Grouping.SummaryTextColor");
    gr.SummaryLine = r.Bool("Grouping.SummaryLine");
    gr.SummaryLineColor = r.Colour("Grouping.SummaryLineColor");
    gr.SummaryLineWidth = r.Int("Grouping.SummaryLineWidth");
    TBackGround& bg = *FBackGround;
    bg.SetTop(r.Int("BackGround.Top"));
    bg.SetLeft(r.Int("BackGround.Left"));
    // An unknown display name keeps the present setting, and the same holds for the cells below.
    const int display = IndexOfName(kDisplayNames, r.Text("BackGround.Display"));
    if (display >= 0) bg.SetDisplay(static_cast<TBackGroundDisplay>(display));
    const int cells = IndexOfName(kCellsNames, r.Text("BackGround.Cells"));
    if (cells >= 0) bg.SetCells(static_cast<TBackGroundCells>(cells));
    bg.SetColor(r.Colour("BackGround.Color"));
    bg.SetColorTo(r.Colour("BackGround.ColorTo"));
    // The presence of this one key decides for the whole block: without it the fixed gradient and
    // the selection style stay as they are.
    if (!r.Text("VUDGradFrom").isEmpty()) {
        FFixedGradient[fgFrom] = r.Colour("VUDGradFrom");
        FFixedGradient[fgTo] = r.Colour("VUDGradTo");
        FFixedGradient[fgMirrorTo] = r.Colour("VUDGradMirrorTo");
        FFixedGradient[fgMirrorFrom] = r.Colour("VUDGradMirrorFrom");
        // Passed on to the control look as well, replacing the values read from the
        // ControlLook.FixedGradient keys above.
        cl.SetFixedGradientFrom(FFixedGradient[fgFrom]);
        cl.SetFixedGradientTo(FFixedGradient[fgTo]);
        cl.SetFixedGradientMirrorFrom(FFixedGradient[fgMirrorFrom]);
        cl.SetFixedGradientMirrorTo(FFixedGradient[fgMirrorTo]);
        // Limited to 0 to 3 before the cast; a stored 7 becomes 3.
        SetSelectionStyle(static_cast<TGridSelectionStyle>(std::clamp(r.Int("SelectionStyle"), 0, 3)));
    }
    // A look applied above must not win over the file's own selection colours.
    selectionColours();
    Invalidate();
}

// ---- the print settings -----------------------------------------------------------------------

void ZOzeVuzuroVize::SavePrintSettings(const QString& key, const QString& section) {
    // Values gather in memory and reach the file with the single UpdateFile at the end. Key is the
    // file name here.
    os::TMemIniFile ini(key.toStdString());
    const std::u16string s = U16(section);
    const TPrintSettings& p = *FPrintSettings;
    auto integer = [&](const char16_t* k, int v) { ini.WriteInteger(s, k, v); };
    // Booleans are the letters Y and N, the only form the loader understands.
    auto yn = [&](const char16_t* k, bool v) { ini.WriteString(s, k, v ? u"Y" : u"N"); };
    auto text = [&](const char16_t* k, const QString& v) { ini.WriteString(s, k, U16(v)); };
    // The prefix goes before each name, so the header font is stored as HeaderFontName,
    // HeaderFontSize, HeaderFontStyle and HeaderFontColor.
    auto font = [&](const std::u16string& prefix, const ui::TFont& f) {
        ini.WriteString(s, prefix + u"Name", U16(f.Name()));
        ini.WriteInteger(s, prefix + u"Size", f.Size());
        ini.WriteInteger(s, prefix + u"Style", f.Style());
        ini.WriteInteger(s, prefix + u"Color", f.Color());
    };
    integer(u"ColumnSpacing", p.ColumnSpacing);
    integer(u"RowSpacing", p.RowSpacing);
    integer(u"TitleSpacing", p.TitleSpacing);
    integer(u"FixedHeight", p.FixedHeight);
    integer(u"FixedWidth", p.FixedWidth);
    yn(u"Centered", p.Centered);
    yn(u"NoAutoSize", p.NoAutoSize);
    yn(u"NoAutoSizeRow", p.NoAutoSizeRow);
    yn(u"UseFixedHeight", p.UseFixedHeight);
    yn(u"UseFixedWidth", p.UseFixedWidth);
    yn(u"RepeatFixedRows", p.RepeatFixedRows);
    yn(u"RepeatFixedCols", p.RepeatFixedCols);
    yn(u"UseDisplFont", p.UseDisplayFont);
    yn(u"UseDefOrientation", p.UseDefaultOrientation);
    // Enumerations are written as their numbers. Reordering an enumeration would change the
    // meaning of files already saved, and the loader's range checks depend on the same numbers.
    integer(u"Borders", p.Borders);
    integer(u"BorderColor", p.BorderColor);
    integer(u"BorderStyle", p.BorderStyle);
    integer(u"Date", p.Date);
    integer(u"PageNr", p.PageNr);
    integer(u"Title", p.Title);
    integer(u"Time", p.Time);
    text(u"DateFormat", p.DateFormat);
    text(u"TitleText", p.TitleText);
    integer(u"FooterSize", p.FooterSize);
    integer(u"HeaderSize", p.HeaderSize);
    integer(u"LeftSize", p.LeftSize);
    integer(u"RightSize", p.RightSize);
    integer(u"FitToPage", p.FitToPage);
    font(u"Font", p.Font());
    font(u"HeaderFont", p.HeaderFont());
    font(u"FooterFont", p.FooterFont());
    text(u"PageNumSep", p.PageNumSep);
    text(u"PageSuffix", p.PageSuffix);
    text(u"PagePrefix", p.PagePrefix);
    integer(u"Orientation", p.Orientation);
    // One line in the file: carriage returns as backslash-n, line feeds dropped.
    QString lines;
    // The lines A and B become A\nB\n, with a backslash and the letter n. The mark after the last
    // line is what the loader strips as an empty last entry.
    for (const QString& l : p.TitleLines()) lines += l + "\\n";
    text(u"TitleLines", lines);
    yn(u"PrintGraphics", p.PrintGraphics);
    ini.UpdateFile();
}

void ZOzeVuzuroVize::LoadPrintSettings(const QString& key, const QString& section) {
    os::TMemIniFile ini(key.toStdString());
    const std::u16string s = U16(section);
    TPrintSettings& p = *FPrintSettings;
    auto integer = [&](const char16_t* k, int fallback) { return ini.ReadInteger(s, k, fallback); };
    // Only a capital Y is true; any other stored text is false, and the fallback counts only when
    // the key is missing.
    auto yn = [&](const char16_t* k, const char16_t* fallback) {
        return ini.ReadString(s, k, fallback) == u"Y";
    };
    // A missing text comes back empty and replaces the present one.
    auto text = [&](const char16_t* k) { return QString::fromStdU16String(ini.ReadString(s, k, u"")); };
    // A missing font entry gives Arial, size 10, colour 0. The mask 0x0F lets through only the
    // four lowest style bits, those of kFontStyleNames.
    auto font = [&](const std::u16string& prefix, ui::TFont& f) {
        f.SetName(QString::fromStdU16String(ini.ReadString(s, prefix + u"Name", u"Arial")));
        f.SetSize(ini.ReadInteger(s, prefix + u"Size", 10));
        // Styles in the file are added: a style the font has is never taken away.
        f.SetStyle(
            static_cast<ui::TFontStyles>(f.Style() | (ini.ReadInteger(s, prefix + u"Style", 0) & 0x0F)));
        f.SetColor(ini.ReadInteger(s, prefix + u"Color", 0));
    };
    // Numbers outside 1 to 6 become ppNone, so a damaged entry switches the item off instead of
    // keeping its old place.
    auto position = [&](const char16_t* k) {
        const int v = integer(k, 0);
        return v >= 1 && v <= 6 ? static_cast<TPrintPosition>(v) : ppNone;
    };
    // The only switch that is on when its key is missing; the others start from N.
    p.Centered = yn(u"Centered", u"Y");
    p.NoAutoSize = yn(u"NoAutoSize", u"N");
    p.NoAutoSizeRow = yn(u"NoAutoSizeRow", u"N");
    p.UseFixedHeight = yn(u"UseFixedHeight", u"N");
    p.UseFixedWidth = yn(u"UseFixedWidth", u"N");
    p.RepeatFixedRows = yn(u"RepeatFixedRows", u"N");
    p.RepeatFixedCols = yn(u"RepeatFixedCols", u"N");
    p.UseDisplayFont = yn(u"UseDisplFont", u"N");
    p.UseDefaultOrientation = yn(u"UseDefOrientation", u"N");
    // The numbers given here apply when a key is missing, so loading from an empty section resets
    // these settings and does not keep the present ones.
    p.ColumnSpacing = integer(u"ColumnSpacing", 20);
    p.RowSpacing = integer(u"RowSpacing", 20);
    p.TitleSpacing = integer(u"TitleSpacing", 20);
    p.FixedHeight = integer(u"FixedHeight", 0);
    p.FixedWidth = integer(u"FixedWidth", 0);
    p.DateFormat = text(u"DateFormat");
    p.TitleText = text(u"TitleText");
    p.PageNumSep = text(u"PageNumSep");
    p.PageSuffix = text(u"PageSuffix");
    p.PagePrefix = text(u"PagePrefix");
    p.FooterSize = integer(u"FooterSize", 100);
    p.HeaderSize = integer(u"HeaderSize", 100);
    p.LeftSize = integer(u"LeftSize", 100);
    p.RightSize = integer(u"RightSize", 100);
    p.PrintGraphics = yn(u"PrintGraphics", u"N");
    // A number outside the range keeps the present value, while a missing key counts as 0 and is
    // applied. BorderStyle, FitToPage and Orientation work the same way.
    const int borders = integer(u"Borders", 0);
    if (borders >= 0 && borders <= 8) p.Borders = static_cast<TPrintBorders>(borders);
    const int borderStyle = integer(u"BorderStyle", 0);
    if (borderStyle >= 0 && borderStyle <= 6) p.BorderStyle = static_cast<ui::TPenStyle>(borderStyle);
    p.BorderColor = integer(u"BorderColor", 0);
    p.Date = position(u"Date");
    p.PageNr = position(u"PageNr");
    p.Title = position(u"Title");
    p.Time = position(u"Time");
    const int fit = integer(u"FitToPage", 0);
    if (fit >= 0 && fit <= 4) p.FitToPage = static_cast<TFitToPage>(fit);
    font(u"Font", p.Font());
    font(u"HeaderFont", p.HeaderFont());
    font(u"FooterFont", p.FooterFont());
    QString lines = text(u"TitleLines");
    QStringList list = lines.split(QStringLiteral("\\n"));
    // A\nB\n splits into A, B and an empty entry, which is dropped here. An empty text splits into
    // one empty entry, so it ends up as no title lines at all; an empty line in the middle is
    // kept.
    if (!list.isEmpty() && list.last().isEmpty()) list.removeLast();
    p.SetTitleLines(list);
    const int orientation = integer(u"Orientation", 0);
    if (orientation == 0 || orientation == 1) p.Orientation = static_cast<TPrinterOrientation>(orientation);
    ini.UpdateFile();
}

}  // namespace grid
