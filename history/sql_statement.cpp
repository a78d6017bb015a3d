/*
 * Owns one SQLite statement from prepare to finalize. After a successful prepare the caller binds
 * values, then either calls Run or alternates Step with the column readers; Reset makes the
 * statement ready for new values. Column readers return copies, which outlive the next Step.
 */
#include "history/sql_statement.h"

#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqlStatement::~SqlStatement() {
    // Finalizing null does nothing, so a failed prepare needs no test here.
    sqlite3_finalize(statement_);
}

SqlStatement& SqlStatement::Bind(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may be gone before Step.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, const std::optional<std::string>& text) {
    // Only a missing value becomes NULL; an empty string is bound as empty text.
    return text ? Bind(index, std::string_view(*text)) : BindNull(index);
}

SqlStatement& SqlStatement::Bind(int index, std::span<const uint8_t> blob) {
    sqlite3_bind_blob(statement_, index, blob.data(), static_cast<int>(blob.size()),
                      SQLITE_TRANSIENT);
    return *this;
}

SqlStatement& SqlStatement::BindNull(int index) {
    sqlite3_bind_null(statement_, index);
    return *this;
}

int SqlStatement::Step() {
    // A statement that failed to prepare reports misuse, which makes Run return false.
    return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
}

bool SqlStatement::Run() {
    int result = Step();
    while (result == SQLITE_ROW) {
        result = Step();
    }
    return result == SQLITE_DONE;
}

void SqlStatement::Reset() {
    sqlite3_reset(statement_);
    // sqlite3_reset alone keeps the old values; after the clearing, a parameter not bound again is
    // NULL.
    sqlite3_clear_bindings(statement_);
}

int64_t SqlStatement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqlStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    // The length is asked after the text, since it then counts the bytes of the UTF-8 form. NULL
    // reads as empty text; OptionalText tells the two apart.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
}

std::optional<std::string> SqlStatement::OptionalText(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return Text(column);
}

std::optional<int64_t> SqlStatement::OptionalInt(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return Int(column);
}

std::vector<uint8_t> SqlStatement::Blob(int column) const {
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    const auto size = static_cast<size_t>(sqlite3_column_bytes(statement_, column));
    // SQLite gives a null pointer for a zero-length blob as for NULL, so both come back empty.
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}
