// A grid of a million rows as a user meets it: loaded from a CSV file, sorted by a number column,
// filtered on a word column and scrolled to its end with the keyboard, on a shown form. Each step
// is checked over every row and its wall time printed, so a step that turns slow at scale shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "grid/core/string_grid.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/ui/testing/harness.h"

namespace grid {
namespace {

constexpr int kRows = 1000000;
constexpr long long kStep = 48271;  // prime to kRows: row i holds the number (i * kStep) % kRows

QString Number(int value) {
    return QString::number(value / 100.0, 'f', 2);
}

// Row i's word: two syllables picked by i, so 19 rows in 100 hold "ze".
std::string Word(int i) {
    static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ze", "pa"};
    return std::string(syllables[i % 10]) + syllables[(i / 10) % 10] + "x";
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(MillionRows, LoadSortFilterAndScrollToTheEnd) {
    os::testing::TTempFolder dir("g78-million");
    const std::filesystem::path file = dir.Path() / "rows.csv";
    int withZe = 0, lastWithZe = -1;  // how many rows the filter keeps, the largest number among them
    {
        std::ofstream out(file, std::ios::binary);
        out << "id,amount,word\r\n";
        for (int i = 0; i < kRows; ++i) {
            const int value = static_cast<int>((i * kStep) % kRows);
            const std::string word = Word(i);
            out << i << ',' << Number(value).toStdString() << ',' << word << "\r\n";
            if (word.find("ze") != std::string::npos) {
                ++withZe;
                lastWithZe = std::max(lastWithZe, value);
            }
        }
    }
    std::unique_ptr<ui::TForm> form(uitest::NewForm(0, 0, 640, 480));
    auto* g = new ZOzeVuzuroVize(form.get());
    g->SetParent(form.get());
    g->SetBounds(0, 0, 620, 460);
    g->SetFixedCols(0);
    g->SetColCount(1);  // the file's fields make the columns

    auto t = std::chrono::steady_clock::now();
    g->LoadFromCSV(QString::fromStdString(file.string()));
    const double load = Seconds(t);
    ASSERT_EQ(g->RowCount(), kRows + 1);
    ASSERT_EQ(g->ColCount(), 3);
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("amount"));
    EXPECT_EQ(g->Cells(2, kRows), QString::fromStdString(Word(kRows - 1)));

    t = std::chrono::steady_clock::now();
    g->Sort(1, sdAscending);
    const double sort = Seconds(t);
    // The numbers are 0 .. kRows - 1 hundredths, each once: row k + 1 holds k, with its id and word.
    int wrong = 0;
    for (int k = 0; k < kRows; ++k) {
        const int r = k + 1, id = g->Cells(0, r).toInt();
        if (g->Cells(1, r) != Number(k) || (id * kStep) % kRows != k ||
            g->Cells(2, r) != QString::fromStdString(Word(id)))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "rows out of order or torn apart by the sort";

    TFilterData& f = g->Filter().Add();
    f.Column = 2;
    f.Data = fcNormal;
    f.Condition = QStringLiteral("*ze*");
    t = std::chrono::steady_clock::now();
    g->SetFilterActive(true);
    const double filter = Seconds(t);
    ASSERT_EQ(g->RowCount() - g->FixedRows(), withZe);
    wrong = 0;
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
        if (!g->Cells(2, r).contains(QStringLiteral("ze")) ||
            (r > g->FixedRows() && g->Cells(1, r).toDouble() <= g->Cells(1, r - 1).toDouble()))
            ++wrong;
    EXPECT_EQ(wrong, 0) << "the filter kept a row without the word or lost the sorted order";

    // Ctrl+End through the form's window, then the paint of the last page.
    g->SetFocus();
    t = std::chrono::steady_clock::now();
    uitest::PressKey(Qt::Key_End, Qt::ControlModifier);
    g->Repaint();
    const double scroll = Seconds(t);
    EXPECT_EQ(g->Row(), g->RowCount() - 1);
    EXPECT_GE(g->TopRow() + g->VisibleRowCount(), g->RowCount() - 1);
    EXPECT_EQ(g->Cells(1, g->Row()), Number(lastWithZe));

    std::printf(
        "1,000,000 rows: load %.2f s, sort by numbers %.2f s, filter %.2f s, scroll to the end %.3f s\n",
        load, sort, filter, scroll);
}

}  // namespace
}  // namespace grid
