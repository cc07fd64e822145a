#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace tarvelo::backend::storage {

// A parameter or a column value. Booleans travel as 0 or 1.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// A failure of the database itself (not a refused request): the disk, a broken file, a
// constraint the schema enforces.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One result row, read by column name. A column that is missing or of another type throws
// StorageError.
class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values);

    std::string text(const std::string& column) const;
    std::optional<std::string> optionalText(const std::string& column) const;
    std::int64_t integer(const std::string& column) const;
    std::optional<std::int64_t> optionalInteger(const std::string& column) const;
    double real(const std::string& column) const;
    std::optional<double> optionalReal(const std::string& column) const;
    bool flag(const std::string& column) const { return integer(column) != 0; }
    const std::vector<std::string>& columns() const { return *_columns; }
    const std::vector<Value>& values() const { return _values; }

private:
    const Value& at(const std::string& column) const;

    std::shared_ptr<const std::vector<std::string>> _columns;
    std::vector<Value> _values;
};

using Rows = std::vector<Row>;

// Statements inside one transaction. SQL is kept portable: "?" placeholders, standard types
// (TEXT, BIGINT, DOUBLE PRECISION), ON CONFLICT, RETURNING; nothing one engine alone knows.
class Transaction {
public:
    virtual ~Transaction() = default;
    virtual Rows query(const std::string& sql, const std::vector<Value>& params = {}) = 0;
    void execute(const std::string& sql, const std::vector<Value>& params = {}) {
        query(sql, params);
    }
    // The one row a statement answers, or none.
    std::optional<Row> single(const std::string& sql, const std::vector<Value>& params = {});
};

// The backend's database behind one interface (SQLite or PostgreSQL). Every
// statement runs in a transaction; transactions may be asked for from any thread at once and
// are serialised or isolated by the implementation.
class Database {
public:
    virtual ~Database() = default;

    // Runs `work` in one transaction: committed when it returns, rolled back when it throws
    // (the exception is passed on).
    virtual void run(const std::function<void(Transaction&)>& work) = 0;
    // As run(), but no other runAlone() on the same database, from any process, runs beside
    // it: for the schema, which several servers starting at once would otherwise all change.
    virtual void runAlone(const std::function<void(Transaction&)>& work) { run(work); }
    // As run(), for work that only reads: it sees what was committed when it began and may
    // run beside writers, holding none of them up. Writing in it fails.
    virtual void read(const std::function<void(Transaction&)>& work) { run(work); }

    template <typename Work> auto transaction(Work&& work) {
        return invoke([this](const auto& w) { run(w); }, work);
    }
    template <typename Work> auto transactionAlone(Work&& work) {
        return invoke([this](const auto& w) { runAlone(w); }, work);
    }
    template <typename Work> auto reading(Work&& work) {
        return invoke([this](const auto& w) { read(w); }, work);
    }

private:
    template <typename Runner, typename Work> static auto invoke(Runner runner, Work& work) {
        using Result = std::invoke_result_t<Work&, Transaction&>;
        if constexpr (std::is_void_v<Result>) {
            runner(std::function<void(Transaction&)>([&](Transaction& tx) { work(tx); }));
        } else {
            std::optional<Result> result;
            runner(std::function<void(Transaction&)>(
                [&](Transaction& tx) { result.emplace(work(tx)); }));
            return std::move(*result);
        }
    }
};

} // namespace tarvelo::backend::storage
