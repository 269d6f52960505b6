// The database connection and record set over SQLite, against databases the sqlite3 tool makes.
#include "platform/office/database.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/testing/temp_folder.h"

using namespace office;
using namespace office::ado;
namespace fs = std::filesystem;

namespace {

// Three rows picked for what is hard to turn into text: a NULL and an empty string in the same
// column, a negative id, a REAL too large for plain digits and a name with two-byte UTF-8 letters.
// SetUp builds the database anew for each test, so no test sees another's changes.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shell's command -v fails when the tool is not on the path. A skip raised in SetUp
        // keeps the test body from running on a database that was not made.
        if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "the sqlite3 tool is missing";
        db_ = dir_ / "farm.db";
        const fs::path sql = dir_ / "make.sql";
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // script is whole on disk before the shell reads it below.
        std::ofstream(sql) << "CREATE TABLE paddock(id INTEGER, area REAL, name TEXT, note TEXT);\n"
                              "INSERT INTO paddock VALUES(1, 12.5, 'Hill', NULL);\n"
                              "INSERT INTO paddock VALUES(2, 0.1, 'Été', '');\n"
                              "INSERT INTO paddock VALUES(-7, 1e20, 'Flat', 'wet');\n";
        ASSERT_EQ(std::system(("sqlite3 '" + db_.string() + "' < '" + sql.string() + "'").c_str()), 0);
    }
    std::string Connect() const { return "Driver={Microsoft Access Driver (*.mdb)};DBQ=" + db_.string(); }

    // Declared before dir_, because members are initialised in order of declaration and dir_ takes
    // its path from this one.
    os::testing::TTempFolder folder_{"zelto-db"};
    const fs::path dir_ = folder_.Path();
    fs::path db_;
};

TEST_F(DatabaseTest, ReadsFieldsAndRecordsAsText) {
    Connection c;
    c.Open(Connect());
    Recordset rs;
    rs.SetActiveConnection(c);
    rs.Open("SELECT * FROM paddock ORDER BY rowid");
    ASSERT_EQ(rs.FieldCount(), 4);
    EXPECT_EQ(rs.Fields(0).Name(), "id");
    EXPECT_EQ(rs.Fields(3).Name(), "note");
    // ADO's answer for a count that is not known: the rows have to be walked to be counted.
    EXPECT_EQ(rs.RecordCount(), -1);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<long>> sizes;
    // Open leaves the set on the first record, so a row is read before MoveNext. The step past the
    // third row is allowed and turns Eof true.
    while (!rs.Eof()) {
        rows.emplace_back();
        sizes.emplace_back();
        for (int i = 0; i < rs.FieldCount(); ++i) {
            rows.back().push_back(rs.Fields(i).Value());
            sizes.back().push_back(rs.Fields(i).ActualSize());
        }
        rs.MoveNext();
    }
    // NULL and the empty string both read as "", and both have size 0 below, so neither Value nor
    // ActualSize tells them apart here.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "12.5", "Hill", ""}, {"2", "0.1", "Été", ""}, {"-7", "1e+20", "Flat", "wet"}};
    EXPECT_EQ(rows, expected);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0][3], 0) << "NULL";
    EXPECT_EQ(sizes[1][3], 0) << "empty text";
    EXPECT_EQ(sizes[1][2], 5) << "the UTF-8 bytes of Été";
    // The loop stopped past the last row, so there is no value to read and no further step to
    // take. Four columns make 0 to 3 the valid indexes, and 4 is refused.
    EXPECT_THROW(rs.Fields(0).Value(), EOleException) << "no current record after the last";
    EXPECT_THROW(rs.MoveNext(), EOleException);
    EXPECT_THROW(rs.Fields(4), EOleException);
    rs.Close();
    // Once closed, the set refuses even the question whether it is at its end.
    EXPECT_THROW(rs.Eof(), EOleException);
}

TEST_F(DatabaseTest, FailuresCarryTheDatabaseMessage) {
    struct TCase {
        const char* name;
        std::string connection;
        std::string sql;
        std::string message;  // a part of the raised message
    };
    // The first two cases name no database that exists; the others use the fixture's database and
    // fail on their SQL. The messages are compared as substrings, so "too many attached" matches
    // whatever limit SQLite prints after it.
    const std::vector<TCase> cases = {
        {"a missing file", "DBQ=" + (dir_ / "none.db").string(), "SELECT 1", "unable to open database file"},
        {"no database named", "Driver={x}", "SELECT 1", "DBQ"},
        {"bad SQL", Connect(), "SELEKT * FROM paddock", "syntax error"},
        {"a missing table", Connect(), "SELECT * FROM pasture", "no such table: pasture"},
        {"a second statement", Connect(), "SELECT * FROM paddock; DELETE FROM paddock",
         "Characters found after end of SQL statement."},
        {"a write", Connect(), "DELETE FROM paddock", "readonly"},
        {"an attached file", Connect(), "ATTACH '" + (dir_ / "other.db").string() + "' AS o",
         "too many attached"},
    };
    // A new connection and record set for each case, so a failed one cannot affect the next.
    for (const TCase& t : cases) {
        Connection c;
        Recordset rs;
        try {
            c.Open(t.connection);
            rs.SetActiveConnection(c);
            rs.Open(t.sql);
            ADD_FAILURE() << t.name << ": nothing raised";
        } catch (const EOleException& e) {
            EXPECT_NE(e.Message().find(t.message), std::string::npos) << t.name << ": " << e.Message();
        }
        // Holds wherever the exception came from, also when the connection failed and rs.Open was
        // not reached.
        EXPECT_FALSE(rs.IsOpen()) << t.name;
    }
    // SQLite would create other.db if the ATTACH went through, so its absence shows that the
    // statement had no effect.
    EXPECT_FALSE(fs::exists(dir_ / "other.db"));
    EXPECT_FALSE(fs::exists(dir_ / "none.db")) << "opening never creates the file";
    // The refused statements changed nothing.
    Connection c;
    c.Open(Connect());
    Recordset rs;
    rs.SetActiveConnection(c);
    // A count of 3 shows that neither the DELETE alone nor the one behind a semicolon ran. The
    // semicolon at the end here lies inside a comment and does not count as a second statement.
    rs.Open("SELECT count(*) FROM paddock -- trailing comments are fine;");
    EXPECT_EQ(rs.Fields(0).Value(), "3");
}

TEST(DatabasePath, BracedValueMayHoldSemicolons) {
    os::testing::TTempFolder folder{"zelto-db"};
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 tool is missing";
    // Without braces the semicolon would end the DBQ value after the "a".
    const fs::path db = folder.Path() / "a;b.db";
    ASSERT_EQ(
        std::system(("sqlite3 '" + db.string() + "' 'CREATE TABLE t(x); INSERT INTO t VALUES(5);'").c_str()),
        0);
    Connection c;
    // The entry after the closing brace makes the parser find where the braced value ends, not
    // take the rest of the string as the path.
    c.Open("Driver={Microsoft Access Driver (*.mdb)};DBQ={" + db.string() + "};ReadOnly=1");
    Recordset rs;
    rs.SetActiveConnection(c);
    rs.Open("SELECT x FROM t");
    EXPECT_EQ(rs.Fields(0).Value(), "5");
}

}  // namespace
