/*
 * Carries one export from the controller's data to a saved file. start() marks the flow busy and
 * picks the CSV or the Anki path; both fetch, turn away empty results and hand their bytes to
 * save(). A run ends in save() or fail(), which clear _busy and emit changed(), unless the flow
 * was closed or destroyed meanwhile. Each coroutine that works on after a wait first checks for
 * that, so no member is touched once the flow is gone.
 */
#include "tarvelo/src/export/export_flow.h"

#include "tarvelo/src/export/csv_records.h"
#include "tarvelo_app_core/src/anki/anki_deck_builder.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QtConcurrent>
#include <exception>

namespace tarvelo::exporting {
namespace {

const QString kFetchFailed =
    QStringLiteral("Couldn’t export right now — check your connection and try again.");
const QString kNothingToExport =
    QStringLiteral("There’s nothing to export yet — your Word Book has no words.");
const QString kBuildFailed = QStringLiteral("Couldn’t build the Anki deck — please try again.");
const QString kCannotSave = QStringLiteral("Exporting to a file isn’t available here.");
const QString kSaveFailed = QStringLiteral("Couldn’t save the file — please try again.");

// What the worker hands back: the package, or why there is none.
struct WrittenDeck {
    std::optional<QByteArray> bytes;
    QString failure;
};

// Runs on the worker. Turning exceptions into a value keeps the error text for the log and lets
// the waiting coroutine go on to its own checks instead of being unwound.
WrittenDeck writeGuarded(const DeckWriter& write, const std::vector<api::ExportRow>& rows,
                         bool attribution, std::int64_t nowMs) {
    try {
        return {write(rows, attribution, nowMs), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    } catch (...) {
        return {std::nullopt, QStringLiteral("unknown error")};
    }
}

} // namespace

// The controller is held through a QPointer, which reads as null once the controller is destroyed,
// so a later export takes the failed fetch path.
ExportFlow::ExportFlow(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , _controller(&dependencies.controller)
    , _count(dependencies.count)
    , _saveFile(std::move(dependencies.saveFile))
    , _writeDeck(std::move(dependencies.writeDeck)) {}

QByteArray ExportFlow::writeAnkiDeck(const std::vector<api::ExportRow>& rows, bool attribution,
                                     std::int64_t nowMs) {
    return app_core::anki::AnkiDeckBuilder().build(rows, attribution, nowMs);
}

// lastIndexOf() gives -1 without a slash, and adding 1 makes that the start of the text. For
// "/tmp/a.csv" the last slash is at 4, so the name starts at 5: "a.csv". A path that ends in a
// slash gives an empty name.
QString ExportFlow::baseName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Setting the current value again emits nothing, so a listener may write the shown choice back
// without causing a loop.
void ExportFlow::setFormat(ExportFormat format) {
    if (format == _format)
        return;
    _format = format;
    Q_EMIT changed();
}

void ExportFlow::setAttribution(bool on) {
    if (on == _attribution)
        return;
    _attribution = on;
    Q_EMIT changed();
}

// Only sets the flag: changed() is not emitted, and a running export stops at its next check,
// leaving _busy set.
void ExportFlow::close() {
    _closed = true;
}

QCoro::Task<void> ExportFlow::start() {
    if (_busy || _closed)
        co_return;
    // Set before the first wait, so a second call made while this export is suspended returns at
    // once.
    _busy = true;
    _error.reset();
    Q_EMIT changed();
    // The choice made when the export started holds for all of it.
    if (_format == ExportFormat::anki)
        co_await exportAnki(_attribution);
    else
        co_await exportCsv(_attribution);
}

QCoro::Task<void> ExportFlow::exportCsv(bool attribution) {
    QPointer<ExportFlow> self(this);
    std::optional<QString> text;
    // Without a controller the text stays empty, which counts as a failed fetch below.
    if (_controller) {
        auto fetching = _controller->exportCsv(attribution);
        text = co_await std::move(fetching);
    }
    // The order matters: _closed is a member and may only be read once self shows that the flow
    // still exists.
    if (!self || _closed)
        co_return;
    if (!text) {
        fail(kFetchFailed);
        co_return;
    }
    // Asks the fetched text rather than _count, which was fixed at construction and may no longer
    // match the data.
    if (!csvHasDataRecords(*text)) {
        fail(kNothingToExport);
        co_return;
    }
    co_await save(QString::fromLatin1(kSuggestedCsvName), text->toUtf8(), ExportFormat::csv);
}

QCoro::Task<void> ExportFlow::exportAnki(bool attribution) {
    QPointer<ExportFlow> self(this);
    std::optional<std::vector<api::ExportRow>> rows;
    if (_controller) {
        auto fetching = _controller->exportRows();
        rows = co_await std::move(fetching);
    }
    if (!self || _closed)
        co_return;
    if (!rows) {
        fail(kFetchFailed);
        co_return;
    }
    if (rows->empty()) {
        fail(kNothingToExport);
        co_return;
    }
    // The writer touches the disk, so it runs on a worker with copies of what it needs;
    // a flow that goes meanwhile only drops the answer.
    QFuture<WrittenDeck> writing =
        QtConcurrent::run(writeGuarded, _writeDeck, std::move(*rows), attribution,
                          std::int64_t(QDateTime::currentMSecsSinceEpoch()));
    // The event loop keeps running during this wait, so the flow can be closed or destroyed before
    // the deck is ready.
    const WrittenDeck deck = co_await writing;
    if (!self || _closed)
        co_return;
    if (!deck.bytes) {
        qWarning("Tarvelo: writing the Anki deck failed (%s)", qPrintable(deck.failure));
        fail(kBuildFailed);
        co_return;
    }
    co_await save(QString::fromLatin1(kSuggestedDeckName), *deck.bytes, ExportFormat::anki);
}

// The name and bytes are taken by value because the coroutine must own them across its waits.
QCoro::Task<void> ExportFlow::save(QString suggestedName, QByteArray bytes, ExportFormat format) {
    if (!_saveFile) {
        fail(kCannotSave);
        co_return;
    }
    QPointer<ExportFlow> self(this);
    std::optional<SavedExport> saved;
    // Kept apart from saved, since an empty saved means the user cancelled. The catch blocks only
    // set this flag, because the flow may be gone by then and fail() must wait for the check
    // below.
    bool failed = false;
    try {
        auto saving = _saveFile(std::move(suggestedName), std::move(bytes));
        saved = co_await std::move(saving);
    } catch (const std::exception& error) {
        qWarning("Tarvelo: saving the export failed (%s)", error.what());
        failed = true;
    } catch (...) {
        qWarning("Tarvelo: saving the export failed");
        failed = true;
    }
    if (!self || _closed)
        co_return;
    if (failed) {
        fail(kSaveFailed);
        co_return;
    }
    // On a cancel the form returns without an error line, because start() already reset _error.
    _busy = false;
    if (saved) {
        _phase = ExportPhase::done;
        _savedFormat = format;
        _savedName = baseName(saved->path);
        _savedRevealed = saved->revealed;
    } else {
        _phase = ExportPhase::form;
    }
    Q_EMIT changed();
}

// The state is complete before changed() goes out, as listeners read it during the signal.
void ExportFlow::fail(const QString& error) {
    _busy = false;
    _phase = ExportPhase::form;
    _error = error;
    Q_EMIT changed();
}

} // namespace tarvelo::exporting
