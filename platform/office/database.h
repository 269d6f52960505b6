#pragma once
// The database connection and record set the grid's database import calls, over SQLite: the
// database is the SQLite file named after "DBQ=" in the connection string, opened read-only. One
// statement runs per record set; values are read as text. Every failure raises EOleException
// with the database's own message.
#include <memory>
#include <string>
#include <vector>

#include "platform/office/workbook.h"

struct sqlite3;
struct sqlite3_stmt;

namespace office::ado {

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "...;DBQ=<path>[;...]" (the value may be braced: "DBQ={a;b.db}"); the file must exist.
    void Open(const std::string& connectionString);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Field {
public:
    const std::string& Name() const { return name_; }
    // The bytes of the current value: 0 for NULL and for empty text.
    long ActualSize() const;
    // The current value as text; NULL gives "".
    const std::string& Value() const;

private:
    friend class Recordset;
    const class Recordset* owner_ = nullptr;
    std::string name_;
    std::string value_;
    long size_ = 0;
};

class Recordset {
public:
    Recordset() = default;
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void SetActiveConnection(Connection& connection) { connection_ = &connection; }
    // Runs one statement; anything but blanks, semicolons and comments after it is refused
    // ("Characters found after end of SQL statement.").
    void Open(const std::string& sql);
    void Close();
    bool IsOpen() const { return stmt_ != nullptr; }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // 0-based.
    const Field& Fields(int index) const;
    // Stepping never knows the count in advance.
    long RecordCount() const;
    bool Eof() const;
    void MoveNext();

private:
    friend class Field;
    void CheckOpen() const;
    void CheckCurrent() const;
    void Step();

    Connection* connection_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<Field> fields_;
    bool eof_ = true;
};

}  // namespace office::ado
