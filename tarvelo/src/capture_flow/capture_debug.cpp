/*
 * Writes what a capture saw and what was made of it to a local file, one JSON object per line, but
 * only if a marker file was found. maybeEnable() looks for the marker and installs a tap on the
 * native side; a tapped capture then goes through dumpLine(), which builds the text, and append(),
 * which keeps the file within its limit. Errors while dumping are swallowed so that they do not
 * disturb the capture, whereas a missing data folder is reported to the caller.
 */
#include "tarvelo/src/capture_flow/capture_debug.h"

#include "platform/app_paths/app_paths.h"
#include "tarvelo/src/capture_flow/capture_repository.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>

namespace tarvelo {

namespace {

using Json = nlohmann::ordered_json;

// The snapshot's own key order, which QJsonObject would sort away.
Json toJson(const QCborValue& value) {
    switch (value.type()) {
    case QCborValue::Integer:
        return value.toInteger();
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::String:
        return value.toString().toStdString();
    case QCborValue::True:
        return true;
    case QCborValue::False:
        return false;
    case QCborValue::Array: {
        Json array = Json::array();
        for (const QCborValue& item : value.toArray())
            array.push_back(toJson(item));
        return array;
    }
    case QCborValue::Map: {
        Json object = Json::object();
        const QCborMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toString().toStdString()] = toJson(it.value());
        return object;
    }
    // Null and undefined end here, and so do types without a case above, such as byte arrays: the
    // key stays in the line with a null.
    default:
        return nullptr;
    }
}

Json optionalText(const std::optional<QString>& text) {
    // Missing text becomes null while empty text stays an empty string, so the dump keeps the two
    // apart.
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

QCoro::Task<std::optional<QString>>
CaptureDebug::maybeEnable(capture_native::CaptureNative& native) {
    const QString folder = platform::app_paths::moduleFolder();
    if (folder.isEmpty())
        throw CaptureRepositoryError("there is no folder for the app's data");
    const QDir dir(folder);
    // Checked at this call only: adding or removing the marker later changes nothing until the
    // next call.
    if (!QFileInfo::exists(dir.filePath(QLatin1String(kMarkerFileName))))
        co_return std::nullopt;
    const QString path = dir.filePath(QLatin1String(kDumpFileName));
    qDebug().noquote() << QStringLiteral("[CaptureDebug] enabled → dumping captures to ") + path;
    // The tap outlives this call, so it holds its own copy of the path.
    native.setDebugTap([path](const capture_core::OcrSnapshot& snapshot,
                              const capture_core::CaptureResult& result) {
        QByteArray line;
        try {
            line = dumpLine(snapshot, result, std::chrono::system_clock::now());
        } catch (const std::exception&) {
            return;
        }
        append(path, line);
    });
    co_return path;
}

QByteArray CaptureDebug::dumpLine(const capture_core::OcrSnapshot& snapshot,
                                  const capture_core::CaptureResult& result,
                                  std::chrono::system_clock::time_point resolvedAt) {
    Json line = Json::object();
    line["ts"] = localTimestamp(resolvedAt).toStdString();
    line["word"] = optionalText(result.word);
    line["sentence"] = optionalText(result.sentence);
    line["context"] = result.context.toStdString();
    line["source"] = capture_core::captureContextSourceName(result.source).toStdString();
    line["snapshot"] = toJson(snapshot.toMap());
    // Clipboard text the capture did not use is the person's own, not the capture's: only
    // its length is kept.
    if (snapshot.clipboard && result.source != capture_core::CaptureContextSource::clipboard) {
        // A reference into `line`, so the edits change the dumped copy and leave the caller's
        // snapshot alone. Unused text of length 12 loses "text" and leaves "textLength": 12.
        Json& clipboard = line["snapshot"]["clipboard"];
        clipboard.erase("text");
        clipboard["textLength"] = snapshot.clipboard->text.size();
    }
    // An indent of -1 puts everything on one line, and breaks inside texts are escaped. The
    // replace handler swaps invalid UTF-8 for U+FFFD, where the default one would throw and lose
    // the line.
    return QByteArray::fromStdString(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString CaptureDebug::localTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds towards the past, so the fraction stays between 0 and 999999 even for times
    // before 1970, where a cast could give a negative one.
    const sys_time<microseconds> micros = floor<microseconds>(time);
    const sys_seconds seconds = floor<std::chrono::seconds>(micros);
    const auto fraction = (micros - seconds).count();
    const std::time_t wholeSeconds = seconds.time_since_epoch().count();
    std::tm local{};
    localtime_r(&wholeSeconds, &local);
    // tm counts years from 1900 and months from 0. A fraction of 123456 gives .123 here and 456
    // below; 123000 stops at .123; 5 gives .000 and then 005.
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                     local.tm_sec, int(fraction / 1000));
    if (fraction % 1000 != 0)
        text += QString::asprintf("%03d", int(fraction % 1000));
    return text;
}

void CaptureDebug::append(const QString& path, const QByteArray& line, qint64 limit) {
    // The extra byte is the line break. With a limit of 100, a line of 100 bytes counts as 101 and
    // is dropped. With 60 bytes already in the file, a line of 39 fills it to exactly 100, and one
    // of 40 empties it first.
    const qint64 size = line.size() + 1;
    if (size > limit)
        return;
    // A dump left on for weeks starts afresh rather than fill the disk.
    const QIODevice::OpenMode mode =
        QFileInfo(path).size() + size > limit ? QIODevice::Truncate : QIODevice::Append;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    file.write(line + '\n');
    file.flush();
}

} // namespace tarvelo
