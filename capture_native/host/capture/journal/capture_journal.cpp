#include "capture_native/host/capture/journal/capture_journal.h"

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

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// The value of an integer "seq" key of a JSON object; nothing for anything else, including
// integers beyond 64 signed bits.
std::optional<qint64> integerSeq(const json& value) {
    if (!value.is_object())
        return std::nullopt;
    const auto it = value.find("seq");
    if (it == value.end() || !it->is_number_integer())
        return std::nullopt;
    if (it->is_number_unsigned() &&
        it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return it->get<qint64>();
}

QVariant toVariant(const json& value) {
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return QVariant::fromValue(value.get<qint64>());
    case json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue(qint64(number));
        return double(number);
    }
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case json::value_t::array: {
        QVariantList list;
        for (const json& item : value)
            list.append(toVariant(item));
        return list;
    }
    case json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    default:
        return {};
    }
}

// Every line of the journal that parses as JSON; empty pieces and torn or stray fragments
// are dropped.
std::vector<json> parseLines(const QByteArray& content) {
    std::vector<json> lines;
    for (const QByteArray& piece : content.split('\n')) {
        if (piece.isEmpty())
            continue;
        json parsed = json::parse(piece.begin(), piece.end(), nullptr, false);
        if (!parsed.is_discarded())
            lines.push_back(std::move(parsed));
    }
    return lines;
}

// The whole of a file in the journal's folder, opened without following a link.
std::optional<QByteArray> readFileAt(int folder, const char* name) {
    const JournalFd file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    QByteArray content;
    char buffer[64 * 1024];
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
    const JournalFd parent(::open(QFile::encodeName(QFileInfo(folder).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.isOpen() || ::fsync(parent.get()) != 0)
        qWarning("Tarvelo: could not sync the folder above %s: %s", qPrintable(folder),
                 lastError().message().c_str());
}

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
        _folder = JournalFd(::open(QFile::encodeName(folder).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!_folder.isOpen())
            qWarning("Tarvelo: capture journal unavailable: cannot open %s: %s", qPrintable(folder),
                     lastError().message().c_str());
        else
            syncParentFolder(folder);
    }
    _installIDValue = loadOrCreateInstallID();
    _maxSeq = scanMaxSeq();
}

QVariantMap CaptureJournal::append(const QString& surfaceUnit, const QString& targetLanguage,
                                   const QString& source, qint64 capturedAt,
                                   const std::optional<QString>& contextText,
                                   const std::optional<QString>& contextLanguage,
                                   std::optional<qint64> spanStart, std::optional<qint64> spanEnd) {
    return _queue.sync([&] {
        return appendOnQueue(surfaceUnit, targetLanguage, source, capturedAt, contextText,
                             contextLanguage, spanStart, spanEnd);
    });
}

QVariantList CaptureJournal::entriesAfter(qint64 afterSeq) {
    return _queue.sync([&] { return entriesAfterOnQueue(afterSeq); });
}

QVariantMap CaptureJournal::appendOnQueue(const QString& surfaceUnit, const QString& targetLanguage,
                                          const QString& source, qint64 capturedAt,
                                          const std::optional<QString>& contextText,
                                          const std::optional<QString>& contextLanguage,
                                          std::optional<qint64> spanStart,
                                          std::optional<qint64> spanEnd) {
    if (_maxSeq == std::numeric_limits<qint64>::max()) {
        qWarning("Tarvelo: capture journal has no sequence number left");
        return errorMap("writeFailed");
    }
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
        return errorMap("encodeFailed");
    }
    line.append('\n');

    if (const auto failure = writeLine(line)) {
        // A line that may sit in the file keeps its number: reusing it would let the reader
        // pair the failed save with the next confirmed one.
        if (failure->lineMayHaveReachedFile)
            _maxSeq = seq;
        qWarning("Tarvelo: capture journal append failed: %s", failure->error.message().c_str());
        return errorMap("writeFailed");
    }
    _maxSeq = seq;
    return {{QStringLiteral("clientRowId"), clientRowId},
            {QStringLiteral("seq"), QVariant::fromValue(seq)}};
}

QVariantList CaptureJournal::entriesAfterOnQueue(qint64 afterSeq) const {
    const std::optional<QByteArray> content = readJournal();
    if (!content)
        return {};
    std::vector<std::pair<qint64, QVariant>> taken;
    for (const json& line : parseLines(*content)) {
        const std::optional<qint64> seq = integerSeq(line);
        if (seq && *seq > afterSeq)
            taken.emplace_back(*seq, toVariant(line));
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QVariantList entries;
    entries.reserve(qsizetype(taken.size()));
    for (auto& [seq, entry] : taken)
        entries.append(std::move(entry));
    return entries;
}

std::optional<CaptureJournal::WriteFailure> CaptureJournal::writeLine(const QByteArray& line) {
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
    if ((status.st_mode & 0777) != kPrivateFile && ::fchmod(file.get(), kPrivateFile) != 0)
        return WriteFailure{lastError()};
    const off_t previousLength = status.st_size;

    QByteArray bytes;
    if (previousLength > 0) {
        char last = 0;
        if (::pread(file.get(), &last, 1, previousLength - 1) != 1)
            return WriteFailure{lastError()};
        // A torn earlier line: the new one must start on a line of its own.
        if (last != '\n')
            bytes.append('\n');
    }
    bytes.append(line);

    std::optional<WriteFailure> failure;
    bool anyByteWritten = false;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n =
            _syscalls->write(file.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = WriteFailure{n < 0 ? lastError() : std::make_error_code(std::errc::io_error)};
            break;
        }
        anyByteWritten = true;
        done += n;
    }
    if (!failure && _syscalls->fsync(file.get()) != 0)
        failure = WriteFailure{JournalError::fsyncFailed};
    // The first bytes of the file: its folder entry must be durable too.
    if (!failure && previousLength == 0 && _syscalls->fsync(_folder.get()) != 0)
        failure = WriteFailure{JournalError::fsyncFailed};
    if (!failure)
        return std::nullopt;

    failure->lineMayHaveReachedFile = anyByteWritten;
    if (anyByteWritten) {
        if (_syscalls->ftruncate(file.get(), previousLength) == 0)
            _syscalls->fsync(file.get());
        else
            qWarning("Tarvelo: capture journal could not take back a failed line: %s",
                     lastError().message().c_str());
    }
    return failure;
}

QString CaptureJournal::loadOrCreateInstallID() {
    if (const std::optional<QByteArray> content = readFileAt(_folder.get(), kInstallIDName)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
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
    const JournalFd file(::openat(_folder.get(), kInstallIDName,
                                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                                  kPrivateFile));
    if (!file.isOpen() || ::fchmod(file.get(), kPrivateFile) != 0)
        return lastError();
    if (_syscalls->write(file.get(), bytes.constData(), size_t(bytes.size())) != bytes.size())
        return lastError();
    if (_syscalls->fsync(file.get()) != 0 || _syscalls->fsync(_folder.get()) != 0)
        return JournalError::fsyncFailed;
    return {};
}

qint64 CaptureJournal::scanMaxSeq() const {
    const std::optional<QByteArray> content = readJournal();
    if (!content)
        return 0;
    qint64 largest = 0;
    for (const json& line : parseLines(*content)) {
        if (const std::optional<qint64> seq = integerSeq(line))
            largest = std::max(largest, *seq);
    }
    return largest;
}

std::optional<QByteArray> CaptureJournal::readJournal() const {
    return readFileAt(_folder.get(), kJournalName);
}

} // namespace tarvelo::host
