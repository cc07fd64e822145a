#pragma once

#include "capture_native/host/capture/journal/journal_error.h"
#include "capture_native/host/capture/journal/journal_fd.h"
#include "capture_native/host/capture/journal/journal_syscalls.h"
#include "capture_native/host/capture/journal/serial_queue.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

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
    // the line. Never throws. A number is never handed out twice, even after a failure.
    QVariantMap append(const QString& surfaceUnit, const QString& targetLanguage,
                       const QString& source, qint64 capturedAt,
                       const std::optional<QString>& contextText,
                       const std::optional<QString>& contextLanguage,
                       std::optional<qint64> spanStart, std::optional<qint64> spanEnd);

    // The entries (QVariantMap: integers as qint64, null as an invalid QVariant) whose integer
    // "seq" is greater than `afterSeq`, ascending by seq, equal seqs in file order. Lines
    // that are not JSON objects with an integer "seq" are skipped. Never fails: a journal
    // that cannot be read answers an empty list.
    QVariantList entriesAfter(qint64 afterSeq);

private:
    struct WriteFailure {
        std::error_code error;
        // Whether any byte of the line may be in the file, so its number must not come back.
        bool lineMayHaveReachedFile = false;
    };

    QVariantMap appendOnQueue(const QString& surfaceUnit, const QString& targetLanguage,
                              const QString& source, qint64 capturedAt,
                              const std::optional<QString>& contextText,
                              const std::optional<QString>& contextLanguage,
                              std::optional<qint64> spanStart, std::optional<qint64> spanEnd);
    QVariantList entriesAfterOnQueue(qint64 afterSeq) const;
    std::optional<WriteFailure> writeLine(const QByteArray& line);
    QString loadOrCreateInstallID();
    std::error_code storeInstallID(const QByteArray& bytes);
    qint64 scanMaxSeq() const;
    std::optional<QByteArray> readJournal() const;

    std::unique_ptr<JournalSyscalls> _syscalls;
    QString _journalPath;
    QString _installIDPath;
    // The folder, opened once without following links; every file is reached relative to it.
    JournalFd _folder;
    QString _installIDValue;
    qint64 _maxSeq = 0;
    // Last member: stopped first, so no queued work outlives the journal's state.
    SerialQueue _queue;
};

} // namespace tarvelo::host
