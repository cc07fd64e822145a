#include "capture_native/host/capture/journal/journal_line.h"

#include "tarvelo_text_rules/src/json_nesting.h"

#include <QString>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

namespace tarvelo::host {
namespace {

using nlohmann::json;

// The keys a journal line is written with.
constexpr std::array<std::string_view, 11> kKnownKeys{
    "capturedAt", "clientRowId", "contextLanguage", "contextText", "installId",     "seq",
    "source",     "spanEnd",     "spanStart",       "surfaceUnit", "targetLanguage"};

// Collects the top-level scalars of known keys as the parser meets them; the parser keeps
// its own stack, so no nesting depth reaches this one's.
class LineReader final : public nlohmann::json_sax<json> {
public:
    bool null() override { return value(QVariant()); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override {
        return value(QVariant::fromValue(qint64(v)));
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (v <= number_unsigned_t(std::numeric_limits<qint64>::max()))
            return value(QVariant::fromValue(qint64(v)));
        return value(double(v));
    }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(QString::fromStdString(v)); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return _depth > 0 && open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        if (_depth == 1) {
            _known = isKnown(k);
            _key = QString::fromStdString(k);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    std::optional<JournalLine> result() {
        if (!_seq)
            return std::nullopt;
        return JournalLine{*_seq, std::move(_entry)};
    }

private:
    static bool isKnown(const std::string& key) {
        for (std::string_view known : kKnownKeys) {
            if (key == known)
                return true;
        }
        return false;
    }
    bool value(QVariant v) {
        if (_depth != 1 || !_known)
            return true;
        // As in an object, a repeated key keeps its last value.
        if (_key == QLatin1String("seq")) {
            if (v.typeId() == QMetaType::LongLong)
                _seq = v.toLongLong();
            else
                _seq.reset();
        }
        _entry.insert(_key, std::move(v));
        return true;
    }
    // A list or object as a value of a known key gives the line another shape.
    bool open() {
        if ((_depth == 1 && _known) || _depth >= text_rules::kJsonNestingLimit)
            return false;
        ++_depth;
        return true;
    }
    bool close() {
        --_depth;
        return true;
    }

    int _depth = 0;
    bool _known = false;
    QString _key;
    QVariantMap _entry;
    std::optional<qint64> _seq;
};

} // namespace

std::optional<JournalLine> readJournalLine(QByteArrayView line) {
    LineReader reader;
    if (!json::sax_parse(line.begin(), line.end(), &reader))
        return std::nullopt;
    return reader.result();
}

} // namespace tarvelo::host
