#pragma once
// What the fuzz targets of the grid's text files share: the offscreen Qt application a grid needs,
// the input's leading flag byte, the input written to a file of the process's own, and grids made
// small and compared cell by cell.
#include <QApplication>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input_file.h"
#include "grid/core/string_grid.h"

namespace gridfilefuzz {

inline void StartQt(const char* name) {
    static QApplication* app = [name] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static std::string programName = name;
        static char* argv[] = {programName.data(), nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// A grid of one row and one column, so the counts are the load's own.
inline void MakeSmall(grid::ZOzeVuzuroVize& g) {
    g.SetColCount(1);
    g.SetRowCount(1);
}

// Loads larger than this many cells skip the round trips (they would only be slow).
constexpr long long kMaxRoundTripCells = 20000;

inline bool SmallEnough(grid::ZOzeVuzuroVize& g) {
    return static_cast<long long>(g.ColCount()) * g.RowCount() <= kMaxRoundTripCells;
}

// The input after its flag byte as the file the loader reads.
inline QString InputFile(const char* target, const std::uint8_t* data, std::size_t size) {
    static const std::string path = (fuzz::ProcessFolder(target) / "input.txt").string();
    fuzz::WriteInput(path, data, size);
    return QString::fromStdString(path);
}

inline QString ScratchFile(const char* target, const char* name) {
    return QString::fromStdString((fuzz::ProcessFolder(target) / name).string());
}

// A lone surrogate as the UTF-16 decoders give it back: U+FFFD.
inline QString WithoutLoneSurrogates(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else {
            out += c.isSurrogate() ? QChar(0xFFFD) : c;
        }
    }
    return out;
}

}  // namespace gridfilefuzz
