#pragma once

#include "capture_native/ui/capture_native.h"
#include "tarvelo/src/capture_flow/explanation_parts.h"
#include "tarvelo/src/metrics/metrics_recorder.h"
#include "tarvelo_api/src/client.h"
#include "tarvelo_local_store/src/local_store.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tarvelo {

// The repository could not be opened, or was closed while one of its calls waited.
class CaptureRepositoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The UI module's facade over the local store, the host plug-in and the metrics recorder:
// drains the host's capture journal into the local database, answers whether a unit is
// saved, caches explanations and starts the metrics recorder once. Owns the plug-in facade,
// the store and the recorder; the shell owns the repository.
//
// Main thread only. The synchronous calls pass the store's failures (sqlite::Error) to the
// caller unchanged; after close() they throw the store's "the local store is closed".
class CaptureRepository : public QObject {
    Q_OBJECT
public:
    // Journal row identifier → row identifier of the word that entry created or added to.
    using DrainedWords = QMap<QString, QString>;
    // The journal entries asked for at once while draining.
    static constexpr qint64 kJournalPage = 500;

    ~CaptureRepository() override;

    // Creates the module folder (owner-only), opens local-store.db in it and drains the
    // journal once. Throws CaptureRepositoryError (no folder), sqlite::Error (the database)
    // or the plug-in's failure (the first drain); nothing stays open then, and a new call
    // starts again from the folder.
    static QCoro::Task<std::unique_ptr<CaptureRepository>> open();

    // Applies the journal entries the host holds after the last drained one, a page of
    // kJournalPage at a time, one transaction per page on a worker's connection of its own;
    // maps that do not parse are skipped.
    // Answers the word each applied entry landed in, a new one or one it added a sentence to,
    // and hands the same to the metrics recorder. May run while another drain waits for
    // the host: each entry is applied once. Throws the plug-in's or the store's failure
    // (nothing of that page stays applied; earlier pages do), or CaptureRepositoryError
    // when the repository was closed or destroyed while waiting.
    QCoro::Task<DrainedWords> drain();

    // Creates and starts the metrics recorder with the host's install identifier ("" when
    // the host has none); does nothing when one exists, also when another call created it
    // while this one waited. Throws the plug-in's failure to read the install identifier.
    // A repository closed meanwhile starts nothing.
    QCoro::Task<void> startMetrics(api::TarveloApi& api, std::optional<QString> appVersion);

    // Disposes the recorder without waiting for its upload, then closes the store. Safe to
    // call twice; the destructor calls it.
    void close();

    capture_native::CaptureNative& native() { return _native; }
    // The running recorder, or null before startMetrics and after close.
    metrics::MetricsRecorder* metrics() const { return _metrics.get(); }

    // Words neither deleted nor claimed, newest first, with their context counts.
    QList<local_store::WordRow> anonymousWords();
    // Those holding `folded` (see LocalStore::countActiveWords): how many, and a page.
    int anonymousWordCount(const QString& folded);
    QList<local_store::WordRow> anonymousWords(const QString& folded, int offset, int limit);
    // The words kept here for the account (see LocalStore::countWordsKeptFor).
    int wordsKeptForCount(const QString& accountId);
    QList<local_store::WordRow> wordsKeptFor(const QString& accountId, int offset, int limit);
    void markClaimed(const QStringList& rowIds, const QString& accountId);
    // Words saved while signed in stay owed to the account until a claim hands them over.
    void oweClaims(const QStringList& rowIds, const QString& accountId);
    QStringList owedClaims(const QString& accountId);
    // The account's words, their contexts and cached explanations, in one transaction.
    void deleteAccountWords(const QString& accountId);
    // The word's contexts, newest first.
    QList<local_store::ContextRow> contextsFor(const QString& wordRowId);
    bool isAlreadySaved(const QString& surfaceUnit, const QString& targetLanguage,
                        const std::optional<QString>& accountId = std::nullopt);
    // Caches what the overlay was shown, stamped now; the store drops blank senses and
    // readings left without senses, and keeps nothing for an empty key.
    void cacheExplanation(const QString& explanationLanguage,
                          const std::optional<OriginParts>& origin,
                          const QList<ReadingParts>& readings, const QString& summary,
                          const QString& surfaceUnit, const QString& targetLanguage);
    std::optional<local_store::LocalExplanation>
    cachedExplanation(const QString& explanationLanguage, const QString& surfaceUnit,
                      const QString& targetLanguage);
    void softDelete(const QString& rowId);
    void restore(const QString& rowId);

private:
    // The drain's own connection to the store file, used on a worker one page at a time, so
    // that applying a page never holds up the main thread.
    struct DrainConnection;

    CaptureRepository(local_store::LocalStore store, local_store::LocalStore drainStore);

    capture_native::CaptureNative _native;
    local_store::LocalStore _store;
    std::shared_ptr<DrainConnection> _drainConnection;
    std::unique_ptr<metrics::MetricsRecorder> _metrics;
};

} // namespace tarvelo
