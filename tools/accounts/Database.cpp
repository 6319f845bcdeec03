/*
 * Wraps SQLite calls so that failures come back as false, empty or zero values instead of
 * exceptions. A Statement is prepared in its constructor, then bound, stepped and read; if
 * preparing fails, its handle stays null and the later calls do nothing. Statements must be gone
 * before their Database, because sqlite3_close refuses while any are unfinalized.
 */
#include "Database.h"

#include <sqlite3.h>

namespace qm::accounts {

namespace {

constexpr int k_BusyTimeoutMs = 5000;  // ms; another connection writing (a second tool) waits, not fails

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : m_Db(db) {
    if (!db || sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_Stmt, nullptr) != SQLITE_OK) {
        m_Stmt = nullptr;
    }
}

Statement::~Statement() { sqlite3_finalize(m_Stmt); }

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may die before Step.
    if (m_Stmt) sqlite3_bind_text(m_Stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (m_Stmt) sqlite3_bind_int64(m_Stmt, index, value);
    return *this;
}

bool Statement::Step() {
    if (!m_Stmt) return false;
    const int result = sqlite3_step(m_Stmt);
    if (result == SQLITE_ROW) return true;
    // Busy, constraint and other errors also return false, but leave Done() false.
    m_Done = result == SQLITE_DONE;
    return false;
}

std::string Statement::Text(int column) const {
    const unsigned char* text = m_Stmt ? sqlite3_column_text(m_Stmt, column) : nullptr;
    if (!text) return {};
    // The byte count is asked for after the text, so it fits the UTF-8 form and keeps embedded
    // zeros.
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(m_Stmt, column)));
}

int64_t Statement::Int(int column) const { return m_Stmt ? sqlite3_column_int64(m_Stmt, column) : 0; }

Database::Database(const std::filesystem::path& file) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &m_Db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed
        // after copying it.
        m_Error = m_Db ? sqlite3_errmsg(m_Db) : "out of memory";
        sqlite3_close(m_Db);
        m_Db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_Db, k_BusyTimeoutMs);
    if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=FULL") ||
        !Execute("PRAGMA foreign_keys=ON")) {
        m_Error = LastError();
        sqlite3_close(m_Db);
        m_Db = nullptr;
    }
}

Database::~Database() { sqlite3_close(m_Db); }

bool Database::Execute(std::string_view sql) {
    if (!m_Db) return false;
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    return sqlite3_exec(m_Db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int64_t Database::Changes() const { return m_Db ? sqlite3_changes64(m_Db) : 0; }

std::string Database::LastError() const { return m_Db ? sqlite3_errmsg(m_Db) : m_Error; }

Transaction::Transaction(Database& db) : m_Db(db) { m_Began = m_Db.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    // Without the m_Began test, a BEGIN refused inside an open transaction would roll back the
    // outer one.
    if (m_Began && !m_Finished) m_Db.Execute("ROLLBACK");
}

bool Transaction::Commit() {
    if (!m_Began || m_Finished) return false;
    m_Finished = m_Db.Execute("COMMIT");
    return m_Finished;
}

}  // namespace qm::accounts
