#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace tarvelo::local_store {

// A refused argument: message() is the exact text; name() and invalidValue() are set when
// the refusal is about one named field (what() then reads "Invalid argument (name): ...").
class ArgumentError : public std::invalid_argument {
public:
    explicit ArgumentError(const QString& message);
    ArgumentError(const QString& name, const QString& invalidValue, const QString& message);

    const QString& message() const { return _message; }
    const QString& name() const { return _name; }
    const std::optional<QString>& invalidValue() const { return _invalidValue; }

private:
    QString _message;
    QString _name;
    std::optional<QString> _invalidValue;
};

// One saved capture as the host's journal holds it. Plain value; toString is its debug form.
struct JournalEntry {
    std::int64_t seq = 0;
    QString clientRowId;
    QString installId;
    QString surfaceUnit;
    QString targetLanguage;
    std::optional<QString> contextText;
    std::optional<QString> contextLanguage;
    std::optional<std::int64_t> spanStart;
    std::optional<std::int64_t> spanEnd;
    QString source;
    std::int64_t capturedAt = 0;

    // Reads a journal line's map (camelCase keys, or snake_case where the camelCase key is
    // absent) and validates it. Throws ArgumentError on the first field of the wrong kind,
    // or when validate() refuses the entry.
    static JournalEntry fromMap(const QVariantMap& map);

    // Throws ArgumentError when the entry is inconsistent: an unknown source, an unpaired
    // span, a negative start or an end before the start.
    void validate() const;

    QString toString() const;
    bool operator==(const JournalEntry&) const = default;
};

} // namespace tarvelo::local_store
