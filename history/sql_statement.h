#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Values only ever reach SQL as bound parameters (numbered from 1),
// never as text spliced into the statement.
class SqlStatement {
public:
    SqlStatement(sqlite3* db, std::string_view sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool Prepared() const { return statement_ != nullptr; }

    SqlStatement& Bind(int index, int64_t value);
    SqlStatement& Bind(int index, std::string_view text);
    SqlStatement& Bind(int index, const std::optional<std::string>& text);
    SqlStatement& Bind(int index, std::span<const uint8_t> blob);
    SqlStatement& BindNull(int index);

    // The SQLite result of one step: SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Steps to the end; true when the statement ran to SQLITE_DONE.
    bool Run();
    void Reset();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;
    std::optional<int64_t> OptionalInt(int column) const;
    std::vector<uint8_t> Blob(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
};
