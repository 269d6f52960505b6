/*
 * Turns an ADO-style connection string and SQL text into rows of strings through SQLite's C
 * interface. A connection must be open before a record set opens on it, and opening already steps
 * to the first row, so a caller tests for the end, reads fields, then moves on. Stepping
 * overwrites the same field buffers for each row. Fields point back to their record set, whose
 * statement and end flag decide whether a value may be read.
 */
#include "platform/office/database.h"

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

namespace office::ado {
namespace {

const char* const kNoCurrentRecord = "Either BOF or EOF is True, or the current record has been deleted.";

// Only the text is folded to upper case, so the prefix has to be given in capitals.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The value of DBQ among the "key=value;" pairs; braces quote a value holding ';'.
std::string DatabasePath(const std::string& connectionString) {
    std::string_view rest = connectionString;
    while (!rest.empty()) {
        while (!rest.empty() && (rest.front() == ';' || rest.front() == ' ')) rest.remove_prefix(1);
        const bool isDbq = StartsWithNoCase(rest, "DBQ=");
        size_t end;
        // For "DBQ={a;b.db}" the '=' is at 3 and the closing brace at 11, so 6 characters from
        // position 5 are taken: "a;b.db".
        if (const size_t eq = rest.find('=');
            eq != std::string_view::npos && eq + 1 < rest.size() && rest[eq + 1] == '{') {
            end = rest.find('}', eq + 2);
            if (isDbq) {
                if (end == std::string_view::npos) break;
                return std::string(rest.substr(eq + 2, end - eq - 2));
            }
            // Searching from the closing brace keeps a ';' inside another key's braces from being
            // taken for the end of its pair.
            end = end == std::string_view::npos ? rest.size() : rest.find(';', end);
        } else {
            end = rest.find(';');
            if (isDbq) return std::string(rest.substr(4, end == std::string_view::npos ? end : end - 4));
        }
        if (end == std::string_view::npos) break;
        // The ';' stays at the front and is stripped at the top of the next pass.
        rest.remove_prefix(end);
    }
    throw EOleException("The connection string names no database file (DBQ=)");
}

// What SQLite leaves after a statement: true when only blanks, semicolons and comments remain.
bool OnlyBlanksAfter(std::string_view tail) {
    // A line comment without a newline, or a block comment never closed, runs to the end of the
    // text and counts as blank.
    size_t i = 0;
    while (i < tail.size()) {
        const char c = tail[i];
        if (std::isspace(static_cast<unsigned char>(c)) || c == ';') {
            ++i;
        } else if (tail.substr(i, 2) == "--") {
            const size_t nl = tail.find('\n', i);
            i = nl == std::string_view::npos ? tail.size() : nl + 1;
        } else if (tail.substr(i, 2) == "/*") {
            const size_t close = tail.find("*/", i + 2);
            i = close == std::string_view::npos ? tail.size() : close + 2;
        } else {
            return false;
        }
    }
    return true;
}

// The shortest text that reads back as the same double, with '.' as SQLite writes reals.
std::string RealText(double v) {
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room. Whole values carry no point: 2.0 gives "2".
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}

}  // namespace

// ---- Connection ----------------------------------------------------------------------------

Connection::~Connection() {
    Close();
}

void Connection::Open(const std::string& connectionString) {
    if (IsOpen()) throw EOleException("The connection is already open");
    const std::string path = DatabasePath(connectionString);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it holds the detailed
        // message and must still be closed. It is null only when none could be allocated, and
        // closing null does nothing.
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw EOleException("Cannot open the database '" + path + "': " + message);
    }
    // Read-only, and no way out of this one file: no attached databases, no extensions.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Stored only after success, so a failed attempt leaves the connection closed and free to be
    // opened again.
    db_ = db;
}

void Connection::Close() {
    // A record set still open keeps the database until it is finalized.
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// ---- Field ---------------------------------------------------------------------------------

long Field::ActualSize() const {
    owner_->CheckCurrent();
    return size_;
}

// The reference is to the field's own buffer, which the next step overwrites; copy the text to
// keep it past MoveNext.
const std::string& Field::Value() const {
    owner_->CheckCurrent();
    return value_;
}

// ---- Recordset -----------------------------------------------------------------------------

Recordset::~Recordset() {
    Close();
}

void Recordset::Open(const std::string& sql) {
    if (IsOpen()) throw EOleException("The record set is already open");
    if (connection_ == nullptr || !connection_->IsOpen())
        throw EOleException("The record set has no open connection");
    sqlite3* db = connection_->Handle();
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK)
        throw EOleException(sqlite3_errmsg(db));
    // Blank or comment-only SQL prepares without error but yields no statement.
    if (stmt == nullptr) throw EOleException("The SQL text holds no statement");
    if (!OnlyBlanksAfter(std::string_view(tail, static_cast<size_t>(sql.c_str() + sql.size() - tail)))) {
        sqlite3_finalize(stmt);
        throw EOleException("Characters found after end of SQL statement.");
    }
    // From here Close owns the finalizing, which the catch below relies on.
    stmt_ = stmt;
    fields_.clear();
    const int n = sqlite3_column_count(stmt);
    fields_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        // Copied because SQLite's name pointer lasts no longer than the statement.
        fields_[static_cast<size_t>(i)].name_ = name != nullptr ? name : "";
        fields_[static_cast<size_t>(i)].owner_ = this;
    }
    try {
        // Loads the first row, or sets the end flag at once for an empty result. A failure here
        // finalizes the statement, so the record set does not stay half open.
        Step();
    } catch (...) {
        Close();
        throw;
    }
}

void Recordset::Close() {
    // The fields are kept, so FieldCount still gives the old count after closing, while Fields and
    // the values refuse access.
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
}

void Recordset::CheckOpen() const {
    if (!IsOpen()) throw EOleException("Operation is not allowed when the object is closed.");
}

void Recordset::CheckCurrent() const {
    CheckOpen();
    if (eof_) throw EOleException(kNoCurrentRecord);
}

const Field& Recordset::Fields(int index) const {
    CheckOpen();
    if (index < 0 || index >= FieldCount())
        throw EOleException(
            "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return fields_[static_cast<size_t>(index)];
}

long Recordset::RecordCount() const {
    CheckOpen();
    // ADO's answer for a count that cannot be determined.
    return -1;
}

bool Recordset::Eof() const {
    CheckOpen();
    return eof_;
}

void Recordset::MoveNext() {
    // Stepping a finished statement again would make SQLite restart it from the first row, so
    // moving past the end must throw instead.
    CheckCurrent();
    Step();
}

void Recordset::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) {
        eof_ = true;
        return;
    }
    if (rc != SQLITE_ROW) throw EOleException(sqlite3_errmsg(connection_->Handle()));
    eof_ = false;
    for (int i = 0; i < FieldCount(); ++i) {
        Field& f = fields_[static_cast<size_t>(i)];
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_NULL:
                f.value_.clear();
                f.size_ = 0;
                break;
            case SQLITE_INTEGER:
                f.value_ = std::to_string(sqlite3_column_int64(stmt_, i));
                // The size is that of the stored 64-bit number, not of its text: 42 gives "42"
                // with size 8.
                f.size_ = 8;
                break;
            case SQLITE_FLOAT:
                f.value_ = RealText(sqlite3_column_double(stmt_, i));
                f.size_ = 8;
                break;
            default: {
                // Text and blobs both come here. The text must be fetched before the byte count,
                // since fetching may convert the value and change its length. Assigning by length
                // keeps embedded zero bytes, and a null pointer becomes empty text.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                const int bytes = sqlite3_column_bytes(stmt_, i);
                f.value_.assign(text != nullptr ? text : "",
                                text != nullptr ? static_cast<size_t>(bytes) : 0);
                f.size_ = static_cast<long>(f.value_.size());
            }
        }
    }
}

}  // namespace office::ado
