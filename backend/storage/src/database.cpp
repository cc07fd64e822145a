/*
 * Gives typed access to result rows and a shortcut for statements that answer one row. Each strict
 * reader goes through its optional counterpart, which looks the column up by name and checks the
 * type held; null becomes an empty optional there and an error in the strict reader.
 */
#include "backend/storage/src/database.h"

#include <algorithm>

namespace tarvelo::backend::storage {

Row::Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values)
    : _columns(std::move(columns))
    , _values(std::move(values)) {}

const Value& Row::at(const std::string& column) const {
    const auto found = std::find(_columns->begin(), _columns->end(), column);
    if (found == _columns->end())
        throw StorageError("no column " + column);
    // The position in the name list is the index into the values, so both need the same order and
    // length. When two columns share a name, the first is found.
    return _values[static_cast<std::size_t>(found - _columns->begin())];
}

std::string Row::text(const std::string& column) const {
    const auto value = optionalText(column);
    if (!value)
        throw StorageError("column " + column + " is null");
    return *value;
}

std::optional<std::string> Row::optionalText(const std::string& column) const {
    const Value& value = at(column);
    if (std::holds_alternative<std::nullptr_t>(value))
        return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    throw StorageError("column " + column + " is not text");
}

std::int64_t Row::integer(const std::string& column) const {
    const auto value = optionalInteger(column);
    if (!value)
        throw StorageError("column " + column + " is null");
    return *value;
}

std::optional<std::int64_t> Row::optionalInteger(const std::string& column) const {
    const Value& value = at(column);
    if (std::holds_alternative<std::nullptr_t>(value))
        return std::nullopt;
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return *number;
    throw StorageError("column " + column + " is not an integer");
}

double Row::real(const std::string& column) const {
    const auto value = optionalReal(column);
    if (!value)
        throw StorageError("column " + column + " is null");
    return *value;
}

std::optional<double> Row::optionalReal(const std::string& column) const {
    const Value& value = at(column);
    if (std::holds_alternative<std::nullptr_t>(value))
        return std::nullopt;
    if (const auto* number = std::get_if<double>(&value))
        return *number;
    // A whole number may arrive as an integer, so 3 reads as 3.0 here, while integer() refuses a
    // double. Above 2^53 the conversion can round.
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*number);
    throw StorageError("column " + column + " is not a number");
}

std::optional<Row> Transaction::single(const std::string& sql, const std::vector<Value>& params) {
    Rows rows = query(sql, params);
    // Rows after the first are dropped without an error, so a statement that must match one row
    // has to ensure it itself.
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

} // namespace tarvelo::backend::storage
