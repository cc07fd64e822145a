#include "tarvelo/src/capture_flow/capture_handlers.h"

#include "capture_native/protocol/unit_language.h"
#include "capture_native/ui/capture_native.h"
#include "tarvelo/src/capture_flow/capture_repository.h"
#include "tarvelo/src/capture_flow/claim_rows.h"
#include "tarvelo/src/capture_flow/overlay_context_preview_controller.h"
#include "tarvelo/src/capture_flow/overlay_explanation_controller.h"
#include "tarvelo_app_core/src/auth/auth_controller.h"
#include "tarvelo_app_core/src/detached_task.h"
#include "tarvelo_app_core/src/prefs/appearance_controller.h"
#include "tarvelo_app_core/src/prefs/language_prefs_controller.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <exception>

namespace tarvelo {

QString currentLearningLanguage(const app_core::auth::AuthController* auth,
                                const app_core::LanguagePrefsController& languagePrefs) {
    const std::optional<api::Account> account = auth ? auth->account() : std::nullopt;
    return account && account->learningLanguage && !account->learningLanguage->isEmpty()
               ? *account->learningLanguage
               : languagePrefs.prefs().learningLanguage;
}

CaptureHandlers::CaptureHandlers(Dependencies dependencies)
    : _deps(std::move(dependencies)) {}

void CaptureHandlers::onCapture(const capture_core::CaptureResult& result) {
    const std::optional<api::Account> account =
        _deps.auth ? _deps.auth->account() : std::optional<api::Account>();
    const app_core::LanguagePrefs& prefs = _deps.languagePrefs.prefs();
    const QString learningLanguage = currentLearningLanguage(_deps.auth, _deps.languagePrefs);
    const QString explanationLanguage = account && !account->explanationLanguage.isEmpty()
                                            ? account->explanationLanguage
                                            : prefs.effectiveExplanationLanguage();
    const QString unit = result.word.value_or(QString());
    const QString targetLanguage =
        capture_native::protocol::effectiveTargetLanguage(learningLanguage, unit);

    std::optional<QString> accountId;
    if (_deps.auth && _deps.auth->signedIn() && account)
        accountId = account->id;
    const app_core::AppearanceMode mode = _deps.appearance.mode();
    const bool dark =
        mode == app_core::AppearanceMode::Dark ||
        (mode == app_core::AppearanceMode::System && _deps.systemIsDark && _deps.systemIsDark());

    capture_native::protocol::ShowOverlayMessage presentation;
    try {
        presentation.alreadySaved =
            !unit.isEmpty() && _deps.repository.isAlreadySaved(unit, targetLanguage, accountId);
    } catch (const std::exception&) {
        return;
    }
    presentation.brightness =
        dark ? app_core::AppearanceMode::Dark : app_core::AppearanceMode::Light;
    presentation.detectedSpanLanguage = result.detectedLanguage;
    presentation.detectedSpanLanguageConfidence = result.detectedLanguageConfidence;
    presentation.explanationLanguage = explanationLanguage;
    presentation.learningLanguage = learningLanguage;
    presentation.suggestedTargetLanguage = capture_native::protocol::suggestedTargetLanguage(
        targetLanguage, result.detectedLanguage, unit, result.detectedLanguageConfidence);
    presentation.targetLanguage = targetLanguage;

    app_core::runDetached(_deps.repository.native().showOverlay(result, presentation),
                          QStringLiteral("showing the overlay"));
    _deps.explanation.explainFor(explanationLanguage, targetLanguage, unit);
}

void CaptureHandlers::onCaptureFailed(const QString&) {
    if (metrics::MetricsRecorder* recorder = _deps.repository.metrics())
        recorder->recordCaptureFailed();
}

void CaptureHandlers::onExplainRequest(
    const capture_native::protocol::OverlayExplainRequest& request) {
    _deps.explanation.explainFor(request.explanationLanguage, request.targetLanguage, request.unit);
}

void CaptureHandlers::onContextPreviewRequest(
    const capture_native::protocol::OverlayContextPreviewRequest& request) {
    if (_deps.contextPreview)
        _deps.contextPreview->previewFor(request.contextText, request.explanationLanguage,
                                         request.targetLanguage, request.unit);
}

// Which capture was saved does not matter: the drain finds every entry it has not applied.
QCoro::Task<void> CaptureHandlers::onCaptureSaved(capture_native::SavedRef) {
    // Taken before waiting: the handlers may be gone when the drain answers, and the drain
    // fails when the repository went away.
    CaptureRepository& repository = _deps.repository;
    const QPointer<app_core::auth::AuthController> auth(_deps.auth);
    const QPointer<OverlayContextPreviewController> preview(_deps.contextPreview);
    CaptureRepository::DrainedWords landed;
    try {
        landed = co_await repository.drain();
    } catch (const std::exception& error) {
        // The cursor did not move: the next drain applies these entries.
        qWarning().noquote() << "Tarvelo: the saved word waits for the next drain:" << error.what();
        co_return;
    }
    if (!auth || auth->disposed() || !auth->signedIn() || !auth->account() || landed.isEmpty())
        co_return;
    // Every word this drain reached, not only the saved capture's: another drain that ran
    // meanwhile may have applied this capture, and this one may have applied the captures
    // that an earlier failed drain left in the journal. A word this computer kept, that the
    // save added a sentence to, goes to the account too.
    const QList<QString> wordIds = landed.values();
    const QSet<QString> ids(wordIds.begin(), wordIds.end());
    std::vector<api::ClaimRow> rows;
    try {
        // Owed until the claim goes through, so a failed one is sent again with the next.
        repository.oweClaims(QStringList(ids.begin(), ids.end()), auth->account()->id);
        rows = claimRowsForWordIds(repository, ids, preview.data());
    } catch (const std::exception&) {
        co_return;
    }
    if (rows.empty())
        co_return;
    // Awaited, so whoever waits for the save sees the word in the account too.
    auto claiming = auth->claimRows(std::move(rows));
    co_await std::move(claiming);
}

} // namespace tarvelo
