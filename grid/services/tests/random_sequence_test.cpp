// A long random sequence of structural edits, sorts and unsorts on a grid with cell properties,
// cell graphics, hidden rows and hidden columns, checked after every step against a plain model:
// texts, properties, the hidden rows and the sort cross reference. Run in the sanitizer build, it
// also shows that every properties object (and its graphic) is freed exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "grid/core/string_grid.h"

namespace grid {
namespace {

// Puts a grid and a plain model through the same random edits and compares the two after each one.
// The test body alternates Step, which picks an edit and applies it to both G and M, with Check,
// which reads the grid back cell by cell. Shown is indexed by displayed row and Hidden by real
// row, counting the hidden ones; DisplToReal leads from the first to the second. XRef is changed
// by sorts and unsorts alone, and applies only while its length equals that of Shown.
constexpr int kCols = 5;   // real columns; column 4 holds a unique id, so every sort has one order
constexpr int kIdCol = 4;  // and 2 and 4 are hidden

struct TCellModel {
    // Text and properties are separate: setting a text leaves Props alone, while clearing a cell
    // resets both.
    QString Text;
    bool Props = false;
    ui::TColor Colour = ui::clNone;  // clNone: the colour new properties start with
    QString Comment;
};
using TRowModel = std::array<TCellModel, kCols>;

struct TModel {
    std::vector<TRowModel> Shown;  // displayed order, row 0 the header
    // Keyed by real row index. The ascending order of the map is what DisplToReal relies on and
    // what Check compares the grid's hidden items against.
    std::map<int, TRowModel> Hidden;
    // Empty until the first sort. Entry i is the row that displayed row i came from, and entry 0
    // stays 0 because the header is not sorted.
    std::vector<int> XRef;  // what the grid's sort cross reference must hold
    // Indexed by real column and swapped together with the column contents, so that Value and
    // CompareCell keep treating each column by the kind of data it holds.
    std::array<bool, kCols> Numeric{false, false, true, true, true};

    // Walks the hidden indexes upwards and steps over each one at or before the row reached so
    // far. With rows 2 and 3 hidden, displayed row 2 becomes 3, then 4, while displayed row 1
    // stays 1. The result is never a hidden index, and a d equal to the number of shown rows gives
    // the place just after the last row.
    int DisplToReal(int d) const {
        int r = d;
        for (const auto& [idx, row] : Hidden) {
            if (idx > r) break;
            ++r;
        }
        return r;
    }
    int HiddenBelow(int real) const {
        return static_cast<int>(
            std::count_if(Hidden.begin(), Hidden.end(), [&](const auto& h) { return h.first < real; }));
    }
    // A removed real row lowers the real index of every hidden row after it, and a row inserted at
    // a real index raises those from there on (a row inserted at a shown row goes below the hidden
    // rows just above it).
    void RemoveReal(int real) { Shift(real + 1, -1); }
    void InsertReal(int real) { Shift(real, 1); }
    void Shift(int from, int by) {
        // The keys of a map cannot be changed in place, so the moved rows go into a new one. No
        // two keys collide: with rows 2 and 5 hidden, removing real row 4 gives 2 and 4, and row 4
        // was a shown one.
        std::map<int, TRowModel> moved;
        for (auto& [idx, row] : Hidden) moved[idx >= from ? idx + by : idx] = row;
        Hidden = moved;
    }
};

// The comparison the grid's automatic style makes for this data: numbers (positive) or empty
// texts in the number columns, lower-case words or empty texts in the others.
int CompareCell(const QString& a, const QString& b, bool numeric) {
    // As numbers 9 comes before 10, where a text comparison would put it after. If either text is
    // empty the text comparison below decides, so an empty cell comes before a filled one.
    if (numeric && !a.isEmpty() && !b.isEmpty()) {
        const int x = a.toInt(), y = b.toInt();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

class TSequence {
public:
    // The fixed seed makes a failing sequence repeatable with the same standard library. The cells
    // are filled before any column is hidden, and the model's XRef stays empty as nothing has been
    // sorted.
    TSequence() : FRandom(41) {
        G.SetColCount(kCols);
        G.SetRowCount(13);
        G.SetFixedRows(1);
        G.SetFixedCols(0);
        TRowModel header;
        for (int c = 0; c < kCols; ++c)
            header[static_cast<std::size_t>(c)].Text = QStringLiteral("h%1").arg(c);
        M.Shown.push_back(header);
        for (int r = 1; r < 13; ++r) M.Shown.push_back(NewRow());
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < kCols; ++c)
                G.SetCells(c, r, M.Shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].Text);
        G.HideColumn(2);
        G.HideColumn(kIdCol);
    }

    ZOzeVuzuroVize G{nullptr};
    TModel M;

    int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(FRandom); }

    // About one value in six is empty, and the ranges are small (1 to 30, or one or two letters
    // from a to c), so equal cells are common and sorts often have to go on to later columns.
    QString Value(int col) {
        if (M.Numeric[static_cast<std::size_t>(col)])
            return Pick(0, 5) == 0 ? QString() : QString::number(Pick(1, 30));
        if (Pick(0, 5) == 0) return QString();
        QString word;
        for (int n = Pick(1, 2); n > 0; --n) word += QChar(u'a' + Pick(0, 2));
        return word;
    }

    TRowModel NewRow() {
        TRowModel row;
        for (int c = 0; c < kCols; ++c) row[static_cast<std::size_t>(c)].Text = Value(c);
        // Replaces the random value with a running number, which makes the row unique.
        row[kIdCol].Text = QString::number(++FNextId);
        return row;
    }

    // Skips the header. It needs at least one data row; removing and hiding stop at three shown
    // rows, so two are always left.
    int DataRow() { return Pick(1, static_cast<int>(M.Shown.size()) - 1); }

    // One random step on the grid and the model; its name for the trace.
    std::string Step() {
        const int rows = static_cast<int>(M.Shown.size());
        switch (Pick(0, 11)) {
            case 0: {
                // The upper end is rows, not rows - 1, so a row can also be appended after the
                // last one.
                const int d = Pick(1, rows);
                G.InsertRows(d, 1);
                // XRef is left as it is, here and in the other edits that change the row count, so
                // its length no longer fits until the count returns to it or a sort starts it
                // afresh.
                M.InsertReal(M.DisplToReal(d));
                TRowModel row = NewRow();
                for (int c = 0; c < kCols; ++c) G.SetCells(c, d, row[static_cast<std::size_t>(c)].Text);
                M.Shown.insert(M.Shown.begin() + d, row);
                return "insert " + std::to_string(d);
            }
            case 1: {
                if (rows <= 3) return "no removal";
                const int d = DataRow();
                // Both calls must have the same effect, so the model does not distinguish them.
                if (Pick(0, 1))
                    G.RemoveRows(d, 1);
                else
                    G.DeleteRowRange(d, 1);
                M.RemoveReal(M.DisplToReal(d));
                M.Shown.erase(M.Shown.begin() + d);
                return "remove " + std::to_string(d);
            }
            case 2: {
                // Displayed columns 0..2 are real columns 0, 1 and 3.
                const int real[] = {0, 1, 3};
                int c1 = Pick(0, 2), c2 = Pick(0, 2), r1 = DataRow(), r2 = DataRow();
                if (c2 < c1) std::swap(c1, c2);
                if (r2 < r1) std::swap(r1, r2);
                // Takes displayed columns, so a rectangle over displayed columns 1 and 2 clears
                // real columns 1 and 3 and must leave the hidden column 2 between them untouched.
                G.ClearRect(c1, r1, c2, r2);
                for (int r = r1; r <= r2; ++r)
                    for (int c = c1; c <= c2; ++c)
                        M.Shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(real[c])] = {};
                return "clear";
            }
            case 3: {
                // The id column is left out, since a changed id could repeat and leave the sort
                // order open.
                const int d = DataRow(), c = Pick(0, 3);
                const QString text = Value(c);
                G.SetCellEx(c, d, text);
                M.Shown[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)].Text = text;
                return "text";
            }
            case 4: {
                const int d = DataRow(), c = Pick(0, kCols - 1);
                TCellModel& cell = M.Shown[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)];
                // Either branch gives the cell a properties object, and it keeps an earlier colour
                // or comment when the other one is set.
                cell.Props = true;
                if (Pick(0, 1)) {
                    cell.Colour = static_cast<ui::TColor>(Pick(1, 0xFFFFFF));
                    G.SetColors(c, d, cell.Colour);
                } else {
                    cell.Comment = QStringLiteral("note %1").arg(Pick(0, 99));
                    G.AddComment(c, d, cell.Comment);
                }
                return "properties";
            }
            case 5: {
                const int a = DataRow(), b = DataRow();
                // XRef does not follow the swap, so a later unsort moves rows by their present
                // position.
                G.SwapRows(a, b);
                std::swap(M.Shown[static_cast<std::size_t>(a)], M.Shown[static_cast<std::size_t>(b)]);
                return "swap rows";
            }
            case 6: {
                const int a = Pick(0, 3), b = Pick(0, 3);
                G.SwapColumns(a, b);
                auto swapIn = [&](TRowModel& row) {
                    std::swap(row[static_cast<std::size_t>(a)], row[static_cast<std::size_t>(b)]);
                };
                for (TRowModel& row : M.Shown) swapIn(row);
                // Hidden rows take part too, or they would come back with their cells in the old
                // columns.
                for (auto& [idx, row] : M.Hidden) swapIn(row);
                std::swap(M.Numeric[static_cast<std::size_t>(a)], M.Numeric[static_cast<std::size_t>(b)]);
                return "swap columns";
            }
            case 7:
            case 8: {
                const int col = Pick(0, 3);
                const TSortDirection dir = Pick(0, 1) ? sdDescending : sdAscending;
                G.Sort(col, dir);
                Sort(col, dir);
                return "sort " + std::to_string(col);
            }
            case 9: {
                G.QUnSort();
                // Without a fitting cross reference an unsort must change nothing. Otherwise each
                // row goes to the place its entry names: with XRef 0, 3, 1, 2 row 1 goes to 3, row
                // 2 to 1 and row 3 to 2. XRef then becomes the identity, so a second unsort has no
                // effect.
                if (M.XRef.size() == M.Shown.size()) {
                    std::vector<TRowModel> back(M.Shown.size());
                    for (std::size_t i = 0; i < M.Shown.size(); ++i)
                        back[static_cast<std::size_t>(M.XRef[i])] = M.Shown[i];
                    M.Shown = back;
                    for (std::size_t i = 0; i < M.XRef.size(); ++i) M.XRef[i] = static_cast<int>(i);
                }
                return "unsort";
            }
            case 10: {
                if (rows <= 3) return "no hiding";
                const int d = DataRow(), real = M.DisplToReal(d);
                // Takes real indexes. Hiding does not renumber real rows, so the other keys of
                // Hidden stay valid.
                G.HideRows(real, real);
                M.Hidden[real] = M.Shown[static_cast<std::size_t>(d)];
                M.Shown.erase(M.Shown.begin() + d);
                return "hide " + std::to_string(real);
            }
            default: {
                if (M.Hidden.empty()) return "nothing to show";
                auto it = M.Hidden.begin();
                std::advance(it, Pick(0, static_cast<int>(M.Hidden.size()) - 1));
                const int idx = it->first;
                // Copied because erasing the entry destroys it.
                const TRowModel row = it->second;
                G.UnHideRow(idx);
                M.Hidden.erase(it);
                // The displayed place is the real index less the hidden rows before it: with row 2
                // still hidden, showing row 5 puts it at 4. The cap keeps the insertion within the
                // vector.
                const int d = std::min(idx - M.HiddenBelow(idx), static_cast<int>(M.Shown.size()));
                M.Shown.insert(M.Shown.begin() + d, row);
                return "show " + std::to_string(idx);
            }
        }
    }

    // A cross reference of the wrong length restarts as the identity. One that fits is carried
    // along with its rows, so after several sorts an unsort still goes back to the order before
    // the first.
    void Sort(int col, TSortDirection dir) {
        if (M.XRef.size() != M.Shown.size()) {
            M.XRef.resize(M.Shown.size());
            for (std::size_t i = 0; i < M.XRef.size(); ++i) M.XRef[i] = static_cast<int>(i);
        }
        std::vector<std::pair<TRowModel, int>> rows;
        for (std::size_t i = 1; i < M.Shown.size(); ++i) rows.emplace_back(M.Shown[i], M.XRef[i]);
        std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            // Ties are settled by the columns to the right, in the same direction, ending at the
            // unique id. No two rows compare equal, so it does not matter that std::sort is not
            // stable.
            for (int c = col; c < kCols; ++c) {
                const auto k = static_cast<std::size_t>(c);
                const int res = CompareCell(a.first[k].Text, b.first[k].Text, M.Numeric[k]);
                if (res != 0) return dir == sdAscending ? res < 0 : res > 0;
            }
            return false;
        });
        for (std::size_t i = 0; i < rows.size(); ++i) {
            M.Shown[i + 1] = rows[i].first;
            M.XRef[i + 1] = rows[i].second;
        }
    }

    // Hidden rows pass row -1, which skips the owner check. A colour still at clNone in the model
    // is not compared.
    void CheckCell(const TCellModel& want, const QString& text, TCellProperties* props, int col, int row) {
        EXPECT_EQ(text, want.Text) << "column " << col << ", row " << row;
        ASSERT_EQ(props != nullptr, want.Props) << "column " << col << ", row " << row;
        if (!props) return;
        if (want.Colour != ui::clNone) {
            EXPECT_EQ(props->BrushColor(), want.Colour);
        }
        // Gives null when there is no graphic or one of another type; the model must then have no
        // comment.
        const auto* graphic = dynamic_cast<const TCellGraphic*>(props->GraphicObject());
        EXPECT_EQ(graphic ? graphic->CellComment() : QString(), want.Comment);
        if (row >= 0) {
            EXPECT_EQ(props->OwnerRow(), row);
            EXPECT_EQ(props->OwnerCol(), col);
        }
        // FSeen covers shown and hidden cells of one Check, so an object left behind in its old
        // cell by a move is caught here.
        EXPECT_TRUE(FSeen.insert(props).second) << "a properties object in two cells";
    }

    void Check() {
        FSeen.clear();
        // Fatal, because the loop below indexes the model by the grid's row count.
        ASSERT_EQ(G.RowCount(), static_cast<int>(M.Shown.size()));
        for (int r = 0; r < G.RowCount(); ++r)
            for (int c = 0; c < kCols; ++c)
                CheckCell(M.Shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], G.Cells(c, r),
                          G.GetGridObject(c, r), c, r);
        ASSERT_EQ(G.NumHiddenRows(), static_cast<int>(M.Hidden.size()));
        auto want = M.Hidden.begin();
        for (const auto& item : G.GridItems()) {
            ASSERT_EQ(item->Idx, want->first);
            for (int c = 0; c < kCols; ++c)
                CheckCell(want->second[static_cast<std::size_t>(c)], item->Texts[c],
                          item->Objects[static_cast<std::size_t>(c)], c, -1);
            ++want;
        }
        EXPECT_EQ(G.SortRowXRef().Values(), M.XRef);
        // Reading beyond the last row must give an empty text and no object.
        for (int c = 0; c < kCols; ++c) {
            EXPECT_TRUE(G.Cells(c, G.RowCount() + 1).isEmpty());
            EXPECT_EQ(G.GetGridObject(c, G.RowCount() + 1), nullptr);
        }
    }

private:
    std::mt19937 FRandom;
    int FNextId = 0;
    std::set<const TCellProperties*> FSeen;
};

TEST(RandomSequence, GridAgreesWithAPlainModelAfterEveryStep) {
    TSequence s;
    s.Check();
    std::map<std::string, int> kinds;
    for (int step = 0; step < 2000; ++step) {
        const std::string name = s.Step();
        // Counts by the first word, so both swaps share one count, while steps that did nothing
        // ("no removal", "no hiding", "nothing to show") do not count as the edit they skipped.
        ++kinds[name.substr(0, name.find(' '))];
        SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
        s.Check();
        // A fatal failure leaves only the function it occurs in, so the loop has to stop itself
        // before stepping on from a state that no longer matches.
        if (::testing::Test::HasFatalFailure()) return;
    }
    // The sequence did what it is meant to: every kind of step ran many times.
    for (const char* kind : {"insert", "remove", "clear", "sort", "unsort", "hide", "show", "swap"})
        EXPECT_GT(kinds[kind], 20) << kind;
}

}  // namespace
}  // namespace grid
