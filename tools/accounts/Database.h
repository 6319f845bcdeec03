#pragma once
// A thin owner of one SQLite connection and its prepared statements. Every value reaches SQL as a
// bound parameter, never as text pasted into a statement.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qm::accounts {

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return m_Stmt != nullptr; }
    // Parameters count from 1, as SQLite numbers them.
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, int64_t value);
    // One step: true while a row is there. `Done()` tells whether the statement ran to its end
    // without an error.
    bool Step();
    bool Done() const { return m_Done; }
    std::string Text(int column) const;
    int64_t Int(int column) const;

private:
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Stmt = nullptr;
    bool m_Done = false;
};

class Database {
public:
    // Opens (or makes) the file in write-ahead mode with full synchronous commits, so that an
    // answered request is on the disk even if the process is killed right after.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool Open() const { return m_Db != nullptr; }
    const std::string& Error() const { return m_Error; }
    sqlite3* Handle() const { return m_Db; }

    // Runs statements that take no parameters (the schema, BEGIN, COMMIT).
    bool Execute(std::string_view sql);
    // Rows changed by the last statement.
    int64_t Changes() const;
    std::string LastError() const;

private:
    sqlite3* m_Db = nullptr;
    std::string m_Error;
};

// BEGIN IMMEDIATE on construction; rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Began() const { return m_Began; }
    bool Commit();

private:
    Database& m_Db;
    bool m_Began = false;
    bool m_Finished = false;
};

}  // namespace qm::accounts
