#pragma once

#include "tarvelo_api/src/errors.h"
#include "tarvelo_api/src/json_read.h"
#include "tarvelo_api/src/models.h"
#include "tarvelo_api/src/transport.h"
#include "tarvelo_api/src/url_building.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo::api {

// The one gateway to the backend's HTTP JSON API. Built once at start-up and shared by
// every controller that talks to the backend; it must outlive every call it started.
// Main thread only. Calls are independent and may overlap; each reads the token once,
// when its headers are built.
//
// Failures of every call: an answer outside 200–299 throws ApiException (status, error
// code, detail). Anything else (no connection, an answer in an unexpected format, a
// backend URL that is neither https nor this computer) throws another std::exception,
// which callers treat as the offline case; BackendUnavailable among them says that no
// backend could be reached at all, with the message to show. Nothing is retried. A call that takes
// longer than 30 s or answers more than 8 MiB fails as no connection; the export may take 120 s and
// 64 MiB.
class TarveloApi {
public:
    // Answers the base URL of the backend a call goes to, asked afresh for every call;
    // throws BackendUnavailable when there is none.
    using BaseUrlSource = std::function<QCoro::Task<QString>()>;
    // Always `url`: a deployment's.
    static BaseUrlSource fixedBaseUrl(QString url);

    // The backend base URL comes from the ApiBaseUrl setting, one trailing "/" dropped.
    explicit TarveloApi(std::shared_ptr<HttpTransport> transport);
    TarveloApi(std::shared_ptr<HttpTransport> transport, BaseUrlSource baseUrl);

    TarveloApi(const TarveloApi&) = delete;
    TarveloApi& operator=(const TarveloApi&) = delete;

    // Completes when a backend is there to call; throws BackendUnavailable when none is.
    QCoro::Task<void> checkBackend();

    // The session token; none means signed out. Set by sign-in and by the restore of a
    // stored session, cleared by sign-out and account deletion.
    const std::optional<QString>& token() const { return _token; }
    void setToken(std::optional<QString> token) { _token = std::move(token); }
    bool hasToken() const { return _token.has_value(); }

    // Sign-in. These never send the token, even while one is held. A granted session's
    // token is adopted only once its answer parsed.
    QCoro::Task<AuthSession> signIn(AuthProvider provider, QString credential);
    QCoro::Task<AuthSession> signInWithApple(QString credential);
    QCoro::Task<AuthSession> signInWithGoogle(QString credential);
    QCoro::Task<void> startEmailSignIn(QString email);
    QCoro::Task<AuthSession> verifyEmailCode(QString email, QString code);

    // The account.
    QCoro::Task<Account> me();
    // Clears the token whether the call succeeds or fails; a failure is then passed on.
    QCoro::Task<void> signOut();
    struct AccountChanges {
        std::optional<QString> explanationLanguage;
        std::optional<bool> explanationFollowsLearning;
        std::optional<QString> learningLanguage;
        std::optional<bool> reminderEnabled;
        // "HH:MM".
        std::optional<QString> reminderTime;
    };
    // Sends only the changes given (an empty object when none).
    QCoro::Task<Account> updateAccount(AccountChanges changes);
    // Clears the token only after success, so a failed deletion stays signed in.
    QCoro::Task<void> deleteAccount();

    // Words and their contexts.
    QCoro::Task<std::vector<Word>> listWords();
    // One request: callers cut the rows with claimBatches first.
    QCoro::Task<std::vector<ClaimResult>> claim(QString installId, std::vector<ClaimRow> rows);
    QCoro::Task<void> restoreWord(QString wordId);
    QCoro::Task<void> deleteWord(QString wordId);
    QCoro::Task<std::vector<ContextView>> contexts(QString wordId);
    QCoro::Task<void> editContext(QString contextId, QString contextText);
    QCoro::Task<void> deleteContext(QString contextId);

    // Review.
    QCoro::Task<DueReviews> dueReviews();
    QCoro::Task<void> submitReview(SyncEvent event);
    QCoro::Task<std::vector<SyncEventResult>> sync(std::vector<SyncEvent> events);

    // Explanations. An ApiException with error "not_a_word" completes `explain` with the
    // status notAWord and no explanation.
    QCoro::Task<ExplainResult> explain(QString unit, QString targetLanguage,
                                       QString explanationLanguage,
                                       std::optional<QString> wordId = std::nullopt);
    QCoro::Task<ContextPreview> explainContextPreview(QString contextText,
                                                      QString explanationLanguage,
                                                      QString surfaceUnit, QString targetLanguage);
    QCoro::Task<ContextExplanation> explainContext(QString contextId, QString explanationLanguage);

    // Export of the whole Word Book: the CSV text unchanged, or the JSON rows.
    QCoro::Task<QString> exportCsv(bool attribution = false);
    QCoro::Task<std::vector<ExportRow>> exportRows();

    QCoro::Task<MetricIngestResult> postMetrics(MetricBatch batch);

private:
    enum class Auth { whenHeld, never };

    // The road of every JSON call: a 2xx answer that is not a JSON object reads as {}.
    QCoro::Task<Json> _json(QString method, QString path, std::optional<Json> body = std::nullopt,
                            Query query = {}, Auth auth = Auth::whenHeld);
    // A GET whose 2xx body is answered as text, held to the export's larger limits.
    QCoro::Task<QString> _raw(QString path, Query query);
    // Sends `request` to `path` and `query` under the base URL.
    QCoro::Task<TransportResponse> _send(TransportRequest request, QString path, Query query);

    std::vector<std::pair<QString, QString>> _headers(bool auth, bool hasBody) const;
    static std::optional<Json> _decode(const QString& text);
    static ApiException _errorFrom(const TransportResponse& response);
    // The list at `key` (null or missing → empty), each element read by R::fromJson.
    template <typename R> static std::vector<R> _list(const Json& object, const char* key) {
        return json_read::listOf<R>(object, key);
    }
    // Stores the session's token and answers the session.
    AuthSession _adopt(AuthSession session);
    static const Json& _user(const Json& answer);

    std::shared_ptr<HttpTransport> _transport;
    BaseUrlSource _baseUrl;
    std::optional<QString> _token;
};

} // namespace tarvelo::api
