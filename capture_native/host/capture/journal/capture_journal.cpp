/*
 * Keeps captures as JSON lines in an append-only file and pages them back through an in-memory
 * index of sequence numbers and byte ranges. Appends and reads both begin by bringing that index
 * up to the end of the file. An append then takes the number after the largest one seen, writes
 * and syncs its line, and records where it landed. A read picks lines from the index and fetches
 * just their bytes. Both paths change the index and the largest number without a lock, so they
 * must run on the serial queue.
 */
#include "capture_native/host/capture/journal/capture_journal.h"

#include "capture_native/host/capture/journal/journal_line.h"
#include "capture_native/protocol/capture_saving_messages.h"
#include "platform/app_paths/app_paths.h"
#include "platform/app_paths/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <utility>
#include <variant>
#include <vector>

namespace tarvelo::host {
namespace {

using nlohmann::json;

constexpr char kJournalName[] = "capture-journal.jsonl";
constexpr char kInstallIDName[] = "install-id";
constexpr mode_t kPrivateFile = S_IRUSR | S_IWUSR;

QString newUpperUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QVariantMap errorMap(const char* code) {
    return {{QStringLiteral("error"), QString::fromLatin1(code)}};
}

// Reads errno, so it must come straight after the failing call, before another call can change it.
// In a return statement it is evaluated before a local JournalFd closes.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Calls `fn` with each non-empty piece of `content` between line feeds.
template <typename F> void forEachLine(QByteArrayView content, F&& fn) {
    // A last piece without a line feed is passed on too: "a\n\nb" gives "a" and "b". The pieces
    // are views into `content`, which refreshIndex relies on to work out file offsets.
    while (!content.isEmpty()) {
        const qsizetype end = content.indexOf('\n');
        const QByteArrayView piece = end < 0 ? content : content.first(end);
        if (!piece.isEmpty())
            fn(piece);
        content = end < 0 ? QByteArrayView() : content.sliced(end + 1);
    }
}

// The whole of a file in the journal's folder, opened without following a link.
std::optional<QByteArray> readFileAt(int folder, const char* name) {
    const JournalFd file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    QByteArray content;
    char buffer[64 * 1024];
    // An interrupted read is tried again; another error drops what was read, so a caller never
    // takes part of a file for the whole.
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n > 0)
            content.append(buffer, n);
        else if (n == 0)
            return content;
        else if (errno != EINTR)
            return std::nullopt;
    }
}

// A folder created just now is only durable once its parent's entry for it is.
void syncParentFolder(const QString& folder) {
    // A failure here is only logged: the folder itself is open and the journal can still be used.
    const JournalFd parent(::open(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isOpen() || ::fsync(parent.get()) != 0)
        qWarning("Tarvelo: could not sync the folder above %s: %s", qPrintable(folder),
                 lastError().message().c_str());
}

// An absent value is written as null, so the key is still present in the line.
json optionalText(const std::optional<QString>& text) {
    return text ? json(text->toStdString()) : json(nullptr);
}

json optionalInteger(std::optional<qint64> number) {
    return number ? json(*number) : json(nullptr);
}

} // namespace

CaptureJournal::CaptureJournal(const std::optional<QString>& directory,
                               std::unique_ptr<JournalSyscalls> syscalls)
    : _syscalls(syscalls ? std::move(syscalls) : std::make_unique<JournalSyscalls>()) {
    const QString folder = directory.value_or(platform::app_paths::hostFolder());
    _journalPath = folder + QLatin1Char('/') + QLatin1String(kJournalName);
    _installIDPath = folder + QLatin1Char('/') + QLatin1String(kInstallIDName);
    if (auto problem = platform::ensurePrivateFolder(folder)) {
        qWarning("Tarvelo: capture journal unavailable: %s", qPrintable(*problem));
    } else {
        // If the folder cannot be used, _folder stays closed. refreshIndex then answers false,
        // which is what makes appends fail and reads come back empty.
        _folder = JournalFd(::open(QFile::encodeName(folder).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!_folder.isOpen())
            qWarning("Tarvelo: capture journal unavailable: cannot open %s: %s", qPrintable(folder),
                     lastError().message().c_str());
        else
            syncParentFolder(folder);
    }
    // Runs before any work is queued, so the identifier is set before the queue can use it. With
    // no folder open, neither loading nor storing works and the new identifier lasts for this
    // process only.
    _installIDValue = loadOrCreateInstallID();
    // Reading a long journal is the queue's work: the first append or read waits for it,
    // the thread that builds the journal does not.
    _queue.post([this] { refreshIndex(); });
}

QVariantMap CaptureJournal::append(const QString& surfaceUnit, const QString& targetLanguage,
                                   const QString& source, qint64 capturedAt,
                                   const std::optional<QString>& contextText,
                                   const std::optional<QString>& contextLanguage,
                                   std::optional<qint64> spanStart, std::optional<qint64> spanEnd) {
    // Capturing by reference holds because sync hands back the answer, so the arguments outlive
    // the work.
    return _queue.sync([&] {
        return appendOnQueue(surfaceUnit, targetLanguage, source, capturedAt, contextText,
                             contextLanguage, spanStart, spanEnd);
    });
}

QVariantList CaptureJournal::entriesAfter(qint64 afterSeq, qsizetype limit) {
    return _queue.sync([&] { return entriesAfterOnQueue(afterSeq, limit); });
}

QVariantMap CaptureJournal::appendOnQueue(const QString& surfaceUnit, const QString& targetLanguage,
                                          const QString& source, qint64 capturedAt,
                                          const std::optional<QString>& contextText,
                                          const std::optional<QString>& contextLanguage,
                                          std::optional<qint64> spanStart,
                                          std::optional<qint64> spanEnd) {
    // Numbering on from a journal that cannot be read would hand out numbers it holds.
    if (!refreshIndex()) {
        qWarning("Tarvelo: capture journal cannot be read; the save is refused");
        return errorMap("writeFailed");
    }
    // Adding one to the largest qint64 would overflow, which is undefined for signed numbers.
    if (_maxSeq == std::numeric_limits<qint64>::max()) {
        qWarning("Tarvelo: capture journal has no sequence number left");
        return errorMap("writeFailed");
    }
    // Gaps are not filled: a journal holding 1, 2 and 5 goes on with 6.
    const qint64 seq = _maxSeq + 1;
    const QString clientRowId = newUpperUuid();

    QByteArray line;
    try {
        // nlohmann's default object keeps its keys sorted, which is the line's key order.
        const json entry = {
            {"capturedAt", capturedAt},
            {"clientRowId", clientRowId.toStdString()},
            {"contextLanguage", optionalText(contextLanguage)},
            {"contextText", optionalText(contextText)},
            {"installId", _installIDValue.toStdString()},
            {"seq", seq},
            {"source", source.toStdString()},
            {"spanEnd", optionalInteger(spanEnd)},
            {"spanStart", optionalInteger(spanStart)},
            {"surfaceUnit", surfaceUnit.toStdString()},
            {"targetLanguage", targetLanguage.toStdString()},
        };
        line = QByteArray::fromStdString(entry.dump());
    } catch (const std::exception&) {
        // Nothing has been written and _maxSeq has not moved, so the next save takes this number.
        return errorMap("encodeFailed");
    }
    // dump() without an indent puts everything on one line and escapes line feeds inside text, so
    // this is the line's only raw line feed and marks its end.
    line.append('\n');

    const auto written = writeLine(line);
    if (const auto* failure = std::get_if<WriteFailure>(&written)) {
        // A line that may sit in the file keeps its number: reusing it would let the reader
        // pair the failed save with the next confirmed one.
        if (failure->lineMayHaveReachedFile)
            _maxSeq = seq;
        qWarning("Tarvelo: capture journal append failed: %s", failure->error.message().c_str());
        return errorMap("writeFailed");
    }
    const WrittenLine& placed = std::get<WrittenLine>(written);
    _maxSeq = seq;
    // The index grows here only if the write began exactly where scanning stopped. With scannedTo
    // 200 and a file of 200 bytes, a line of 81 bytes is indexed at offset 200 with length 80, and
    // scannedTo becomes 281. If 10 torn bytes lay after 200, the write began at 210, so the next
    // refreshIndex picks the line up instead. A file created by this write also waits for that, as
    // the index does not know its identity yet.
    if (_index.file == placed.file && _index.scannedTo == placed.lineStart - placed.repairBytes) {
        _index.lines.push_back({seq, placed.lineStart, placed.end - placed.lineStart - 1});
        _index.scannedTo = placed.end;
    }
    return capture_native::protocol::SavedCapture{clientRowId, seq}.toMap();
}

QVariantList CaptureJournal::entriesAfterOnQueue(qint64 afterSeq, qsizetype limit) {
    if (!refreshIndex() || limit <= 0)
        return {};
    // These point into _index.lines, so nothing may refresh the index until the entries have been
    // read.
    std::vector<const IndexedLine*> taken;
    for (const IndexedLine& line : _index.lines) {
        if (line.seq > afterSeq)
            taken.push_back(&line);
    }
    const auto inOrder = [](const IndexedLine* a, const IndexedLine* b) {
        return a->seq < b->seq || (a->seq == b->seq && a->offset < b->offset);
    };
    // nth_element finds the last wanted entry without sorting them all. With limit 2 and numbers
    // 3, 4, 4, 5, the second smallest is 4: 5 is dropped and both 4s stay, giving three entries.
    if (qsizetype(taken.size()) > limit) {
        const auto last = taken.begin() + (limit - 1);
        std::nth_element(taken.begin(), last, taken.end(), inOrder);
        // Copied out first, because erase_if moves the elements that `last` refers to.
        const qint64 lastSeq = (*last)->seq;
        std::erase_if(taken, [lastSeq](const IndexedLine* line) { return line->seq > lastSeq; });
    }
    std::sort(taken.begin(), taken.end(), inOrder);

    QVariantList entries;
    entries.reserve(qsizetype(taken.size()));
    // Lines that follow each other in the file are read with one call.
    for (std::size_t first = 0; first < taken.size();) {
        std::size_t end = first + 1;
        // The extra one is the line feed: a line at offset 0 with length 80 is followed by one at
        // offset 81. A skipped line in between, or a jump in file order, ends the run.
        while (end < taken.size() &&
               taken[end]->offset == taken[end - 1]->offset + taken[end - 1]->length + 1)
            ++end;
        const off_t from = taken[first]->offset;
        const off_t to = taken[end - 1]->offset + taken[end - 1]->length;
        // Reads through the descriptor kept with the index, so the offsets fit this file even if
        // the name now leads to another one.
        const std::optional<QByteArray> block = readRange(_index.fd.get(), from, to - from);
        // A read error discards the entries gathered so far, so the caller does not get a page
        // with a hole in it.
        if (!block)
            return {};
        for (std::size_t i = first; i < end; ++i) {
            const off_t start = taken[i]->offset - from;
            // The file ended sooner than the index says, so the rest of this run cannot be read.
            if (start + taken[i]->length > off_t(block->size()))
                break;
            std::optional<JournalLine> line = readJournalLine(
                QByteArrayView(*block).sliced(qsizetype(start), qsizetype(taken[i]->length)));
            if (line)
                entries.append(std::move(line->entry));
        }
        first = end;
    }
    return entries;
}

bool CaptureJournal::refreshIndex() {
    if (!_folder.isOpen())
        return false;
    // Opening by name on every call is what reveals a file that was replaced; the kept descriptor
    // would go on showing the old one.
    JournalFd file(::openat(_folder.get(), kJournalName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen()) {
        if (errno != ENOENT)
            return false;
        // No journal yet, or it went: numbering goes on from what was handed out.
        _index = {};
        return true;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const FileIdentity identity{status.st_dev, status.st_ino};
    // Stored offsets mean nothing in another file, or once the file is shorter than the part
    // already scanned. _maxSeq is left alone, so numbering does not fall back.
    if (_index.file != identity || status.st_size < _index.scannedTo)
        _index = LineIndex{.file = identity, .lines = {}, .scannedTo = 0, .fd = {}};
    // Move assignment swaps the two descriptors: the new one stays open for later reads, and the
    // previous one closes when `file` goes out of scope.
    _index.fd = std::move(file);
    if (status.st_size == _index.scannedTo)
        return true;

    const std::optional<QByteArray> added =
        readRange(_index.fd.get(), _index.scannedTo, status.st_size - _index.scannedTo);
    // scannedTo has not moved, so the next call tries the same bytes again.
    if (!added)
        return false;
    // Only whole lines count; a torn last line is read again once it ends.
    const qsizetype wholeLines = added->lastIndexOf('\n') + 1;
    const off_t base = _index.scannedTo;
    forEachLine(QByteArrayView(*added).first(wholeLines), [&](QByteArrayView piece) {
        const std::optional<JournalLine> line = readJournalLine(piece);
        if (!line)
            return;
        _index.lines.push_back(
            {line->seq, base + off_t(piece.data() - added->constData()), off_t(piece.size())});
        // Takes the maximum because file order need not be number order: 7 followed by 5 leaves 7.
        _maxSeq = std::max(_maxSeq, line->seq);
    });
    // If the last line feed is at index 39 of 50 added bytes, wholeLines is 40 and the other 10
    // bytes wait. With no line feed, lastIndexOf gives -1 and scannedTo stays put. Unreadable
    // whole lines are passed over for good.
    _index.scannedTo = base + wholeLines;
    return true;
}

// Reads until `length` bytes are in or the file ends, so the answer may be shorter than asked for.
// Callers must go by its actual size.
std::optional<QByteArray> CaptureJournal::readRange(int fd, off_t offset, off_t length) const {
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    for (off_t done = 0; done < length;) {
        const ssize_t n =
            _syscalls->pread(fd, bytes.data() + done, size_t(length - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0) {
            bytes.truncate(qsizetype(done));
            break;
        }
        done += n;
    }
    return bytes;
}

std::variant<CaptureJournal::WrittenLine, CaptureJournal::WriteFailure>
CaptureJournal::writeLine(const QByteArray& line) {
    // Read access is needed to look at the last byte below; O_APPEND places each write at the
    // file's current end.
    const JournalFd file(::openat(_folder.get(), kJournalName,
                                  O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                                  kPrivateFile));
    if (!file.isOpen())
        return WriteFailure{lastError()};
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return WriteFailure{lastError()};
    if (!S_ISREG(status.st_mode))
        return WriteFailure{std::make_error_code(std::errc::invalid_argument)};
    // The mode given to openat applies only when the file is created, so a file that already has
    // other permissions is corrected here.
    if ((status.st_mode & 0777) != kPrivateFile && ::fchmod(file.get(), kPrivateFile) != 0)
        return WriteFailure{lastError()};
    // Serves both as the base for the new line's offsets and as the length to cut back to on
    // failure.
    const off_t previousLength = status.st_size;

    QByteArray bytes;
    if (previousLength > 0) {
        char last = 0;
        if (_syscalls->pread(file.get(), &last, 1, previousLength - 1) != 1)
            return WriteFailure{lastError()};
        // A torn earlier line: the new one must start on a line of its own.
        if (last != '\n')
            bytes.append('\n');
    }
    // Counted apart from the line so that its start can be told: a torn file of 210 bytes and a
    // line of 81 give lineStart 211 and end 292.
    const off_t repairBytes = off_t(bytes.size());
    bytes.append(line);

    std::optional<WriteFailure> failure;
    bool anyByteWritten = false;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            _syscalls->write(file.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the bytes, and the loop goes on from there. Zero counts as
        // an error, or the loop could spin without end.
        if (n <= 0) {
            failure = WriteFailure{n < 0 ? lastError() : std::make_error_code(std::errc::io_error)};
            break;
        }
        // The repair byte counts too, so a number may be given up although none of its own line
        // was written.
        anyByteWritten = true;
        done += n;
    }
    if (!failure && _syscalls->fsync(file.get()) != 0)
        failure = WriteFailure{JournalError::fsyncFailed};
    // The first bytes of the file: its folder entry must be durable too.
    if (!failure && previousLength == 0 && _syscalls->fsync(_folder.get()) != 0)
        failure = WriteFailure{JournalError::fsyncFailed};
    if (!failure)
        return WrittenLine{{status.st_dev, status.st_ino},
                           previousLength + repairBytes,
                           previousLength + off_t(bytes.size()),
                           repairBytes};

    failure->lineMayHaveReachedFile = anyByteWritten;
    // Cutting to the earlier length removes the repair byte along with the line. The answer stays
    // the first failure, whatever happens here.
    if (anyByteWritten) {
        if (_syscalls->ftruncate(file.get(), previousLength) == 0)
            _syscalls->fsync(file.get());
        else
            qWarning("Tarvelo: capture journal could not take back a failed line: %s",
                     lastError().message().c_str());
    }
    return *failure;
}

QString CaptureJournal::loadOrCreateInstallID() {
    if (const std::optional<QByteArray> content = readFileAt(_folder.get(), kInstallIDName)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Decoding happens in this conversion to QString, so hasError means something only after
        // it. Text that is not UTF-8, or is blank once trimmed, counts as no identifier and is
        // replaced.
        const QString text = QString(utf8(*content)).trimmed();
        if (!utf8.hasError() && !text.isEmpty())
            return text;
    }
    // A lost write only means a new identifier at the next start.
    const QString id = newUpperUuid();
    if (const std::error_code error = storeInstallID(id.toUtf8()))
        qWarning("Tarvelo: could not store the install identifier: %s", error.message().c_str());
    return id;
}

std::error_code CaptureJournal::storeInstallID(const QByteArray& bytes) {
    // O_TRUNC clears a rejected identifier, so none of its bytes remain behind the new one.
    const JournalFd file(::openat(_folder.get(), kInstallIDName,
                                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                  kPrivateFile));
    if (!file.isOpen() || ::fchmod(file.get(), kPrivateFile) != 0)
        return lastError();
    if (_syscalls->write(file.get(), bytes.constData(), size_t(bytes.size())) != bytes.size())
        return lastError();
    // The folder is synced as well because the file may have just been created.
    if (_syscalls->fsync(file.get()) != 0 || _syscalls->fsync(_folder.get()) != 0)
        return JournalError::fsyncFailed;
    return {};
}

} // namespace tarvelo::host
