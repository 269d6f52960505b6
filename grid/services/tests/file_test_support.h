#pragma once
// What the file-format tests share: a grid filled from a table of texts, files read and written
// as bytes, and the independent readers (Debian's Python with its csv, json, xml.etree and
// html5lib modules, xmllint) run over what the grid wrote.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"
#include "platform/os/testing/temp_folder.h"

namespace grid::filetest {

inline QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Rows of cell texts, written into the grid from (0, 0); the counts follow the table.
inline void Fill(ZOzeVuzuroVize& g, const std::vector<std::vector<QString>>& rows) {
    int cols = 1;
    for (const auto& r : rows) cols = std::max(cols, static_cast<int>(r.size()));
    g.SetColCount(cols);
    g.SetRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) g.SetCells(c, r, rows[r][c]);
}

// The grid's texts from (0, 0) over its counts.
inline std::vector<std::vector<QString>> Texts(ZOzeVuzuroVize& g) {
    std::vector<std::vector<QString>> out;
    for (int r = 0; r < g.RowCount(); ++r) {
        std::vector<QString> row;
        for (int c = 0; c < g.ColCount(); ++c) row.push_back(g.Cells(c, r));
        out.push_back(row);
    }
    return out;
}

// The grid a refused load must leave as it was: 4 x 5, holding "kept" at (1, 1).
inline void MarkGrid(ZOzeVuzuroVize& g) {
    g.SetColCount(4);
    g.SetRowCount(5);
    g.SetCells(1, 1, QStringLiteral("kept"));
}
inline bool GridAsMarked(ZOzeVuzuroVize& g) {
    return g.ColCount() == 4 && g.RowCount() == 5 && g.Cells(1, 1) == QStringLiteral("kept");
}

// A load past one of the formats' bounds: it raises an error that check accepts and leaves the grid
// as it was.
inline void ExpectRefusedWithTheGridAsItWas(const std::function<void(ZOzeVuzuroVize&)>& load,
                                            const std::function<void(const rtl::Exception&)>& check) {
    ZOzeVuzuroVize g(nullptr);
    MarkGrid(g);
    try {
        load(g);
        ADD_FAILURE() << "loaded";
    } catch (const rtl::Exception& e) {
        check(e);
    }
    EXPECT_TRUE(GridAsMarked(g)) << g.ColCount() << " x " << g.RowCount() << ", "
                                 << g.Cells(1, 1).toStdString();
}
// The same with the grid's own error and its whole message.
inline void ExpectRefusedWithTheGridAsItWas(const std::function<void(ZOzeVuzuroVize&)>& load,
                                            const std::string& message) {
    ExpectRefusedWithTheGridAsItWas(load, [&](const rtl::Exception& e) {
        EXPECT_NE(dynamic_cast<const VEvuDiraVeduz*>(&e), nullptr) << e.what();
        EXPECT_EQ(message, e.what());
    });
}

// Runs a command and answers its standard output; exitCode receives its exit status.
inline std::string Run(const std::string& command, int& exitCode) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        exitCode = -1;
        return out;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Runs a Python script (written to a file in folder) with Debian's Python and the arguments;
// answers its standard output and fails the test on a non-zero exit.
inline std::string Python(const std::filesystem::path& folder, const std::string& script,
                          const std::vector<std::string>& args = {}) {
    static int count = 0;
    const std::filesystem::path file = folder / ("script" + std::to_string(++count) + ".py");
    WriteBytes(file, script);
    std::string command = "/usr/bin/python3 '" + file.string() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1";
    int code = 0;
    const std::string out = Run(command, code);
    EXPECT_EQ(code, 0) << out;
    return out;
}

}  // namespace grid::filetest
