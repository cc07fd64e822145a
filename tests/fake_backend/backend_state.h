#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvelo::fake_backend {

using Json = nlohmann::ordered_json;

// One request as the state sees it: the path split into decoded segments.
struct Call {
    std::string method;
    std::vector<std::string> segments;
    std::map<std::string, std::string> params;
    std::string body;
    std::optional<std::string> bearer;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// The fake backend's data and the answer of every operation. Not thread-safe: the server
// holds its lock around every call.
class BackendState {
public:
    // Seed keys, all optional:
    //   "emailCode": the code every e-mail sign-in gets (default "123456");
    //   "unavailableEmails", "notAWords": lists of strings;
    //   "explanations": {unit: explanation object};
    //   "accounts": [{"id", "email", "provider", "token" (a live session),
    //                 "account": {account keys to override},
    //                 "words": [{"id", "surface_unit", "target_language", "deleted_at",
    //                            "fsrs", "contexts": [{"id", "text", "context_language",
    //                            "span_start", "span_end"}]}]}].
    void seed(const Json& seed);

    Reply handle(const Call& call);

    // What tests look at.
    std::optional<std::string> emailCode(const std::string& email) const;
    void expireEmailCode(const std::string& email);
    const std::vector<Json>& metricBatches() const { return _metricBatches; }
    std::optional<Json> account(const std::string& accountId) const;
    std::vector<Json> words(const std::string& accountId) const;
    bool hasSession(const std::string& token) const { return _sessions.count(token) > 0; }

    static std::int64_t nowMs();

private:
    struct PendingCode {
        std::string code;
        int attempts = 0;
    };
    struct SeenEvent {
        std::string wordId;
        std::string status;
    };

    std::optional<std::string> accountFor(const Call& call) const;
    Json* findAccount(const std::string& accountId);
    Json* findWord(const std::string& accountId, const std::string& wordId);
    Json* findContext(const std::string& accountId, const std::string& contextId,
                      std::string* wordId = nullptr);
    std::string newId(const std::string& prefix);
    std::string createAccount(const std::string& provider, const std::optional<std::string>& email,
                              const Json& overrides, std::string id = {});
    Reply session(const std::string& accountId);
    Json& addWord(const std::string& accountId, const Json& fields);
    Json& addContext(const std::string& wordId, const Json& fields);
    Json explanationFor(const std::string& unit, bool signedIn, bool& notAWord);
    Json applyEvent(const std::string& accountId, const Json& event, int& httpStatus);
    std::vector<Json> exportRows(const std::string& accountId);

    Reply signIn(const Json& body);
    Reply startEmail(const Json& body);
    Reply verifyEmail(const Json& body);
    Reply patchAccount(const std::string& accountId, const Json& body);
    Reply deleteAccount(const std::string& accountId);
    Reply claim(const std::string& accountId, const Json& body);
    Reply dueReviews(const std::string& accountId);
    Reply explain(const Call& call, const std::optional<std::string>& accountId);
    Reply editContext(const std::string& accountId, const std::string& contextId, const Json& body);
    Reply exportAll(const Call& call, const std::string& accountId);
    Reply metrics(const Json& body);

    std::string _emailCode = "123456";
    std::set<std::string> _unavailableEmails;
    std::set<std::string> _notAWords;
    std::map<std::string, Json> _explanations;
    std::vector<Json> _accounts;
    std::map<std::string, std::string> _sessions;
    std::map<std::string, PendingCode> _pendingCodes;
    std::map<std::string, int> _codeRequests;
    // Per account, oldest first.
    std::map<std::string, std::vector<Json>> _words;
    // Per word, oldest first.
    std::map<std::string, std::vector<Json>> _contexts;
    std::map<std::string, Json> _previews;
    std::map<std::string, SeenEvent> _events;
    std::vector<Json> _metricBatches;
    std::uint64_t _counter = 0;
    // A real backend dates words it creates in one claim apart, in the order it takes them.
    std::int64_t _lastCreatedAt = 0;
};

} // namespace tarvelo::fake_backend
