// The explanation routes of the real backend process, over HTTP on 127.0.0.1.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using Json = nlohmann::json;

// Runs the real backend as a child process for one test and talks to it over HTTP. The constructor
// starts it with a fresh data directory and the given lexicon, then learns the port from the first
// line it prints. If no output comes within 30 seconds, the port stays 0, which is why each test
// asserts on it before sending requests. The tests then call get and post, directly or through
// small helpers, and the destructor stops the process.
class Backend {
public:
    explicit Backend(const QString& lexicon) {
        _process.start(QStringLiteral(TARVELO_BACKEND),
                       {"--data-dir", _data.filePath("data"), "--lexicon", lexicon});
        if (_process.waitForReadyRead(30000)) {
            const std::string line = _process.readLine().toStdString();
            // Takes what follows the last colon: a line ending in ":8123" gives 8123, and stoi
            // stops at the line break.
            port = std::stoi(line.substr(line.rfind(':') + 1));
        }
    }
    ~Backend() {
        // Asks the process to quit and gives it up to 10 seconds; if it is still running after
        // that, QProcess's own destructor kills it.
        _process.terminate();
        _process.waitForFinished(10000);
    }

    httplib::Result get(const std::string& path, const httplib::Params& query) {
        httplib::Client client("127.0.0.1", port);
        return client.Get(path, query, {});
    }
    httplib::Result post(const std::string& path, const Json& body) {
        httplib::Client client("127.0.0.1", port);
        return client.Post(path, body.dump(), "application/json");
    }

    int port = 0;

private:
    // Declared before the process, so it is destroyed after it: the directory is removed only once
    // the backend has stopped using it.
    QTemporaryDir _data;
    QProcess _process;
};

// Asks for one unit with English explanations, checks the status and returns the parsed body. It
// returns a value, so gtest's ASSERT macros cannot be used here; a request that got no answer is
// recorded as a failure and yields a null JSON value.
Json explain(Backend& backend, const char* unit, const char* target, int status) {
    const auto answer =
        backend.get("/explain", {{"unit", unit}, {"target", target}, {"explanation_lang", "en"}});
    EXPECT_TRUE(answer);
    if (!answer)
        return {};
    EXPECT_EQ(answer->status, status) << unit << ": " << answer->body;
    return Json::parse(answer->body);
}

TEST(ExplainRoutes, AnswersWhatTheAppReadsSignedOut) {
    Backend backend(QStringLiteral(TARVELO_LEXICON_FILE));
    ASSERT_NE(backend.port, 0);

    const Json ran = explain(backend, "ran", "en", 200);
    EXPECT_EQ(ran["status"], "hit");
    EXPECT_EQ(ran["explanation"]["readings"][0]["senses"][0]["pos"], "verb");
    EXPECT_FALSE(ran["explanation"]["readings"][0]["ipaUs"].get<std::string>().empty());
    EXPECT_FALSE(ran["explanation"]["readings"][0]["ipaUk"].get<std::string>().empty());
    // The parentheses keep the commas inside the braces from being read as extra macro arguments.
    EXPECT_EQ(ran["explanation"]["origin"]["evolution"].back(),
              (Json{{"title", "English"}, {"text", "run"}}));
    EXPECT_EQ(explain(backend, "record", "en", 200)["explanation"]["readings"].size(), 2u);

    EXPECT_EQ(explain(backend, "xqzvbt", "en", 422)["error"], "not_a_word");
    // An unsupported target language is a normal 200 answer, not an error, and comparing the whole
    // object shows that it carries no other field.
    EXPECT_EQ(explain(backend, "maison", "fr", 200), (Json{{"status", "language_unsupported"}}));
    // An empty unit is refused with the same status as a word that does not exist.
    explain(backend, "", "en", 422);
}

TEST(ExplainRoutes, ThePreviewNamesTheSenseOfTheSentence) {
    Backend backend(QStringLiteral(TARVELO_LEXICON_FILE));
    ASSERT_NE(backend.port, 0);
    // Both sentences send the same unit and languages, so a difference in meaning or handle can
    // come only from the sentence.
    const auto preview = [&](const char* sentence) {
        const auto answer = backend.post("/explain/context/preview", {{"surface_unit", "bank"},
                                                                      {"context_text", sentence},
                                                                      {"target_language", "en"},
                                                                      {"explanation_lang", "en"}});
        EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
        return answer ? Json::parse(answer->body) : Json();
    };
    const Json river = preview("We sat on the bank of the river and watched the water flow past.");
    const Json money = preview("She deposited the money at the bank and asked about a loan.");
    EXPECT_NE(river["wordMeaning"], money["wordMeaning"]);
    EXPECT_FALSE(river["previewHandle"].get<std::string>().empty());
    EXPECT_NE(river["previewHandle"], money["previewHandle"]);

    // A context of nothing but spaces counts as missing.
    const auto blank = backend.post("/explain/context/preview", {{"surface_unit", "bank"},
                                                                 {"context_text", "   "},
                                                                 {"target_language", "en"},
                                                                 {"explanation_lang", "en"}});
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->status, 400);
    // Previews work signed out, but this route needs an account, and no token is sent.
    const auto saved =
        backend.post("/explain/context", {{"word_context_id", "c1"}, {"explanation_lang", "en"}});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 401);
}

TEST(ExplainRoutes, AMissingLexiconAnswersUnavailableAndTheRestWorks) {
    QTemporaryDir dir;
    // The path lies in a new empty directory, so the file cannot exist.
    Backend backend(dir.filePath("no-lexicon.sqlite"));
    ASSERT_NE(backend.port, 0);
    EXPECT_EQ(explain(backend, "balcony", "en", 503)["error"], "lexicon_unavailable");
    // The health check shows that the process keeps serving without its lexicon.
    const auto health = backend.get("/health", {});
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

} // namespace
