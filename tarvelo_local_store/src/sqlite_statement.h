#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace tarvelo::local_store::sqlite {

struct Connection;

// One prepared statement with positional "?" parameters (numbered from 1) and, after a
// step that answered true, the current row's columns by name. Move-only; made by
// Database::prepare. Ending it hands the compiled statement back to its connection for
// reuse, so the same SQL is compiled once. Every failure throws sqlite::Error. Use it on
// the thread that uses its Database.
class Statement {
public:
    Statement(std::shared_ptr<Connection> connection, std::string sql, sqlite3_stmt* stmt);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& value);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, const std::optional<QString>& value);
    Statement& bind(int index, const std::optional<std::int64_t>& value);

    // Binds the arguments to parameters 1, 2, ... in order.
    template <typename... Args> Statement& bindAll(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Runs to the next row: true when a row is ready to read, false when the statement is done.
    bool step();
    // Runs a statement that answers no rows to its end, then makes it ready to run again.
    void run();
    // Makes the statement ready to run again with new bindings.
    void reset();

    // Columns of the current row. A name the statement does not answer, or a value of
    // another kind (NULL included, for the non-optional forms), throws.
    bool isNull(std::string_view column) const;
    QString text(std::string_view column) const;
    std::int64_t integer(std::string_view column) const;
    std::optional<QString> optionalText(std::string_view column) const;
    std::optional<std::int64_t> optionalInteger(std::string_view column) const;

private:
    int columnIndex(std::string_view column) const;
    [[noreturn]] void fail(int code) const;
    void release() noexcept;

    std::shared_ptr<Connection> _connection;
    std::string _sql;
    sqlite3_stmt* _stmt = nullptr;
    std::vector<std::string> _columns;
};

} // namespace tarvelo::local_store::sqlite
