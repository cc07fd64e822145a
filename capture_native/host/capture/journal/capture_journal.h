#pragma once

#include "capture_native/host/capture/journal/journal_error.h"
#include "capture_native/host/capture/journal/journal_fd.h"
#include "capture_native/host/capture/journal/journal_syscalls.h"
#include "capture_native/host/capture/journal/serial_queue.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <limits>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace tarvelo::host {

// The host's durable, append-only record of saved captures: one compact JSON line per save
// in capture-journal.jsonl, synced to the disk before the save is answered, and beside it
// the install-id file. The folder is owner-only (0700), the files 0600, and neither the
// folder nor the files are reached through symbolic links.
//
// The plug-in owns one journal for the life of the process. Construct it before any other
// thread can reach it. `append` and `entriesAfter` belong on `queue()`: callers enter it with
// `queue().sync(...)`; called from elsewhere they enter it themselves, so two of them never
// run at once. `installIDValue` may be read from any thread.
class CaptureJournal {
public:
    // Opens the journal in `directory`, or in the host's data folder when none is given,
    // creating the folder; reads or creates the install identifier and scans the file for its
    // largest sequence number. Never fails: an unusable folder makes appends fail with
    // "writeFailed" and reads answer nothing. `syscalls` replaces the system's write, sync and
    // truncate (tests only).
    explicit CaptureJournal(const std::optional<QString>& directory = std::nullopt,
                            std::unique_ptr<JournalSyscalls> syscalls = nullptr);
    CaptureJournal(const CaptureJournal&) = delete;
    CaptureJournal& operator=(const CaptureJournal&) = delete;

    // The journal's serial queue.
    SerialQueue& queue() { return _queue; }

    // The installation's identifier (upper-case UUID form), fixed when the journal opened.
    const QString& installIDValue() const { return _installIDValue; }

    QString journalPath() const { return _journalPath; }
    QString installIDPath() const { return _installIDPath; }

    // Writes one line with the next sequence number and a new client row id, synced to the
    // disk before it answers {"clientRowId": QString, "seq": qint64}; on failure it answers
    // {"error": "encodeFailed"} or {"error": "writeFailed"} and the file holds nothing of
    // the line. Never throws. A number is never handed out twice, even after a failure; a
    // journal that exists but cannot be read refuses the save ("writeFailed").
    QVariantMap append(const QString& surfaceUnit, const QString& targetLanguage,
                       const QString& source, qint64 capturedAt,
                       const std::optional<QString>& contextText,
                       const std::optional<QString>& contextLanguage,
                       std::optional<qint64> spanStart, std::optional<qint64> spanEnd);

    // The entries (QVariantMap of the line's known keys: integers as qint64, null as an
    // invalid QVariant) whose integer "seq" is greater than `afterSeq`, ascending by seq,
    // equal seqs in file order: the first `limit` of them, and any further ones that share
    // the last one's seq, so a reader that asks again after that seq misses none. Lines
    // that are not JSON objects with an integer "seq" and single values under known keys
    // are skipped. Reads only the lines it answers. Never fails: a journal that cannot be
    // read answers an empty list.
    QVariantList entriesAfter(qint64 afterSeq,
                              qsizetype limit = std::numeric_limits<qsizetype>::max());

private:
    struct WriteFailure {
        std::error_code error;
        // Whether any byte of the line may be in the file, so its number must not come back.
        bool lineMayHaveReachedFile = false;
    };
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct WrittenLine {
        FileIdentity file;
        off_t lineStart = 0;
        off_t end = 0;
        // The line feed written first to end a torn line, if any.
        off_t repairBytes = 0;
    };
    struct IndexedLine {
        qint64 seq = 0;
        off_t offset = 0;
        // Without its line feed.
        off_t length = 0;
    };
    // What is known of the journal file up to `scannedTo` (the end of its last whole line):
    // the number and place of every entry line, in file order, so a page of entries is
    // chosen without reading the file and only its lines are read.
    struct LineIndex {
        FileIdentity file;
        std::vector<IndexedLine> lines;
        off_t scannedTo = 0;
        JournalFd fd;
    };

    QVariantMap appendOnQueue(const QString& surfaceUnit, const QString& targetLanguage,
                              const QString& source, qint64 capturedAt,
                              const std::optional<QString>& contextText,
                              const std::optional<QString>& contextLanguage,
                              std::optional<qint64> spanStart, std::optional<qint64> spanEnd);
    QVariantList entriesAfterOnQueue(qint64 afterSeq, qsizetype limit);
    std::variant<WrittenLine, WriteFailure> writeLine(const QByteArray& line);
    // Brings the index up to the file's end, from the start when the file was replaced or
    // shrank; raises maxSeq by what it finds. False when the journal exists but cannot be read.
    bool refreshIndex();
    std::optional<QByteArray> readRange(int fd, off_t offset, off_t length) const;
    QString loadOrCreateInstallID();
    std::error_code storeInstallID(const QByteArray& bytes);

    std::unique_ptr<JournalSyscalls> _syscalls;
    QString _journalPath;
    QString _installIDPath;
    // The folder, opened once without following links; every file is reached relative to it.
    JournalFd _folder;
    QString _installIDValue;
    qint64 _maxSeq = 0;
    LineIndex _index;
    // Last member: stopped first, so no queued work outlives the journal's state.
    SerialQueue _queue;
};

} // namespace tarvelo::host
