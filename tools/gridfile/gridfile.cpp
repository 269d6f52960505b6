// gridfile: pushes a file through the grid's own loaders and savers, so that files from outside
// can be checked against what the grid makes of them (see tools/README.md).
//
//   gridfile load FORMAT FILE [options] [save FORMAT FILE [options]] [dump]
//
// Each step's options set the grid properties its call reads, starting from the grid's defaults.
// Exit status: 0 done, 1 the grid refused (its message on standard error), 2 usage error.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "platform/os/codepages.h"
#include "xml/encoding.h"

namespace {

using grid::ZOzeVuzuroVize;

// What a format's calls can do: load, save, and which options they read.
enum TFormatFlags : unsigned {
    fLoad = 1,
    fSave = 2,
    fDelimiter = 4,      // Delimiter
    fLoadEncoding = 8,   // the loader's encoding argument
    fSaveEncoding = 16,  // how the saver takes an encoding: see ApplyEncoding
    fPositions = 32,
    fSheet = 64,
    fMultiline = 128,  // Multilinecells
};

struct TFormat {
    const char* Name;
    unsigned Flags;
};

const TFormat kFormats[] = {
    {"csv", fLoad | fSave | fDelimiter | fLoadEncoding | fSaveEncoding},
    {"text", fLoad | fSave | fSaveEncoding | fMultiline},
    {"fixed", fLoad | fSave | fPositions},
    {"ascii", fSave | fSaveEncoding | fMultiline},
    {"html", fSave | fSaveEncoding},
    {"xml", fLoad | fSave | fSaveEncoding},
    {"json", fSave},
    {"xlsx", fLoad | fSave | fSheet},
    {"docx", fSave},
    {"stream", fLoad | fSave},
};

struct TUsageError {
    std::string Message;
};

[[noreturn]] void Refuse(const std::string& message) {
    throw TUsageError{message};
}

// One load or save with its options.
struct TStep {
    bool Save = false;
    const TFormat* Format = nullptr;
    QString File;
    std::optional<char16_t> Delimiter;
    std::optional<std::string> EncodingName;
    xml::TEncodingPtr Encoding;
    std::vector<int> Positions;
    std::optional<QString> Sheet;
    std::optional<int> FromRow, FromCol;
    bool WithFixed = false;
    bool Multiline = false;
};

const TFormat& FindFormat(const std::string& name) {
    for (const TFormat& f : kFormats)
        if (name == f.Name) return f;
    Refuse("unknown format " + name);
}

int ReadCount(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    int value = -1;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < 0) Refuse(option + " needs a number of 0 or more");
    return value;
}

// A single character; "\t" stands for a tab, which is awkward to type.
char16_t ReadCharacter(const std::string& option, const std::string& text) {
    if (text == "\\t") return u'\t';
    const QString s = QString::fromUtf8(text);
    if (s.size() != 1) Refuse(option + " needs one character");
    return s[0].unicode();
}

std::vector<int> ReadPositions(const std::string& text) {
    std::vector<int> out;
    for (const QString& part : QString::fromUtf8(text).split(u',')) {
        bool ok = false;
        const int p = part.trimmed().toInt(&ok);
        if (!ok) Refuse("--positions needs whole numbers separated by commas");
        out.push_back(p);
    }
    return out;
}

// Reads the options of one step from args[i]; i ends on the first argument that is no option.
void ReadOptions(TStep& step, const std::vector<std::string>& args, std::size_t& i) {
    const unsigned flags = step.Format->Flags;
    const std::string verb = step.Save ? "save" : "load";
    const auto allowed = [&](const std::string& option, bool ok) {
        if (!ok) Refuse(option + " is not read by the " + step.Format->Name + " " + verb);
    };
    while (i < args.size() && args[i].rfind("--", 0) == 0) {
        const std::string option = args[i++];
        const auto value = [&]() -> const std::string& {
            if (i >= args.size()) Refuse(option + " needs a value");
            return args[i++];
        };
        if (option == "--delimiter") {
            allowed(option, flags & fDelimiter);
            step.Delimiter = ReadCharacter(option, value());
        } else if (option == "--encoding") {
            allowed(option, flags & (step.Save ? fSaveEncoding : fLoadEncoding));
            step.EncodingName = value();
            if (!xml::AliasToEncoding(QString::fromStdString(*step.EncodingName).toStdU16String(),
                                      step.Encoding) ||
                !step.Encoding)
                Refuse("unknown encoding " + *step.EncodingName);
            // The own text file is written in UTF-16 or in the ANSI code page, nothing else.
            const int page = step.Encoding->CodePage();
            if (step.Save && std::string(step.Format->Name) == "text" && page != os::cpUTF16LE &&
                page != os::AnsiCodePage())
                Refuse("the text saver writes utf-16 or windows-1252");
        } else if (option == "--positions") {
            allowed(option, flags & fPositions);
            step.Positions = ReadPositions(value());
        } else if (option == "--sheet") {
            allowed(option, flags & fSheet);
            step.Sheet = QString::fromStdString(value());
        } else if (option == "--from-row") {
            step.FromRow = ReadCount(option, value());
        } else if (option == "--from-col") {
            step.FromCol = ReadCount(option, value());
        } else if (option == "--with-fixed") {
            step.WithFixed = true;
        } else if (option == "--multiline") {
            allowed(option, flags & fMultiline);
            step.Multiline = true;
        } else {
            Refuse("unknown option " + option);
        }
    }
    if (step.Save && step.Format->Flags & fPositions && !step.Positions.empty()) {
        // A saved record starts at position 1 and each field ends where the next begins.
        if (step.Positions.front() != 1 || step.Positions.size() < 2)
            Refuse("--positions of a save start at 1 and give each field's end");
        for (std::size_t k = 1; k < step.Positions.size(); ++k)
            if (step.Positions[k] <= step.Positions[k - 1]) Refuse("--positions of a save must ascend");
    }
}

TStep ReadStep(const std::vector<std::string>& args, std::size_t& i, bool save) {
    TStep step;
    step.Save = save;
    if (i + 2 > args.size()) Refuse(std::string(save ? "save" : "load") + " needs a format and a file");
    step.Format = &FindFormat(args[i++]);
    if (!(step.Format->Flags & (save ? fSave : fLoad)))
        Refuse(std::string("the grid has no ") + step.Format->Name + (save ? " saver" : " loader"));
    step.File = QString::fromStdString(args[i++]);
    ReadOptions(step, args, i);
    return step;
}

// The file settings the options change, as a new grid has them.
struct TFileSettings {
    explicit TFileSettings(const ZOzeVuzuroVize& g)
        : Delimiter(g.Delimiter),
          Encoding(g.Encoding),
          XMLEncoding(g.XMLEncoding),
          Multilinecells(g.Multilinecells),
          SaveFixedCells(g.SaveFixedCells),
          SaveFixedRows(g.SaveFixedRows),
          SaveFixedCols(g.SaveFixedCols) {}
    char16_t Delimiter;
    const os::TEncoding* Encoding;
    QString XMLEncoding;
    bool Multilinecells, SaveFixedCells, SaveFixedRows, SaveFixedCols;
};

// The file settings of one step, from the grid's defaults.
void ApplySettings(ZOzeVuzuroVize& g, const TFileSettings& defaults, const TStep& step) {
    g.Delimiter = step.Delimiter.value_or(defaults.Delimiter);
    g.Encoding = defaults.Encoding;
    g.XMLEncoding = defaults.XMLEncoding;
    g.Multilinecells = step.Multiline || defaults.Multilinecells;
    g.SaveFixedCells = defaults.SaveFixedCells;
    g.SaveFixedRows = defaults.SaveFixedRows;
    g.SaveFixedCols = defaults.SaveFixedCols;
    // The first row and column read or written are the first ones after the fixed ones.
    if (step.FromRow || step.FromCol) {
        g.SaveFixedCells = step.WithFixed;
        if (step.FromRow) {
            if (g.RowCount() <= *step.FromRow) g.SetRowCount(*step.FromRow + 1);
            g.SetFixedRows(*step.FromRow);
        } else {
            g.SaveFixedRows = true;
        }
        if (step.FromCol) {
            if (g.ColCount() <= *step.FromCol) g.SetColCount(*step.FromCol + 1);
            g.SetFixedCols(*step.FromCol);
        } else {
            g.SaveFixedCols = true;
        }
    } else if (step.WithFixed) {
        g.SaveFixedCells = true;
    }
}

// Whether the saver writes in a Unicode form (its unicode argument); sets the encoding it reads.
bool ApplyEncoding(ZOzeVuzuroVize& g, const TStep& step) {
    if (!step.Encoding) return false;
    const std::string name = step.Format->Name;
    if (name == "xml") {
        g.XMLEncoding = QString::fromStdString(*step.EncodingName);
        return false;
    }
    if (name == "text") return step.Encoding->CodePage() == os::cpUTF16LE;
    g.Encoding = step.Encoding.get();
    return true;
}

void Load(ZOzeVuzuroVize& g, const TFileSettings& defaults, const TStep& step) {
    ApplySettings(g, defaults, step);
    const std::string name = step.Format->Name;
    if (name == "csv") {
        if (step.Encoding)
            g.LoadFromCSV(step.File, *step.Encoding);
        else
            g.LoadFromCSV(step.File);
    } else if (name == "text") {
        g.LoadFromFile(step.File);
    } else if (name == "fixed") {
        grid::TIntList positions(0, 0);
        for (const int p : step.Positions) positions.Insert(positions.Count(), p);
        g.LoadFromFixed(step.File, positions);
    } else if (name == "xml") {
        g.LoadFromXML(step.File);
    } else if (name == "xlsx") {
        if (!step.Sheet) {
            g.LoadFromXLS(step.File);
        } else {
            // A sheet's name, else its number counted from 1 as the workbook counts them.
            const QStringList sheets = g.GetXLSSheets(step.File);
            QString sheet = *step.Sheet;
            bool number = false;
            const int index = sheet.toInt(&number);
            if (!sheets.contains(sheet) && number && index >= 1 && index <= sheets.size())
                sheet = sheets[index - 1];
            g.LoadFromXLSSheet(step.File, sheet);
        }
    } else if (name == "stream") {
        g.LoadFromBinFile(step.File);
    }
}

void Save(ZOzeVuzuroVize& g, const TFileSettings& defaults, const TStep& step) {
    ApplySettings(g, defaults, step);
    const bool unicode = ApplyEncoding(g, step);
    const std::string name = step.Format->Name;
    if (name == "csv") {
        g.SaveToCSV(step.File, unicode);
    } else if (name == "text") {
        g.SaveToFile(step.File, unicode);
    } else if (name == "fixed") {
        // The saver takes each field's width.
        grid::TIntList widths(0, 0);
        for (std::size_t k = 1; k < step.Positions.size(); ++k)
            widths.Insert(widths.Count(), step.Positions[k] - step.Positions[k - 1]);
        g.SaveToFixed(step.File, widths);
    } else if (name == "ascii") {
        g.SaveToASCII(step.File, unicode);
    } else if (name == "html") {
        g.SaveToHTML(step.File, false, unicode);
    } else if (name == "xml") {
        // Empty cells are written too, so each value keeps its column when the file is read back.
        g.SaveToXML(step.File, QString(), QString(), nullptr, true);
    } else if (name == "json") {
        g.SaveToJSON(step.File, QString(), nullptr);
    } else if (name == "xlsx") {
        if (step.Sheet)
            g.SaveToXLSSheet(step.File, *step.Sheet);
        else
            g.SaveToXLS(step.File, true);
    } else if (name == "docx") {
        g.SaveToDOC(step.File, true);
    } else if (name == "stream") {
        g.SaveToBinFile(step.File);
    }
}

QString Escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

void Dump(ZOzeVuzuroVize& g) {
    QByteArray out;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.ColCount(); ++c) cells << Escaped(g.Cells(c, r));
        out += cells.join(u'\t').toUtf8() + '\n';
    }
    out += QStringLiteral("rows=%1 cols=%2 fixed=%3,%4\n")
               .arg(g.RowCount())
               .arg(g.ColCount())
               .arg(g.FixedRows())
               .arg(g.FixedCols())
               .toUtf8();
    std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
}

const char kUsage[] =
    "usage: gridfile load FORMAT FILE [options] [save FORMAT FILE [options]] [dump]\n"
    "  FORMAT: csv text fixed xml xlsx stream (load and save), ascii html json docx (save)\n"
    "  options: --delimiter C (csv), --encoding NAME (csv; saves of text, ascii, html, xml),\n"
    "           --positions 1,9,17 (fixed), --sheet NAME-or-INDEX (xlsx), --from-row N,\n"
    "           --from-col N, --with-fixed, --multiline (text, ascii)\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    TStep load, save;
    bool saving = false, dump = false;
    try {
        std::size_t i = 0;
        if (args.empty() || args[i++] != "load") Refuse("the first step is load");
        load = ReadStep(args, i, false);
        if (i < args.size() && args[i] == "save") {
            ++i;
            save = ReadStep(args, i, true);
            saving = true;
        }
        if (i < args.size() && args[i] == "dump") {
            ++i;
            dump = true;
        }
        if (i < args.size()) Refuse("unexpected " + args[i]);
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "gridfile: %s\n%s", e.Message.c_str(), kUsage);
        return 2;
    }

    // No window is ever shown: the grid needs the application, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        ZOzeVuzuroVize grid(nullptr);
        const TFileSettings defaults(grid);
        Load(grid, defaults, load);
        if (saving) Save(grid, defaults, save);
        if (dump) Dump(grid);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gridfile: %s\n", e.what());
        return 1;
    }
    return 0;
}
