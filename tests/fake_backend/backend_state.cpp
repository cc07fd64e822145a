/*
 * Answers the app's HTTP calls from memory, with accounts, words, contexts and review state held
 * as JSON. A test can call seed first to put data in place; handle then parses each call's body,
 * matches the route, resolves the bearer token to an account and passes the work to a handler that
 * returns a Reply. Words are listed per account and contexts per word, so lookups start from the
 * caller's account. Signing in creates the session that most routes need. Explanations stored by
 * one call are found by later lookups and by the export.
 */
#include "tests/fake_backend/backend_state.h"

#include "tests/fake_backend/ascii_case.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>

namespace tarvelo::fake_backend {
namespace {

// The LL suffix keeps products of this constant in 64 bits: 30 days come to 2,592,000,000 ms, more
// than a 32-bit int can hold.
constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
// These limits are inclusive: 500 rows are accepted and 501 are refused with 413, before any row
// is handled.
constexpr std::size_t kMaxClaimRows = 500;
constexpr std::size_t kMaxSyncEvents = 200;
// Compared with std::string::size(), so it counts bytes, and a non-ASCII character uses up more
// than one.
constexpr std::size_t kMaxContextLength = 2000;

Reply json(int status, const Json& body) {
    return {status, body.dump(), "application/json"};
}

// The detail key is left out altogether when there is no detail, rather than sent as an empty
// string.
Reply error(int status, const std::string& code, const std::string& detail = {}) {
    Json body{{"error", code}};
    if (!detail.empty())
        body["detail"] = detail;
    return json(status, body);
}

Reply ok() {
    return json(200, Json{{"ok", true}});
}

// Text of nothing but whitespace has to return early, because find_first_not_of gives npos and
// substr would throw on it. For "  ab " the first kept index is 2 and the last is 3, so two
// characters are taken.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The contains check must come before the lookup, as operator[] on a const object requires the key
// to exist. Values that are not objects, such as the null of an empty body, simply give false.
bool isString(const Json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string();
}

// A missing key, a value of another type and an empty string all come back as "", so callers
// reject all three with one empty() check.
std::string stringAt(const Json& object, const char* key) {
    return isString(object, key) ? object[key].get<std::string>() : std::string();
}

// The list or object at `key`, or an empty one.
const Json& member(const Json& object, const char* key, const Json& empty) {
    return object.is_object() && object.contains(key) ? object[key] : empty;
}

// member returns a reference to its fallback, so the fallbacks live at namespace scope; a
// temporary in their place would be gone before a range-for loop finished with it.
const Json kEmptyList = Json::array();
const Json kEmptyObject = Json::object();

// Renames the stored snake_case keys to the camelCase ones sent in a reply. All seven keys must be
// present, which also binds any fsrs object given in a seed.
Json projected(const Json& fsrs) {
    return Json{{"stability", fsrs["stability"]}, {"difficulty", fsrs["difficulty"]},
                {"dueAt", fsrs["due_at"]},        {"lastReviewAt", fsrs["last_review_at"]},
                {"reps", fsrs["reps"]},           {"lapses", fsrs["lapses"]},
                {"state", fsrs["state"]}};
}

// Text without a comma, quote or line break is returned as it is. Otherwise it is wrapped in
// quotes and each inner quote is doubled, so say "hi" becomes "say ""hi""".
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::int64_t BackendState::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// One counter serves every prefix, so numbers are not consecutive within a kind: the first user
// may be user-1 and the first word word-2.
std::string BackendState::newId(const std::string& prefix) {
    return prefix + "-" + std::to_string(++_counter);
}

// Loads a test's starting data; every key is optional. Accounts go through createAccount, addWord
// and addContext like those made by calls, so they get the same defaults and ids.
void BackendState::seed(const Json& seed) {
    if (isString(seed, "emailCode"))
        _emailCode = seed["emailCode"].get<std::string>();
    // Stored in lower case because startEmail looks up the lower-cased address. The units and
    // explanations below are lower-cased for the same reason, to match the key built in
    // explanationFor.
    for (const Json& email : member(seed, "unavailableEmails", kEmptyList))
        _unavailableEmails.insert(asciiLower(email.get<std::string>()));
    for (const Json& unit : member(seed, "notAWords", kEmptyList))
        _notAWords.insert(asciiLower(unit.get<std::string>()));
    for (const auto& [unit, explanation] : member(seed, "explanations", kEmptyObject).items())
        _explanations[asciiLower(unit)] = explanation;
    for (const Json& entry : member(seed, "accounts", kEmptyList)) {
        const std::optional<std::string> email =
            isString(entry, "email") ? std::optional(entry["email"].get<std::string>())
                                     : std::nullopt;
        const std::string id =
            createAccount(entry.value("provider", std::string("email")), email,
                          member(entry, "account", kEmptyObject), stringAt(entry, "id"));
        // A seeded token lets a test act as this account at once, without going through sign-in.
        if (isString(entry, "token"))
            _sessions[entry["token"].get<std::string>()] = id;
        for (const Json& word : member(entry, "words", kEmptyList)) {
            // The reference points into the account's word list. It stays valid through the inner
            // loop because addContext grows only the context lists.
            Json& added = addWord(id, word);
            for (const Json& context : member(word, "contexts", kEmptyList))
                addContext(added["id"].get<std::string>(), context);
        }
    }
}

// Builds an account from defaults, then lets overrides replace or add keys. An empty id asks for a
// generated one; the id in use is returned for sessions and word lists to refer to.
std::string BackendState::createAccount(const std::string& provider,
                                        const std::optional<std::string>& email,
                                        const Json& overrides, std::string id) {
    if (id.empty())
        id = newId("user");
    Json account{{"id", id},
                 {"iana_timezone", "UTC"},
                 {"explanation_language", "en"},
                 {"explanation_follows_learning", true},
                 {"learning_language", "en"},
                 {"provider", provider},
                 {"email", email ? Json(*email) : Json(nullptr)},
                 {"reminder_enabled", false},
                 {"reminder_time", nullptr}};
    for (const auto& [key, value] : overrides.items())
        account[key] = value;
    // Set again after the overrides, since an "id" among them would otherwise leave the stored
    // account under a different id from the one returned.
    account["id"] = id;
    _accounts.push_back(std::move(account));
    return id;
}

// Appends a word with defaults for the fields not given and returns a reference into the account's
// list, which the next addWord for that account may invalidate. It does not look for duplicates;
// claim does that before calling.
Json& BackendState::addWord(const std::string& accountId, const Json& fields) {
    const std::string surface = stringAt(fields, "surface_unit");
    const std::int64_t now = nowMs();
    // Gives words made within the same millisecond distinct, rising creation times. If the last
    // one was 1000 and the clock still reads 1000, the new word gets 1001. A created_at supplied
    // by the caller leaves this sequence untouched.
    if (!fields.contains("created_at"))
        _lastCreatedAt = std::max(now, _lastCreatedAt + 1);
    Json word{{"id", isString(fields, "id") ? fields["id"].get<std::string>() : newId("word")},
              {"user_id", accountId},
              {"target_language", fields.value("target_language", std::string("en"))},
              {"surface_unit", surface},
              {"normalized_unit", asciiLower(trim(surface))},
              {"target_normalization_version", "1"},
              {"is_phrase", surface.find(' ') != std::string::npos},
              {"pos", fields.value("pos", Json(nullptr))},
              {"explanation_state", "ready"},
              {"explanation_cache_key", nullptr},
              {"fsrs_epoch", 0},
              {"created_at", fields.value("created_at", Json(_lastCreatedAt))},
              {"updated_at", now},
              {"deleted_at", fields.value("deleted_at", Json(nullptr))},
              {"fsrs", fields.value("fsrs", Json(nullptr))}};
    std::vector<Json>& list = _words[accountId];
    list.push_back(std::move(word));
    return list.back();
}

// Reads snake_case input but stores camelCase keys, because the contexts route sends the stored
// objects unchanged. The word id is not checked here; callers pass one they have just created or
// found.
Json& BackendState::addContext(const std::string& wordId, const Json& fields) {
    Json context{
        {"id", isString(fields, "id") ? fields["id"].get<std::string>() : newId("context")},
        {"wordId", wordId},
        {"contextLanguage", fields.value("context_language", Json(nullptr))},
        {"contextText", stringAt(fields, "text")},
        {"spanStart", fields.value("span_start", Json(nullptr))},
        {"spanEnd", fields.value("span_end", Json(nullptr))},
        {"sentenceMeaning", fields.value("sentence_meaning", Json(nullptr))},
        {"wordMeaning", fields.value("word_meaning", Json(nullptr))},
        {"createdAt", nowMs()}};
    std::vector<Json>& list = _contexts[wordId];
    list.push_back(std::move(context));
    return list.back();
}

// Lets a test read the code that would have been mailed. There is none before startEmail, after a
// successful sign-in, after the fifth wrong code or after expireEmailCode.
std::optional<std::string> BackendState::emailCode(const std::string& email) const {
    const auto found = _pendingCodes.find(asciiLower(email));
    if (found == _pendingCodes.end())
        return std::nullopt;
    return found->second.code;
}

// Dropping the entry is what expiry means here: verifyEmail then answers code_expired. The number
// of codes requested so far is kept.
void BackendState::expireEmailCode(const std::string& email) {
    _pendingCodes.erase(asciiLower(email));
}

std::optional<Json> BackendState::account(const std::string& accountId) const {
    for (const Json& account : _accounts) {
        if (account["id"] == accountId)
            return account;
    }
    return std::nullopt;
}

// Returns a copy that includes deleted words, so a test can check deleted_at as well.
std::vector<Json> BackendState::words(const std::string& accountId) const {
    const auto found = _words.find(accountId);
    return found == _words.end() ? std::vector<Json>{} : found->second;
}

// A call without a token and a call with an unknown token both give nullopt. explain has to tell
// them apart and therefore looks at call.bearer too.
std::optional<std::string> BackendState::accountFor(const Call& call) const {
    if (!call.bearer)
        return std::nullopt;
    const auto found = _sessions.find(*call.bearer);
    if (found == _sessions.end())
        return std::nullopt;
    return found->second;
}

// Returns a pointer into the account list for changes in place. Adding or removing an account may
// invalidate it, so it must not be kept across such a call.
Json* BackendState::findAccount(const std::string& accountId) {
    for (Json& account : _accounts) {
        if (account["id"] == accountId)
            return &account;
    }
    return nullptr;
}

// Searches only the given account's words, so an id belonging to somebody else counts as not
// found. Deleted words are found as well, which restore depends on.
Json* BackendState::findWord(const std::string& accountId, const std::string& wordId) {
    for (Json& word : _words[accountId]) {
        if (word["id"] == wordId)
            return &word;
    }
    return nullptr;
}

// Contexts hold no account id, so ownership is established by going through the account's words
// and then each word's contexts. wordId may be null and is written only on a match; deletion needs
// it to know which list to erase from.
Json* BackendState::findContext(const std::string& accountId, const std::string& contextId,
                                std::string* wordId) {
    for (Json& word : _words[accountId]) {
        const std::string id = word["id"].get<std::string>();
        for (Json& context : _contexts[id]) {
            if (context["id"] == contextId) {
                if (wordId)
                    *wordId = id;
                return &context;
            }
        }
    }
    return nullptr;
}

// Issues a new token and leaves earlier ones valid, so an account can be signed in several times
// at once. The account must already exist, because the lookup for the reply is dereferenced
// without a check.
Reply BackendState::session(const std::string& accountId) {
    std::random_device random;
    std::ostringstream token;
    token << "session-" << std::hex << random() << random();
    _sessions[token.str()] = accountId;
    return json(200, Json{{"token", token.str()},
                          {"expires_at", nowMs() + 30 * kDayMs},
                          {"user", *account(accountId)}});
}

Reply BackendState::handle(const Call& call) {
    // An empty body is parsed as JSON null, so handlers see a non-object value and their own
    // checks reject it. With exceptions turned off, malformed text gives a discarded value, which
    // is answered with 400 before routing.
    const Json body = Json::parse(call.body.empty() ? "null" : call.body, nullptr, false);
    if (!call.body.empty() && body.is_discarded())
        return error(400, "invalid_json");
    const std::vector<std::string>& s = call.segments;
    const std::string& m = call.method;
    // Compares the method, the number of segments and then each segment, with "*" standing for any
    // single one. The pattern words, *, restore matches words/word-3/restore but not words/word-3,
    // which has one segment fewer.
    const auto is = [&](const char* method, std::initializer_list<const char*> path) {
        if (m != method || s.size() != path.size())
            return false;
        std::size_t i = 0;
        for (const char* part : path) {
            if (std::string(part) != "*" && s[i] != part)
                return false;
            ++i;
        }
        return true;
    };

    // Sign-in routes come before the token is resolved, since a caller has no session yet.
    if (is("POST", {"auth", "session"}))
        return signIn(body);
    if (is("POST", {"auth", "email", "start"}))
        return startEmail(body);
    if (is("POST", {"auth", "email", "verify"}))
        return verifyEmail(body);
    const std::optional<std::string> accountId = accountFor(call);
    // These three routes also work without a session, so they must stay above the 401 check. Only
    // explain takes the account into consideration.
    if (is("GET", {"explain"}))
        return explain(call, accountId);
    if (is("POST", {"metrics"}))
        return metrics(body);
    if (is("POST", {"explain", "context", "preview"})) {
        const std::string unit = stringAt(body, "surface_unit");
        const std::string text = stringAt(body, "context_text");
        if (unit.empty() || text.empty())
            return error(400, "invalid_request");
        const std::string handle = newId("preview");
        Json preview{{"sentenceMeaning", "In this sentence: " + text},
                     {"wordMeaning", unit + " as used here"},
                     {"previewHandle", handle}};
        // Kept under its handle so that a later claim can name it and store the same meanings with
        // the new context.
        _previews[handle] = preview;
        return json(200, preview);
    }

    // Separates unknown routes from protected ones, so a wrong path gets 404 even without a token.
    // A route added here also needs its own branch below; without one it would fall through to
    // exportAll at the end.
    const bool known =
        is("GET", {"auth", "me"}) || is("POST", {"auth", "signout"}) || is("PATCH", {"account"}) ||
        is("DELETE", {"account"}) || is("GET", {"words"}) || is("POST", {"words", "claim"}) ||
        is("POST", {"words", "*", "restore"}) || is("DELETE", {"words", "*"}) ||
        is("GET", {"review", "due"}) || is("POST", {"review"}) || is("POST", {"sync"}) ||
        is("POST", {"explain", "context"}) || is("GET", {"contexts"}) ||
        is("PATCH", {"contexts", "*"}) || is("DELETE", {"contexts", "*"}) || is("GET", {"export"});
    if (!known)
        return error(404, "no_such_route");
    if (!accountId)
        return error(401, "unauthorized", "a valid session token is required");
    const std::string& user = *accountId;

    if (is("GET", {"auth", "me"}))
        return json(200, Json{{"user", *account(user)}});
    if (is("POST", {"auth", "signout"})) {
        // The dereference holds because an account was found, and accountFor finds one only when a
        // bearer token is present. Only this token ends; the account's other sessions remain.
        _sessions.erase(*call.bearer);
        return ok();
    }
    if (is("PATCH", {"account"}))
        return patchAccount(user, body);
    if (is("DELETE", {"account"}))
        return deleteAccount(user);
    if (is("GET", {"words"})) {
        Json list = Json::array();
        for (const Json& word : _words[user])
            list.push_back(word);
        return json(200, Json{{"words", list}});
    }
    if (is("POST", {"words", "claim"}))
        return claim(user, body);
    // Deleting only stamps deleted_at, so the word's contexts and review state survive and restore
    // brings them back by setting it to null.
    if (is("POST", {"words", "*", "restore"}) || is("DELETE", {"words", "*"})) {
        Json* word = findWord(user, s[1]);
        if (!word)
            return error(404, "not_found");
        (*word)["deleted_at"] = m == "DELETE" ? Json(nowMs()) : Json(nullptr);
        (*word)["updated_at"] = nowMs();
        return ok();
    }
    if (is("GET", {"review", "due"}))
        return dueReviews(user);
    if (is("POST", {"review"})) {
        int status = 200;
        // Has to be read before applyEvent, which records the event id; afterwards every applied
        // event would look like a replay.
        const bool replay =
            isString(body, "event_id") && _events.count(body["event_id"].get<std::string>()) > 0;
        const Json result = applyEvent(user, body, status);
        if (status != 200)
            return error(status, result["status"].get<std::string>());
        Json outcome{{"replay", replay}};
        if (result.contains("card"))
            outcome["card"] = result["card"];
        return json(200, outcome);
    }
    if (is("POST", {"sync"})) {
        if (!body.is_object() || !body.contains("events") || !body["events"].is_array())
            return error(400, "invalid_request");
        if (body["events"].size() > kMaxSyncEvents)
            return error(413, "too_many_events");
        Json results = Json::array();
        // Each event is settled separately and its outcome goes into results in request order. The
        // HTTP status it sets is dropped here, so one bad event neither stops the rest nor changes
        // the 200 reply.
        for (const Json& event : body["events"]) {
            int status = 200;
            results.push_back(applyEvent(user, event, status));
        }
        return json(200, Json{{"results", results}});
    }
    if (is("POST", {"explain", "context"})) {
        Json* context = findContext(user, stringAt(body, "word_context_id"));
        if (!context)
            return error(404, "not_found");
        (*context)["sentenceMeaning"] =
            "In this sentence: " + (*context)["contextText"].get<std::string>();
        (*context)["wordMeaning"] = "the word as used here";
        return json(200, Json{{"sentenceMeaning", (*context)["sentenceMeaning"]},
                              {"wordMeaning", (*context)["wordMeaning"]}});
    }
    if (is("GET", {"contexts"})) {
        // Checking the word against the account comes first, because the context lists are keyed
        // by word id alone and do not show who owns them.
        const auto wordId = call.params.find("word_id");
        if (wordId == call.params.end() || !findWord(user, wordId->second))
            return error(404, "not_found");
        Json list = Json::array();
        for (const Json& context : _contexts[wordId->second])
            list.push_back(context);
        return json(200, Json{{"contexts", list}});
    }
    if (is("PATCH", {"contexts", "*"}))
        return editContext(user, s[1], body);
    if (is("DELETE", {"contexts", "*"})) {
        std::string wordId;
        if (!findContext(user, s[1], &wordId))
            return error(404, "not_found");
        std::erase_if(_contexts[wordId], [&](const Json& c) { return c["id"] == s[1]; });
        return ok();
    }
    return exportAll(call, user);
}

// The credential itself forms the account id: provider google with credential abc gives
// google-abc. Signing in again with the same pair therefore reaches the same account, and the
// literal credential "invalid" lets a test provoke the 401.
Reply BackendState::signIn(const Json& body) {
    const std::string provider = stringAt(body, "provider");
    const std::string credential = stringAt(body, "credential");
    if (provider != "apple" && provider != "google")
        return error(400, "invalid_provider");
    if (credential.empty() || credential == "invalid")
        return error(401, "invalid_credential", "the identity token could not be verified");
    const std::string id = provider + "-" + credential;
    if (!account(id))
        createAccount(provider, std::nullopt, Json::object(), id);
    return session(id);
}

// Addresses are trimmed and lower-cased so that verifyEmail finds the code however the user typed
// them.
Reply BackendState::startEmail(const Json& body) {
    const std::string email = asciiLower(trim(stringAt(body, "email")));
    if (email.find('@') == std::string::npos)
        return error(400, "invalid_email");
    if (_unavailableEmails.count(email))
        return error(403, "email_unavailable", "this address cannot sign in");
    // Counts per address: the first five requests pass and the sixth gets 429. Refused addresses
    // return earlier and are not counted, and signing in does not reset the number.
    if (++_codeRequests[email] > 5)
        return error(429, "rate_limited");
    // Replaces any earlier entry, so asking for a new code also sets the wrong attempts back to 0.
    _pendingCodes[email] = PendingCode{_emailCode, 0};
    return ok();
}

// Exchanges a pending code for a session and creates the account on the first sign-in with an
// address.
Reply BackendState::verifyEmail(const Json& body) {
    const std::string email = asciiLower(trim(stringAt(body, "email")));
    const auto pending = _pendingCodes.find(email);
    if (pending == _pendingCodes.end())
        return error(400, "code_expired");
    if (stringAt(body, "code") != pending->second.code) {
        // Wrong codes one to four give invalid_code. The fifth removes the entry and gives 429,
        // after which even the right code is answered with code_expired until a new one is
        // requested.
        if (++pending->second.attempts >= 5) {
            _pendingCodes.erase(pending);
            return error(429, "too_many_attempts");
        }
        return error(400, "invalid_code");
    }
    // A code works once: it is removed before the session is made, so sending it again gives
    // code_expired.
    _pendingCodes.erase(pending);
    for (const Json& account : _accounts) {
        if (account["email"] == email)
            return session(account["id"].get<std::string>());
    }
    return session(createAccount("email", email, Json::object()));
}

// Accepts only the listed keys, each with a boolean or a string as the table says; null is refused
// for all of them.
Reply BackendState::patchAccount(const std::string& accountId, const Json& body) {
    if (!body.is_object())
        return error(400, "invalid_request");
    const struct {
        const char* key;
        bool boolean;
    } allowed[] = {{"explanation_language", false},
                   {"explanation_follows_learning", true},
                   {"learning_language", false},
                   {"reminder_enabled", true},
                   {"reminder_time", false}};
    Json* account = findAccount(accountId);
    // Everything is checked before anything is written, so a single bad key leaves the account
    // exactly as it was.
    for (const auto& [key, value] : body.items()) {
        const auto rule = std::find_if(std::begin(allowed), std::end(allowed),
                                       [&](const auto& a) { return key == a.key; });
        if (rule == std::end(allowed) || (rule->boolean ? !value.is_boolean() : !value.is_string()))
            return error(400, "invalid_request", "unexpected value for " + key);
    }
    for (const auto& [key, value] : body.items())
        (*account)[key] = value;
    return json(200, Json{{"user", *account}});
}

Reply BackendState::deleteAccount(const std::string& accountId) {
    // Contexts are keyed by word id, so they have to go while the word list can still supply those
    // ids.
    for (const Json& word : _words[accountId])
        _contexts.erase(word["id"].get<std::string>());
    _words.erase(accountId);
    std::erase_if(_accounts, [&](const Json& a) { return a["id"] == accountId; });
    // Ending every session of the account keeps the rule that a token leads to an existing
    // account, which session and patchAccount rely on when they dereference it.
    std::erase_if(_sessions, [&](const auto& entry) { return entry.second == accountId; });
    return ok();
}

// Adds a batch of words to the account, reusing those it already has, and returns one result per
// row in request order. An invalid row is reported and skipped while the others still go through.
Reply BackendState::claim(const std::string& accountId, const Json& body) {
    if (!body.is_object() || !isString(body, "install_id") || !body.contains("rows") ||
        !body["rows"].is_array())
        return error(400, "invalid_request");
    if (body["rows"].size() > kMaxClaimRows)
        return error(413, "too_many_rows");
    Json results = Json::array();
    for (const Json& row : body["rows"]) {
        const std::string clientRowId = stringAt(row, "client_row_id");
        const std::string surface = trim(stringAt(row, "surface_unit"));
        // This also catches rows that are not objects, since stringAt gives "" for them, so the
        // code below can use row as an object.
        if (surface.empty() || !isString(row, "target_language")) {
            results.push_back(
                Json{{"clientRowId", clientRowId}, {"status", "invalid"}, {"wordId", nullptr}});
            continue;
        }
        std::string status = "existing";
        Json* word = nullptr;
        // A match needs the same normalized text and language and must not be deleted. Claiming
        // "Run" and then "run" in English gives created and then existing with one word id, while
        // a deleted "run" is passed over and a new word is made.
        for (Json& candidate : _words[accountId]) {
            if (candidate["normalized_unit"] == asciiLower(surface) &&
                candidate["target_language"] == row["target_language"] &&
                candidate["deleted_at"].is_null())
                word = &candidate;
        }
        if (!word) {
            status = "created";
            word = &addWord(accountId, Json{{"surface_unit", surface},
                                            {"target_language", row["target_language"]}});
        }
        // Copied out because word points into the list, which a later row may cause to move.
        const std::string wordId = (*word)["id"].get<std::string>();
        bool contextStored = false;
        if (row.contains("context") && row["context"].is_object() &&
            !stringAt(row["context"], "text").empty()) {
            Json fields = row["context"];
            // A known handle overwrites the meanings in the row with those the preview showed. An
            // absent or unknown handle is no error: the context is stored with the meanings the
            // row brought, or null.
            const auto preview = _previews.find(stringAt(fields, "preview_handle"));
            if (preview != _previews.end()) {
                fields["sentence_meaning"] = preview->second["sentenceMeaning"];
                fields["word_meaning"] = preview->second["wordMeaning"];
            }
            addContext(wordId, fields);
            contextStored = true;
        }
        results.push_back(Json{{"clientRowId", clientRowId},
                               {"status", status},
                               {"wordId", wordId},
                               {"contextStored", contextStored}});
    }
    return json(200, Json{{"results", results}});
}

// Sorts the words that are not deleted into two lists. One without fsrs data is new and is listed
// whatever the time, with its creation time as dueAt; a reviewed one is listed only once due_at
// has been reached.
Reply BackendState::dueReviews(const std::string& accountId) {
    const std::int64_t now = nowMs();
    Json due = Json::array();
    Json fresh = Json::array();
    for (const Json& word : _words[accountId]) {
        if (!word["deleted_at"].is_null())
            continue;
        const bool isNew = word["fsrs"].is_null();
        const std::int64_t dueAt = isNew ? word["created_at"].get<std::int64_t>()
                                         : word["fsrs"]["due_at"].get<std::int64_t>();
        Json card{{"wordId", word["id"]},
                  {"surfaceUnit", word["surface_unit"]},
                  {"targetLanguage", word["target_language"]},
                  {"state", isNew ? Json("new") : word["fsrs"]["state"]},
                  {"dueAt", dueAt},
                  {"isNew", isNew}};
        if (isNew)
            fresh.push_back(std::move(card));
        else if (dueAt <= now)
            due.push_back(std::move(card));
    }
    return json(200, Json{{"due", due},
                          {"new", fresh},
                          {"counts", {{"due", due.size()}, {"new", fresh.size()}}}});
}

// Applies one review event for both the review and sync routes. The outcome is returned as text in
// the result and as a status in httpStatus, so each route can use the form it needs.
Json BackendState::applyEvent(const std::string& accountId, const Json& event, int& httpStatus) {
    const std::string eventId = stringAt(event, "event_id");
    const std::string wordId = stringAt(event, "word_id");
    Json result{{"eventId", eventId}};
    const auto settle = [&](int status, const char* text) {
        httpStatus = status;
        result["status"] = text;
        return result;
    };
    // The order matters: an event that is not an object has an empty id and stops here before
    // contains and operator[] are reached. The integer check likewise comes before the conversion
    // to int.
    if (eventId.empty() || wordId.empty() || !event.contains("rating") ||
        !event["rating"].is_number_integer() || event["rating"].get<int>() < 1 ||
        event["rating"].get<int>() > 4 || !event.contains("client_review_ts"))
        return settle(400, "invalid");
    const auto seen = _events.find(eventId);
    // An event id belongs to the word it was first applied to; using it again for another word is
    // a conflict, not a replay.
    if (seen != _events.end() && seen->second.wordId != wordId)
        return settle(409, "id_conflict");
    Json* word = findWord(accountId, wordId);
    if (!word)
        return settle(404, "not_found");
    if (!(*word)["deleted_at"].is_null())
        return settle(410, "unit_deleted");
    // Only an unseen id changes the card. A repeat skips this block and still returns the current
    // card as applied, so a client can resend an event without counting the review twice.
    if (seen == _events.end()) {
        const int rating = event["rating"].get<int>();
        const std::int64_t now = nowMs();
        Json fsrs = (*word)["fsrs"].is_null()
                        ? Json{{"stability", 0.0},         {"difficulty", 5.0}, {"due_at", now},
                               {"state", "new"},           {"reps", 0},         {"lapses", 0},
                               {"last_review_at", nullptr}}
                        : (*word)["fsrs"];
        // Rating 1 halves the stability, while 2, 3 and 4 multiply it by 2.5, 3.5 and 4.5. The
        // floor of 0.1 gets a new card off zero: rating 3 gives 0.1 * 3.5 = 0.35 days, due in
        // about 8.4 hours. Rating 1 after that gives 0.175 days, or about 4.2 hours.
        const double stability =
            std::max(0.1, fsrs["stability"].get<double>()) * (rating == 1 ? 0.5 : rating + 0.5);
        fsrs["stability"] = stability;
        fsrs["due_at"] = now + static_cast<std::int64_t>(stability * kDayMs);
        fsrs["state"] = rating == 1 ? "relearning" : "review";
        fsrs["reps"] = fsrs["reps"].get<int>() + 1;
        fsrs["lapses"] = fsrs["lapses"].get<int>() + (rating == 1 ? 1 : 0);
        fsrs["last_review_at"] = now;
        (*word)["fsrs"] = fsrs;
        _events[eventId] = SeenEvent{wordId, "applied"};
    }
    result["card"] = projected((*word)["fsrs"]);
    return settle(200, "applied");
}

// Looks up an explanation by its trimmed, lower-cased unit. notAWord is reported separately and
// does not stop the lookup, so the caller must test it before using the result.
Json BackendState::explanationFor(const std::string& unit, bool signedIn, bool& notAWord) {
    const std::string key = asciiLower(trim(unit));
    notAWord = key.empty() || _notAWords.count(key) > 0;
    const auto found = _explanations.find(key);
    if (found != _explanations.end())
        return Json{{"status", "hit"}, {"explanation", found->second}};
    // Only signed-in callers have a missing explanation made for them; others are told that
    // nothing is stored yet.
    if (!signedIn)
        return Json{{"status", "anon_miss"}, {"explanation", nullptr}};
    Json explanation{
        {"summary", "A word: " + unit},
        {"origin", nullptr},
        {"readings", Json::array({Json{
                         {"ipaUs", ""},
                         {"ipaUk", ""},
                         {"senses", Json::array({Json{{"pos", nullptr},
                                                      {"gloss", "the meaning of " + unit}}})}}})}};
    // Stored so that the next lookup is a hit, for callers without a session too. The text keeps
    // the spelling of the first request: after "Run", a request for "run" still reads "A word:
    // Run".
    _explanations[key] = explanation;
    return Json{{"status", "generated"}, {"explanation", explanation}};
}

Reply BackendState::explain(const Call& call, const std::optional<std::string>& accountId) {
    const auto param = [&](const char* name) {
        const auto found = call.params.find(name);
        return found == call.params.end() ? std::optional<std::string>() : found->second;
    };
    const auto unit = param("unit");
    const auto target = param("target");
    if (!unit || !target || !param("explanation_lang"))
        return error(400, "invalid_request");
    // A token that leads to no account is refused instead of being treated as an anonymous call,
    // so the client learns that its session has ended.
    if (call.bearer && !accountId)
        return error(401, "unauthorized");
    // An unsupported language is a normal outcome: the status is 200 and the client reads the
    // status field in the body.
    if (*target != "en")
        return json(200, Json{{"status", "language_unsupported"}, {"explanation", nullptr}});
    bool notAWord = false;
    Json result = explanationFor(*unit, accountId.has_value(), notAWord);
    if (notAWord)
        return error(422, "not_a_word");
    return json(200, result);
}

// Replaces a context's text once it is found to be the caller's. Text that is blank after trimming
// is refused, but accepted text is stored untrimmed.
Reply BackendState::editContext(const std::string& accountId, const std::string& contextId,
                                const Json& body) {
    Json* context = findContext(accountId, contextId);
    if (!context)
        return error(404, "not_found");
    if (!isString(body, "context_text"))
        return error(400, "invalid_request");
    const std::string text = body["context_text"].get<std::string>();
    if (trim(text).empty())
        return error(400, "empty_context");
    // Text of exactly 2000 bytes passes and 2001 is refused. Both stored meanings are then set to
    // null because they described the old text; the explain context route fills them in again.
    if (text.size() > kMaxContextLength)
        return error(413, "context_too_large");
    (*context)["contextText"] = text;
    (*context)["sentenceMeaning"] = nullptr;
    (*context)["wordMeaning"] = nullptr;
    return ok();
}

// Flattens the account's words into rows shared by both export formats, leaving out deleted words.
// A word with three contexts gives three rows, and one without any still gives a single row with
// an empty context.
std::vector<Json> BackendState::exportRows(const std::string& accountId) {
    std::vector<Json> rows;
    for (const Json& word : _words[accountId]) {
        if (!word["deleted_at"].is_null())
            continue;
        // Takes the first gloss of the first reading. It stays empty when the word has no stored
        // explanation or that has no senses, so the row is exported either way.
        std::string definition;
        const auto explanation = _explanations.find(word["normalized_unit"].get<std::string>());
        if (explanation != _explanations.end()) {
            const Json& readings = explanation->second.value("readings", Json::array());
            if (!readings.empty() && !readings[0].value("senses", Json::array()).empty())
                definition = readings[0]["senses"][0].value("gloss", std::string());
        }
        const std::vector<Json>& contexts = _contexts[word["id"].get<std::string>()];
        // Each field is made a string here, with "" in place of a null context language, because
        // the CSV writer converts all of them with get<std::string>().
        const auto row = [&](const Json* context) {
            return Json{{"word", word["surface_unit"]},
                        {"context", context ? (*context)["contextText"] : Json("")},
                        {"contextLanguage", context && !(*context)["contextLanguage"].is_null()
                                                ? (*context)["contextLanguage"]
                                                : Json("")},
                        {"definition", definition},
                        {"targetLanguage", word["target_language"]}};
        };
        if (contexts.empty())
            rows.push_back(row(nullptr));
        for (const Json& context : contexts)
            rows.push_back(row(&context));
    }
    return rows;
}

Reply BackendState::exportAll(const Call& call, const std::string& accountId) {
    const auto format = call.params.find("format");
    const std::vector<Json> rows = exportRows(accountId);
    if (format != call.params.end() && format->second == "json") {
        Json list = Json::array();
        for (const Json& row : rows)
            list.push_back(row);
        return json(200, list);
    }
    // A missing format is refused just like an unknown one; there is no default.
    if (format == call.params.end() || format->second != "csv")
        return error(400, "invalid_format");
    std::string csv = "word,context,context_language,definition,target_language\r\n";
    for (const Json& row : rows) {
        csv += csvField(row["word"].get<std::string>()) + "," +
               csvField(row["context"].get<std::string>()) + "," +
               csvField(row["contextLanguage"].get<std::string>()) + "," +
               csvField(row["definition"].get<std::string>()) + "," +
               csvField(row["targetLanguage"].get<std::string>()) + "\r\n";
    }
    // Added only when the value is exactly "true". Its four trailing commas keep the line at five
    // columns, like the header and the rows.
    const auto attribution = call.params.find("attribution");
    if (attribution != call.params.end() && attribution->second == "true")
        csv += "Exported from Tarvelo,,,,\r\n";
    return {200, csv, "text/csv; charset=utf-8"};
}

// Needs no session, only an install id and a list of events. The whole batch is kept as received,
// and the reply counts its events as accepted.
Reply BackendState::metrics(const Json& body) {
    if (!body.is_object() || !isString(body, "installId") || !body.contains("events") ||
        !body["events"].is_array())
        return error(400, "invalid_batch");
    _metricBatches.push_back(body);
    return json(200, Json{{"accepted", body["events"].size()}, {"dropped", 0}});
}

} // namespace tarvelo::fake_backend
