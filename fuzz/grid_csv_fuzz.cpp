// Fuzz target of the grid's CSV reader and writer. The flag byte chooses the delimiter (none, so
// it is guessed, or one of the candidates), the first-row and Java settings and a row limit; the
// rest is the file. Any file loads without raising (the delimiter is character 0 again after a
// guess, the row limit holds). What loaded is written and read back with the delimiter set; the
// texts come back in their documented form (line breaks and VT as CR LF, leading blanks of a
// field written unquoted dropped, a field of blanks keeping one blank when it ends its line).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "grid_file_fuzz.h"
#include "platform/os/codepages.h"

namespace {

using grid::ZOzeVuzuroVize;
using gridfilefuzz::Check;

QString CRLFBreaks(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            out += QStringLiteral("\r\n");
            if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else if (s[i] == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += s[i];
        }
    }
    return out;
}

QString DocumentedForm(const QString& text, QChar d, bool lastField) {
    QString t = CRLFBreaks(gridfilefuzz::WithoutLoneSurrogates(text));
    const bool unquoted =
        !t.isEmpty() && !t.contains(d) && !t.contains(u'"') && !t.contains(u'\r') && !t.contains(u'\n');
    if (unquoted)
        while (t.startsWith(u' ') && (!lastField || t.size() >= 2)) t.remove(0, 1);
    return t.replace(QChar(u'\v'), QStringLiteral("\r\n"));
}

}  // namespace

#ifdef ZELTO_LIBFUZZER
// libFuzzer's length control kept CSV inputs at a few dozen bytes, where no quoting, multi-line
// field or delimiter guess happens: the dictionary and a lifted length control come with the
// target, unless given on the command line.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args(*argv, *argv + *argc);
    static std::string dict = std::string("-dict=") + ZELTO_FUZZ_DICT;
    static std::string lengths = "-len_control=0";
    const auto given = [](const char* flag) {
        for (const char* a : args)
            if (std::strncmp(a, flag, std::strlen(flag)) == 0) return true;
        return false;
    };
    if (!given("-dict=")) args.push_back(dict.data());
    if (!given("-len_control=")) args.push_back(lengths.data());
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536) return 0;
    gridfilefuzz::StartQt("grid_csv_fuzz");
    static const char16_t delimiters[] = {u'\0', u',', u';', u'\t', u'|', u'#', u'-', u'&'};
    const std::uint8_t flags = data[0];
    const QString file = gridfilefuzz::InputFile("grid_csv_fuzz", data + 1, size - 1);

    ZOzeVuzuroVize a(nullptr);
    gridfilefuzz::MakeSmall(a);
    a.Delimiter = delimiters[flags & 7];
    a.LoadFirstRow = (flags & 8) == 0;
    a.JavaCSV = (flags & 16) != 0;
    const int maxRows = (flags & 32) ? 1 + (flags >> 6) : 0;
    int progress = -1;
    if (flags & 64) a.OnFileProgress = [&progress](ui::TComponent*, std::int16_t p) { progress = p; };
    a.LoadFromCSV(file, maxRows);
    Check(a.Delimiter == delimiters[flags & 7]);
    if (maxRows > 0) Check(a.RowCount() <= maxRows);
    if (progress >= 0 && maxRows == 0) Check(progress == 100);

    // A stream of the same bytes reads the same cells.
    ZOzeVuzuroVize s(nullptr);
    gridfilefuzz::MakeSmall(s);
    s.Delimiter = a.Delimiter;
    s.LoadFirstRow = a.LoadFirstRow;
    s.JavaCSV = a.JavaCSV;
    rtl::TMemoryStream stream(std::vector<std::uint8_t>(data + 1, data + size));
    try {
        s.LoadFromCSVStream(stream, maxRows);
        Check(s.ColCount() == a.ColCount() && s.RowCount() == a.RowCount());
        for (int r = 0; r < a.RowCount(); ++r)
            for (int c = 0; c < a.ColCount(); ++c) Check(s.Cells(c, r) == a.Cells(c, r));
    } catch (const rtl::Exception&) {
        // "File is empty": the file load read nothing either.
        Check(a.ColCount() == 1 && a.RowCount() == 1 && a.Cells(0, 0).isEmpty());
    }

    if (a.JavaCSV || !gridfilefuzz::SmallEnough(a)) return 0;
    a.Delimiter = u',';
    const QString round = gridfilefuzz::ScratchFile("grid_csv_fuzz", "round.csv");
    a.SaveToCSV(round, true);
    ZOzeVuzuroVize b(nullptr);
    gridfilefuzz::MakeSmall(b);
    b.Delimiter = u',';
    b.LoadFromCSV(round);
    Check(b.RowCount() == a.RowCount());
    for (int r = 0; r < a.RowCount(); ++r)
        for (int c = 0; c < a.ColCount(); ++c)
            Check(b.Cells(c, r) == DocumentedForm(a.Cells(c, r), u',', c == a.ColCount() - 1));
    return 0;
}
