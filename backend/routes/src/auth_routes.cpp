/*
 * Signs people in by an e-mailed code or a Google ID token, reports the current account and ends
 * sessions. Both ways in finish alike: the proof is checked, the account is found or created, and
 * a new session is made in that same transaction and returned with its token. Expected failures
 * become error replies with their own codes, while malformed input is thrown as HttpError.
 */
#include "backend/routes/src/auth_routes.h"

#include "backend/accounts/src/account_store.h"
#include "backend/accounts/src/email_address.h"
#include "backend/accounts/src/sessions.h"
#include "backend/accounts/src/sign_in_codes.h"
#include "backend/routes/src/request_rules.h"

#include <cstdio>

namespace tarvelo::backend::routes {

using http::HttpError;
using http::HttpReply;
using http::HttpRequest;
using http::PathParams;

namespace {

// Both e-mail routes take the address from here, so the code is started and checked under the same
// normalized form.
std::string emailOf(const api::Json& body) {
    const auto email = accounts::normalizedEmail(requiredText(body, "email"));
    if (!email)
        throw HttpError(400, "invalid_email", "that is not an e-mail address");
    return *email;
}

// A new session of `account`, as the sign-in routes answer it.
HttpReply sessionReply(storage::Transaction& tx, const api::Account& account, std::int64_t now) {
    // The session is created in the caller's transaction, so an account created there and its
    // first session are stored together.
    api::AuthSession session;
    session.user = account;
    const auto token = accounts::sessions::create(tx, account.id.toStdString(), now);
    session.token = QString::fromStdString(token.token);
    session.expiresAt = token.expiresAt;
    return http::jsonReply(session.toJson());
}

// start receives the database itself rather than a transaction, so none is opened around it here.
HttpReply startEmail(BackendContext& context, const HttpRequest& request) {
    const std::string email = emailOf(bodyObject(request));
    using accounts::sign_in_codes::Started;
    switch (accounts::sign_in_codes::start(context.database, context.codeSender, email,
                                           context.now())) {
    case Started::sent:
        return http::okReply();
    case Started::rateLimited:
        return http::errorReply(429, "rate_limited", "a code was sent a moment ago");
    // Leaves the switch for the 503 below, which also gives the compiler a return on every path.
    case Started::undeliverable:
        break;
    }
    return http::errorReply(503, "email_unavailable", "the code could not be delivered");
}

HttpReply verifyEmail(BackendContext& context, const HttpRequest& request) {
    const api::Json body = bodyObject(request);
    const std::string email = emailOf(body);
    const std::string code = requiredText(body, "code");
    const std::int64_t now = context.now();
    using accounts::sign_in_codes::Checked;
    // Filled inside the transaction and only for a matched code; the switch below dereferences it
    // in that case alone. Keep the two conditions in step.
    std::optional<HttpReply> session;
    const Checked checked = context.database.transaction([&](storage::Transaction& tx) {
        const Checked result = accounts::sign_in_codes::check(tx, email, code, now);
        if (result == Checked::matched)
            session = sessionReply(
                tx, accounts::account_store::findOrCreateByEmail(tx, email, now, context.timeZone),
                now);
        // A wrong code is returned as a value rather than thrown, so the transaction ends normally
        // and whatever check wrote for the attempt is kept.
        return result;
    });
    switch (checked) {
    case Checked::matched:
        return *session;
    case Checked::wrong:
        return http::errorReply(400, "invalid_code", "that code does not match");
    case Checked::expired:
        return http::errorReply(400, "code_expired", "request a new code");
    case Checked::tooManyAttempts:
        break;
    }
    return http::errorReply(429, "too_many_attempts", "request a new code");
}

// The token is verified before any transaction opens. The account is then keyed by Google's
// subject, with the address passed along as extra information.
HttpReply googleSignIn(BackendContext& context, const std::string& credential) {
    const std::int64_t now = context.now();
    accounts::GoogleIdentity identity;
    try {
        // A rejected token is the client's problem and answers 401. Any other runtime_error counts
        // as the provider being unavailable and answers 503, with its detail going to standard
        // error and not to the client.
        identity = context.googleIdTokens->verify(credential, now);
    } catch (const accounts::IdTokenRejected& e) {
        return http::errorReply(401, "invalid_credential", e.what());
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "tarvelo-backend: Google sign-in: %s\n", e.what());
        return http::errorReply(503, "provider_unavailable", "Google's keys cannot be read");
    }
    // The address may be absent from the token or fail to normalize; either way email is empty and
    // sign-in goes on with the subject alone.
    const auto email =
        identity.email ? accounts::normalizedEmail(*identity.email) : std::optional<std::string>();
    return context.database.transaction([&](storage::Transaction& tx) {
        const api::Account account = accounts::account_store::findOrCreateByIdentity(
            tx, "google", identity.subject, email, now, context.timeZone);
        return sessionReply(tx, account, now);
    });
}

HttpReply socialSignIn(BackendContext& context, const HttpRequest& request) {
    const api::Json body = bodyObject(request);
    const auto provider =
        api::providerFromWire(QString::fromStdString(requiredText(body, "provider")));
    if (!provider)
        throw HttpError(400, "invalid_provider", "the provider is apple or google");
    const std::string credential = requiredText(body, "credential");
    const bool google = *provider == api::AuthProvider::google;
    // Without a verifier even Google falls through to the 403 below, so a credential is never
    // accepted unchecked.
    if (google && context.googleIdTokens)
        return googleSignIn(context, credential);
    // The empty id decides only the wording. Apple with an id set answers that sign-in is not
    // verified by this backend; with none, that a client id is needed.
    const std::string& clientId = google ? context.googleClientId : context.appleClientId;
    const std::string name = google ? "Google" : "Apple";
    return http::errorReply(403, "provider_unavailable",
                            clientId.empty()
                                ? name + " sign-in needs a client id this backend does not have"
                                : name + " sign-in is not verified by this backend");
}

} // namespace

void registerAuthRoutes(http::Router& router, BackendContext& context) {
    router.add("POST", "/auth/email/start", [&context](const HttpRequest& r, const PathParams&) {
        return startEmail(context, r);
    });
    router.add("POST", "/auth/email/verify", [&context](const HttpRequest& r, const PathParams&) {
        return verifyEmail(context, r);
    });
    router.add("POST", "/auth/session", [&context](const HttpRequest& r, const PathParams&) {
        return socialSignIn(context, r);
    });
    router.add("GET", "/auth/me", [&context](const HttpRequest& r, const PathParams&) {
        const std::string accountId = requireAccount(context, r);
        const auto account = context.database.reading(
            [&](storage::Transaction& tx) { return accounts::account_store::find(tx, accountId); });
        // The token resolved to an account id but the account itself was not found. It is answered
        // as 401, like a missing sign-in, rather than as 404.
        if (!account)
            throw HttpError(401, "unauthorized");
        return http::jsonReply(api::Json{{"user", account->toJson()}});
    });
    router.add("POST", "/auth/signout", [&context](const HttpRequest& r, const PathParams&) {
        // The returned id is not needed, but this check has to stay ahead of the dereference of
        // r.bearer, which has no test of its own.
        requireAccount(context, r);
        context.database.transaction(
            [&](storage::Transaction& tx) { accounts::sessions::revoke(tx, *r.bearer); });
        return http::okReply();
    });
}

} // namespace tarvelo::backend::routes
