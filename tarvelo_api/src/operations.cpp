/*
 * Implements the backend client's operations, each as a coroutine that builds a path, query or
 * JSON body, awaits _json or _raw, and reads the answer into a record. They share _token: a
 * successful sign-in sets it through _adopt, and signing out or deleting the account clears it.
 * Failures reach the caller as exceptions from the awaited task, except the "not_a_word" error,
 * which explain turns into a result. Parameters are taken by value because a coroutine can outlive
 * its caller's arguments once it suspends.
 */
#include "tarvelo_api/src/client.h"

namespace tarvelo::api {

using url_building::pathSegment;

namespace {

// Works for any range whose elements have toJson, and keeps their order. Starting from
// Json::array() makes an empty range come out as [] and not as null.
Json listJson(const auto& records) {
    Json list = Json::array();
    for (const auto& record : records)
        list.push_back(record.toJson());
    return list;
}

} // namespace

// Runs only on a session that was already read in full: when AuthSession::fromJson throws, the
// earlier token stays in place.
AuthSession TarveloApi::_adopt(AuthSession session) {
    _token = session.token;
    return session;
}

// Returns a reference into `answer`, so the caller must keep the answer alive until the account is
// read from it. A missing or null "user" throws here, as optionalObject lets both pass.
const Json& TarveloApi::_user(const Json& answer) {
    const Json* user = json_read::optionalObject(answer, "user");
    if (user == nullptr)
        throw FormatException("the answer has no \"user\"");
    return *user;
}

// The shared path of the Apple and Google sign-ins, which differ only in the provider sent. Like
// the two email calls it passes Auth::never; the other operations leave that argument at its
// default.
QCoro::Task<AuthSession> TarveloApi::signIn(AuthProvider provider, QString credential) {
    Json body =
        Json{{"provider", toUtf8(providerWire(provider))}, {"credential", toUtf8(credential)}};
    const Json answer = co_await _json(QLatin1String("POST"), QLatin1String("/auth/session"),
                                       std::move(body), {}, Auth::never);
    co_return _adopt(AuthSession::fromJson(answer));
}

QCoro::Task<AuthSession> TarveloApi::signInWithApple(QString credential) {
    co_return co_await signIn(AuthProvider::apple, std::move(credential));
}

QCoro::Task<AuthSession> TarveloApi::signInWithGoogle(QString credential) {
    co_return co_await signIn(AuthProvider::google, std::move(credential));
}

// First of two steps: this one yields no session and leaves _token alone. verifyEmailCode, given
// the same address and the code, brings the session.
QCoro::Task<void> TarveloApi::startEmailSignIn(QString email) {
    Json body = Json{{"email", toUtf8(email)}};
    co_await _json(QLatin1String("POST"), QLatin1String("/auth/email/start"), std::move(body), {},
                   Auth::never);
}

QCoro::Task<AuthSession> TarveloApi::verifyEmailCode(QString email, QString code) {
    Json body = Json{{"email", toUtf8(email)}, {"code", toUtf8(code)}};
    const Json answer = co_await _json(QLatin1String("POST"), QLatin1String("/auth/email/verify"),
                                       std::move(body), {}, Auth::never);
    co_return _adopt(AuthSession::fromJson(answer));
}

QCoro::Task<Account> TarveloApi::me() {
    const Json answer = co_await _json(QLatin1String("GET"), QLatin1String("/auth/me"));
    co_return Account::fromJson(_user(answer));
}

QCoro::Task<void> TarveloApi::signOut() {
    // The token goes whatever the backend says: a sign-out must not leave the app signed in.
    std::exception_ptr failure;
    // The token is still set while the request runs. Any exception is kept, not handled here, so
    // that the reset below comes first and the caller still learns of the failure.
    try {
        co_await _json(QLatin1String("POST"), QLatin1String("/auth/signout"));
    } catch (...) {
        failure = std::current_exception();
    }
    _token.reset();
    if (failure)
        std::rethrow_exception(failure);
}

// Sends only the fields that are set, so an absent one is not mentioned to the backend. The tests
// ask whether a value is present, not what it is: a reminderEnabled holding false is sent as
// false. With no changes the body is {}, not null, thanks to Json::object().
QCoro::Task<Account> TarveloApi::updateAccount(AccountChanges changes) {
    Json body = Json::object();
    if (changes.explanationLanguage)
        body["explanation_language"] = toUtf8(*changes.explanationLanguage);
    if (changes.explanationFollowsLearning)
        body["explanation_follows_learning"] = *changes.explanationFollowsLearning;
    if (changes.learningLanguage)
        body["learning_language"] = toUtf8(*changes.learningLanguage);
    if (changes.reminderEnabled)
        body["reminder_enabled"] = *changes.reminderEnabled;
    if (changes.reminderTime)
        body["reminder_time"] = toUtf8(*changes.reminderTime);
    const Json answer =
        co_await _json(QLatin1String("PATCH"), QLatin1String("/account"), std::move(body));
    co_return Account::fromJson(_user(answer));
}

QCoro::Task<void> TarveloApi::deleteAccount() {
    co_await _json(QLatin1String("DELETE"), QLatin1String("/account"));
    // Reached only when the request succeeded. Unlike signOut, a failed deletion leaves the token,
    // so the user stays signed in to an account that may still exist.
    _token.reset();
}

QCoro::Task<std::vector<Word>> TarveloApi::listWords() {
    const Json answer = co_await _json(QLatin1String("GET"), QLatin1String("/words"));
    co_return _list<Word>(answer, "words");
}

QCoro::Task<std::vector<ClaimResult>> TarveloApi::claim(QString installId,
                                                        std::vector<ClaimRow> rows) {
    Json body = Json{{"install_id", toUtf8(installId)}, {"rows", listJson(rows)}};
    const Json answer =
        co_await _json(QLatin1String("POST"), QLatin1String("/words/claim"), std::move(body));
    co_return _list<ClaimResult>(answer, "results");
}

// An empty, "." or ".." id makes pathSegment throw std::invalid_argument before any request goes
// out. The same holds for the other operations that put an id in the path.
QCoro::Task<void> TarveloApi::restoreWord(QString wordId) {
    co_await _json(QLatin1String("POST"),
                   QLatin1String("/words/") + pathSegment(wordId) + QLatin1String("/restore"),
                   std::nullopt);
}

QCoro::Task<void> TarveloApi::deleteWord(QString wordId) {
    co_await _json(QLatin1String("DELETE"), QLatin1String("/words/") + pathSegment(wordId));
}

// The id travels as a query value here, so the limits pathSegment sets on identifiers do not
// apply.
QCoro::Task<std::vector<ContextView>> TarveloApi::contexts(QString wordId) {
    Query query{{QLatin1String("word_id"), wordId}};
    const Json answer = co_await _json(QLatin1String("GET"), QLatin1String("/contexts"),
                                       std::nullopt, std::move(query));
    co_return _list<ContextView>(answer, "contexts");
}

QCoro::Task<void> TarveloApi::editContext(QString contextId, QString contextText) {
    Json body = Json{{"context_text", toUtf8(contextText)}};
    co_await _json(QLatin1String("PATCH"), QLatin1String("/contexts/") + pathSegment(contextId),
                   std::move(body));
}

QCoro::Task<void> TarveloApi::deleteContext(QString contextId) {
    co_await _json(QLatin1String("DELETE"), QLatin1String("/contexts/") + pathSegment(contextId));
}

QCoro::Task<DueReviews> TarveloApi::dueReviews() {
    const Json answer = co_await _json(QLatin1String("GET"), QLatin1String("/review/due"));
    co_return DueReviews::fromJson(answer);
}

QCoro::Task<void> TarveloApi::submitReview(SyncEvent event) {
    const Json answer =
        co_await _json(QLatin1String("POST"), QLatin1String("/review"), event.toJson());
    // The record is dropped; reading it makes a malformed answer fail the call. The backend has
    // answered by then, so a FormatException from here does not mean the rating went unrecorded.
    ReviewOutcome::fromJson(answer);
}

// Sends all events in one request, in the order given, and an empty vector still posts an empty
// list. The verdicts come back per event, so a call that succeeds can carry events with an error
// status.
QCoro::Task<std::vector<SyncEventResult>> TarveloApi::sync(std::vector<SyncEvent> events) {
    Json body = Json{{"events", listJson(events)}};
    const Json answer =
        co_await _json(QLatin1String("POST"), QLatin1String("/sync"), std::move(body));
    co_return _list<SyncEventResult>(answer, "results");
}

QCoro::Task<ExplainResult> TarveloApi::explain(QString unit, QString targetLanguage,
                                               QString explanationLanguage,
                                               std::optional<QString> wordId) {
    Query query{{QLatin1String("unit"), unit},
                {QLatin1String("target"), targetLanguage},
                {QLatin1String("explanation_lang"), explanationLanguage}};
    if (wordId)
        query.emplace_back(QLatin1String("word_id"), *wordId);
    Json answer;
    try {
        answer = co_await _json(QLatin1String("GET"), QLatin1String("/explain"), std::nullopt,
                                std::move(query));
    } catch (const ApiException& e) {
        // The backend reports a unit that is no word as an API error, but for the caller it is an
        // ordinary outcome. It is rebuilt as a status object so that ExplainResult::fromJson reads
        // both cases; every other ApiException goes on unchanged.
        if (e.error() != QLatin1String("not_a_word"))
            throw;
        answer = Json{{"status", "not_a_word"}};
    }
    co_return ExplainResult::fromJson(answer);
}

// Explains a text sent along with the request, where explainContext names a context by its id. All
// four parameters are QStrings and their order differs from the body's, so a swapped pair compiles
// without complaint.
QCoro::Task<ContextPreview> TarveloApi::explainContextPreview(QString contextText,
                                                              QString explanationLanguage,
                                                              QString surfaceUnit,
                                                              QString targetLanguage) {
    Json body = Json{{"surface_unit", toUtf8(surfaceUnit)},
                     {"context_text", toUtf8(contextText)},
                     {"target_language", toUtf8(targetLanguage)},
                     {"explanation_lang", toUtf8(explanationLanguage)}};
    const Json answer = co_await _json(QLatin1String("POST"),
                                       QLatin1String("/explain/context/preview"), std::move(body));
    co_return ContextPreview::fromJson(answer);
}

QCoro::Task<ContextExplanation> TarveloApi::explainContext(QString contextId,
                                                           QString explanationLanguage) {
    Json body = Json{{"word_context_id", toUtf8(contextId)},
                     {"explanation_lang", toUtf8(explanationLanguage)}};
    const Json answer =
        co_await _json(QLatin1String("POST"), QLatin1String("/explain/context"), std::move(body));
    co_return ContextExplanation::fromJson(answer);
}

QCoro::Task<QString> TarveloApi::exportCsv(bool attribution) {
    Query query{{QLatin1String("format"), QLatin1String("csv")}};
    // Sent only when wanted: for false the key is left out, not written as "false".
    if (attribution)
        query.emplace_back(QLatin1String("attribution"), QLatin1String("true"));
    co_return co_await _raw(QLatin1String("/export"), std::move(query));
}

QCoro::Task<std::vector<ExportRow>> TarveloApi::exportRows() {
    Query query{{QLatin1String("format"), QLatin1String("json")}};
    const QString text = co_await _raw(QLatin1String("/export"), std::move(query));
    std::vector<ExportRow> rows;
    // Empty text counts as an export without rows. It has to be caught before parsing, because it
    // is not valid JSON and would otherwise end in the exception below.
    if (text.isEmpty())
        co_return rows;
    const std::optional<Json> document = parseDocument(text.toStdString());
    if (!document)
        throw FormatException("the export is not JSON of a readable depth");
    // Refers into `document`, which must stay alive through the loop. JSON null also means no
    // rows; any other value that is not an array is an error.
    const Json& list = *document;
    if (list.is_null())
        co_return rows;
    if (!list.is_array())
        throw FormatException("the export is not a list");
    // "export row" is only a label for the error text, not a key. One element that is not an
    // object fails the whole export, and the rows read so far are lost.
    for (const Json& element : list)
        rows.push_back(ExportRow::fromJson(json_read::requireObject(element, "export row")));
    co_return rows;
}

QCoro::Task<MetricIngestResult> TarveloApi::postMetrics(MetricBatch batch) {
    const Json answer =
        co_await _json(QLatin1String("POST"), QLatin1String("/metrics"), batch.toJson());
    co_return MetricIngestResult::fromJson(answer);
}

} // namespace tarvelo::api
