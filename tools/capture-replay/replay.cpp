/*
 * Turns each non-blank input line into one output line. replayStream hands the line to replayLine,
 * which parses it, converts the JSON to Qt values, builds a snapshot from them, resolves it
 * through the cascade and writes the result as JSON. A line that fails becomes an error object and
 * a count, so the lines after it are still replayed.
 */
#include "tools/capture-replay/replay.h"

#include "capture_native/protocol/unit_language.h"
#include "tarvelo_capture_core/src/capture_cascade.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"

#include <QVariant>
#include <istream>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>

namespace tarvelo::capture_replay {

namespace {

using nlohmann::ordered_json;
using namespace tarvelo::capture_core;
using tarvelo::capture_native::protocol::effectiveTargetLanguage;
using tarvelo::capture_native::protocol::suggestedTargetLanguage;

// JSON as the channel delivers it: integers as qint64, other numbers as double.
QVariant toChannelValue(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return QVariant::fromValue<qint64>(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned: {
        // The parser stores non-negative integers as unsigned, so a plain 5 arrives here and must
        // still become a qint64. Only values above 9223372036854775807 stay quint64.
        const auto number = value.get<quint64>();
        if (number <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(number));
        return QVariant::fromValue<quint64>(number);
    }
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::array: {
        QVariantList list;
        for (const auto& element : value)
            list.append(toChannelValue(element));
        return list;
    }
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (const auto& [key, element] : value.items())
            map.insert(QString::fromStdString(key), toChannelValue(element));
        return map;
    }
    // A JSON null becomes a null value under its key, so the key stays in the map instead of
    // looking absent.
    default:
        return QVariant::fromValue(nullptr);
    }
}

// Keeps an absent text, written as null, apart from an empty one, written as "".
ordered_json textOrNull(const std::optional<QString>& text) {
    return text ? ordered_json(text->toStdString()) : ordered_json(nullptr);
}

ordered_json resultJson(const CaptureResult& result, const QString& learning) {
    // Without a word the languages are still worked out, for an empty unit.
    const QString unit = result.word.value_or(QString());
    const QString target = effectiveTargetLanguage(learning, unit);
    // The ordered type keeps the order of insertion, so the assignments below fix the order of the
    // keys in the output.
    ordered_json out;
    out["word"] = textOrNull(result.word);
    out["sentence"] = textOrNull(result.sentence);
    out["context"] = result.context.toStdString();
    out["source"] = captureContextSourceName(result.source).toStdString();
    out["confidence"] = result.confidence;
    out["detectedLanguage"] = textOrNull(result.detectedLanguage);
    out["detectedLanguageConfidence"] = result.detectedLanguageConfidence;
    out["targetLanguage"] = target.toStdString();
    out["suggestedTargetLanguage"] = textOrNull(suggestedTargetLanguage(
        target, result.detectedLanguage, unit, result.detectedLanguageConfidence));
    return out;
}

std::string errorLine(const std::string& message) {
    ordered_json out;
    out["error"] = message;
    // The message may quote bytes of the bad input. By default dump throws on invalid UTF-8, which
    // would escape from the catch blocks that call this; here such bytes are replaced. An indent
    // of -1 keeps the result on one line.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string replayLine(const std::string& line, const std::string& learningLanguage, bool* ok) {
    *ok = false;
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& e) {
        // Not only malformed text: a number no double holds (1e400) fails as out of range.
        return errorLine(std::string("not JSON: ") + e.what());
    }
    // toMap gives an empty map for a list or a plain value, so without this check a line such as
    // [1] would be taken for an empty snapshot.
    if (!parsed.is_object())
        return errorLine("not a JSON object");
    try {
        const OcrSnapshot snapshot = OcrSnapshot::fromMap(toChannelValue(parsed).toMap());
        const CaptureResult result = CaptureCascade().resolve(snapshot);
        *ok = true;
        return resultJson(result, QString::fromStdString(learningLanguage))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const SnapshotTypeError& e) {
        return errorLine(std::string("not a snapshot: ") + e.what());
    } catch (const nlohmann::json::exception& e) {
        return errorLine(std::string("cannot replay: ") + e.what());
    }
}

int replayStream(std::istream& in, std::ostream& out, std::ostream& errors,
                 const std::string& learningLanguage) {
    int failures = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A line that holds only the carriage return of a CRLF break counts as blank. Skipped
        // lines still advance the number, so errors name the line as it stands in the input.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        bool ok = false;
        const std::string result = replayLine(line, learningLanguage, &ok);
        // Errors are written here too, which keeps the output lines in step with the non-blank
        // input lines.
        out << result << '\n';
        if (!ok) {
            ++failures;
            errors << "line " << number << ": " << result << '\n';
        }
    }
    out.flush();
    return failures;
}

} // namespace tarvelo::capture_replay
