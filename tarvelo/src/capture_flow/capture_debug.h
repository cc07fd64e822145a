#pragma once

#include "capture_native/ui/capture_native.h"
#include "tarvelo_capture_core/src/capture_result.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace tarvelo {

// The capture dump for debugging: while the marker file CAPTURE_DEBUG lies in the module
// folder at start-up, every snapshot the capture stream resolves is appended, with the word,
// sentence and context made of it, as one JSON line to capture-debug.jsonl beside it.
class CaptureDebug {
public:
    static constexpr char kMarkerFileName[] = "CAPTURE_DEBUG";
    static constexpr char kDumpFileName[] = "capture-debug.jsonl";
    static constexpr qint64 kDumpLimitBytes = 16 * 1024 * 1024;

    // Looks for the marker once; when it is there, sets the facade's debug tap to the dump
    // writer (before the shell opens its capture stream) and answers the dump's path, else
    // none. Throws CaptureRepositoryError when there is no module folder.
    static QCoro::Task<std::optional<QString>> maybeEnable(capture_native::CaptureNative& native);

    // One dump line, without its line break: ts, word, sentence, context, source, snapshot.
    // The snapshot's clipboard text is there only when the capture used it, else its length.
    static QByteArray dumpLine(const capture_core::OcrSnapshot& snapshot,
                               const capture_core::CaptureResult& result,
                               std::chrono::system_clock::time_point resolvedAt);
    // Local time as YYYY-MM-DDTHH:MM:SS.mmm, with three more digits when the microseconds
    // are not zero.
    static QString localTimestamp(std::chrono::system_clock::time_point time);
    // Appends the line and a line break to the owner-only file at `path`, creating it, and
    // flushes before returning. A line that would take the file past `limit` bytes empties
    // it first; one longer than the limit is dropped. A failure loses the line and is
    // otherwise ignored.
    static void append(const QString& path, const QByteArray& line, qint64 limit = kDumpLimitBytes);
};

} // namespace tarvelo
