/*
 * Exercises the word book's HTTP API end to end: claiming words with their sentences, then
 * listing, editing, deleting, restoring and exporting them, and changing account settings. Each
 * test signs in through the fixture and claims its own words, then uses the returned wordId to
 * reach contexts, edits and deletions. Results are read back with separate requests such as
 * listWords() and contexts(), so a test sees what was stored and not just what the write answered.
 * Requests the typed client is not used for, such as malformed bodies, another account's token or
 * parallel senders, go through the fixture's raw call().
 */
#include "backend/app/tests/backend_fixture.h"
#include "backend/words/src/previews.h"
#include "tarvelo_api/tests/outcome.h"

#include <atomic>
#include <thread>

namespace tarvelo::backend::testing {
namespace {

using tarvelo::testing::outcomeOf;

// Without a sentence the claim has no context, so the word is saved alone. With one, the context
// gets the same 4 and 9 whatever the unit: 4 is where "ephemeral" starts in "How ephemeral fame
// is.", and other sentences simply carry the same numbers.
api::ClaimRow row(const char* id, const char* unit, const char* sentence = nullptr,
                  const char* language = "en") {
    api::ClaimRow claim{QString::fromUtf8(id), QString::fromUtf8(unit), QString::fromUtf8(language),
                        std::nullopt};
    if (sentence)
        claim.context = api::ClaimContext{QString::fromUtf8(sentence), QStringLiteral("en"), 4, 9,
                                          std::nullopt};
    return claim;
}

class WordBookTest : public BackendFixture {
protected:
    void SetUp() override {
        BackendFixture::SetUp();
        token = signIn("ivy@example.com");
        api = client(token);
    }

    // The client's kept-alive connection would hold up the server's stop.
    void TearDown() override {
        api.reset();
        BackendFixture::TearDown();
    }

    // Claims under one fixed install id. A failure is recorded with EXPECT, because gtest's ASSERT
    // macros work only in functions returning void, and the caller then gets an empty list.
    std::vector<api::ClaimResult> claim(std::vector<api::ClaimRow> rows) {
        auto results = outcomeOf(api->claim(QStringLiteral("install-1"), std::move(rows)));
        EXPECT_TRUE(results.value) << results.otherFailure();
        return results.value.value_or(std::vector<api::ClaimResult>{});
    }

    // Kept beside the client because raw call() requests take the token as an argument.
    std::string token;
    std::unique_ptr<api::TarveloApi> api;
};

TEST_F(WordBookTest, ClaimedWordsAndTheirSentencesComeBackToTheApp) {
    // r3 repeats r1 inside the same batch, so a row has to be matched against words created
    // earlier in its own claim as well. Three rows give two words.
    const auto results =
        claim({row("r1", "ephemeral", "How ephemeral fame is."),
               row("r2", "  take off ", "Planes take off."), row("r3", "Ephemeral!")});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].status, QStringLiteral("created"));
    EXPECT_EQ(results[1].status, QStringLiteral("created"));
    // The same unit by the app's own key is the same word.
    EXPECT_EQ(results[2].status, QStringLiteral("existing"));
    EXPECT_EQ(results[2].wordId, results[0].wordId);

    // Both words come from one claim, so newest first must hold within a batch too: r2 is listed
    // before r1. Its surface unit has lost the outer spaces but keeps the inner one.
    const auto words = outcomeOf(api->listWords());
    ASSERT_TRUE(words.value) << words.otherFailure();
    ASSERT_EQ(words.value->size(), 2u);
    // Newest first.
    EXPECT_EQ(words.value->at(0).surfaceUnit, QStringLiteral("take off"));
    EXPECT_TRUE(words.value->at(0).isPhrase);
    EXPECT_EQ(words.value->at(1).normalizedUnit, QStringLiteral("ephemeral"));
    EXPECT_FALSE(words.value->at(1).fsrs) << "a word never rated has no schedule yet";

    // r3 matched this word but brought no sentence, so only the one from r1 is here.
    const auto contexts = outcomeOf(api->contexts(*results[0].wordId));
    ASSERT_TRUE(contexts.value);
    ASSERT_EQ(contexts.value->size(), 1u);
    EXPECT_EQ(contexts.value->front().contextText, QStringLiteral("How ephemeral fame is."));
    EXPECT_EQ(contexts.value->front().spanStart, 4);
    EXPECT_EQ(contexts.value->front().contextLanguage, QStringLiteral("en"));
}

TEST_F(WordBookTest, ClaimingARowAgainChangesNothing) {
    const auto first = claim({row("r1", "lucid", "A lucid account.")});
    // The same install id, row id, unit and sentence again, as when a client resends a claim whose
    // answer it never got. Neither the word nor its sentence may be doubled.
    const auto again = claim({row("r1", "lucid", "A lucid account.")});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].wordId, first[0].wordId);
    EXPECT_EQ(again[0].status, QStringLiteral("existing"));
    EXPECT_EQ(outcomeOf(api->listWords()).value->size(), 1u);
    EXPECT_EQ(outcomeOf(api->contexts(*first[0].wordId)).value->size(), 1u);
}

TEST_F(WordBookTest, AClaimTakesFiveHundredRowsAtMost) {
    std::vector<api::ClaimRow> rows;
    for (int i = 0; i < 501; ++i) {
        const std::string id = "r" + std::to_string(i);
        const std::string unit = "word" + std::to_string(i);
        // row() copies both strings into QStrings, so the pointers need to last only for this
        // call.
        rows.push_back(row(id.c_str(), unit.c_str()));
    }
    // Sent without the claim() helper, which would record the expected refusal as a test failure.
    // The rows are passed as a copy because they are used again below.
    const auto refused = outcomeOf(api->claim(QStringLiteral("install-1"), rows));
    ASSERT_TRUE(refused.apiError()) << refused.otherFailure();
    EXPECT_EQ(refused.apiError()->status(), 413);
    EXPECT_EQ(outcomeOf(api->listWords()).value->size(), 0u)
        << "nothing of a refused batch is kept";
    // Removes r500 and leaves r0 to r499, exactly 500 rows, the largest batch that is taken.
    rows.pop_back();
    const auto results = claim(rows);
    EXPECT_EQ(results.size(), 500u);
    EXPECT_EQ(outcomeOf(api->listWords()).value->size(), 500u);
}

TEST_F(WordBookTest, ClaimsSentAtOnceAreAllKept) {
    std::vector<std::thread> senders;
    std::atomic<int> created{0};
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value, since the loop changes it while earlier threads
        // still run. The counter is shared by reference and outlives the threads because they are
        // joined below.
        senders.emplace_back([this, t, &created] {
            Json rows = Json::array();
            for (int i = 0; i < 50; ++i) {
                // Row 7 of thread 3 is "3-7" with the word "w3-7", so no two of the 8 × 50 = 400
                // rows name the same word. Each must be created, and a write lost between parallel
                // claims would leave a total below 400.
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                rows.push_back(Json{
                    {"client_row_id", id}, {"surface_unit", "w" + id}, {"target_language", "en"}});
            }
            const Answer answer =
                call("POST", "/words/claim", Json{{"install_id", "i"}, {"rows", rows}}, token);
            EXPECT_EQ(answer.status, 200) << answer.body;
            // An answer without results counts as no rows, which the total then shows.
            for (const Json& result : answer.json().value("results", Json::array()))
                created += result["status"] == "created";
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(created, 400);
    EXPECT_EQ(outcomeOf(api->listWords()).value->size(), 400u);
}

TEST_F(WordBookTest, RowsThatAreNotWordsAreRefusedOneByOne) {
    // Written as raw JSON because a ClaimRow holds its unit as a string and could not carry the
    // number 5. The three bad rows differ in kind: punctuation only, a unit that is not a string,
    // and a language code with a space in it.
    const Answer answer = call(
        "POST", "/words/claim",
        Json{{"install_id", "i"},
             {"rows",
              Json::array(
                  {Json{{"client_row_id", "a"}, {"surface_unit", "..."}, {"target_language", "en"}},
                   Json{{"client_row_id", "b"}, {"surface_unit", 5}, {"target_language", "en"}},
                   Json{{"client_row_id", "c"}, {"surface_unit", "ok"}, {"target_language", "e n"}},
                   Json{{"client_row_id", "d"},
                        {"surface_unit", "fine"},
                        {"target_language", "en"}}})}},
        token);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const Json results = answer.json()["results"];
    ASSERT_EQ(results.size(), 4u);
    // Bad rows do not fail the request: it answers 200 with one result for each row, in request
    // order, and the good row after them is still created.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i]["status"], "invalid") << i;
        EXPECT_TRUE(results[i]["wordId"].is_null()) << i;
    }
    EXPECT_EQ(results[3]["status"], "created");
}

TEST_F(WordBookTest, AClaimKeepsTheMeaningsOfThePreviewShownBeforeTheSave) {
    // The preview route stores its meanings so; here through a connection of the test's own.
    auto database = openDatabase();
    // The transaction hands back what its function returns, here the handle that a claim must
    // quote to get these meanings.
    const std::string handle = database->transaction([&](storage::Transaction& tx) {
        return words::previews::save(tx, std::nullopt, {"It is brief.", "short-lived"}, nowMs);
    });
    auto claimed = row("r1", "fleeting", "A fleeting glance.");
    claimed.context->previewHandle = QString::fromStdString(handle);
    auto unknown = row("r2", "glance", "A fleeting glance.");
    // A handle that was never issued does not fail the claim. The word and its sentence are saved,
    // only without the meanings.
    unknown.context->previewHandle = QStringLiteral("guessed-handle");
    const auto results = claim({claimed, unknown});
    const auto kept = outcomeOf(api->contexts(*results[0].wordId)).value->front();
    EXPECT_EQ(kept.sentenceMeaning, QStringLiteral("It is brief."));
    EXPECT_EQ(kept.wordMeaning, QStringLiteral("short-lived"));
    const auto plain = outcomeOf(api->contexts(*results[1].wordId)).value->front();
    EXPECT_FALSE(plain.sentenceMeaning);
}

TEST_F(WordBookTest, DeletedWordsComeBackWhenRestored) {
    const auto results = claim({row("r1", "terse")});
    const QString id = *results[0].wordId;
    ASSERT_TRUE(outcomeOf(api->deleteWord(id)).value);
    // Deleting only marks the word: it stays in the list with deletedAt set, and restoring it
    // under the same id clears the mark.
    EXPECT_TRUE(outcomeOf(api->listWords()).value->front().deletedAt);
    ASSERT_TRUE(outcomeOf(api->restoreWord(id)).value);
    EXPECT_FALSE(outcomeOf(api->listWords()).value->front().deletedAt);
    EXPECT_EQ(call("DELETE", "/words/nope", std::nullopt, token).status, 404);
}

TEST_F(WordBookTest, AccountsSeeOnlyTheirOwnWords) {
    const auto results = claim({row("r1", "private", "A private note.")});
    const std::string other = signIn("jo@example.com");
    const std::string wordId = results[0].wordId->toStdString();
    EXPECT_EQ(call("GET", "/words", std::nullopt, other).json()["words"].size(), 0u);
    // A word of another account answers 404, the same as an id that does not exist, so the answer
    // does not give away that the word is there. A request with no token at all gets 401.
    EXPECT_EQ(call("DELETE", "/words/" + wordId, std::nullopt, other).status, 404);
    EXPECT_EQ(call("GET", "/contexts?word_id=" + wordId, std::nullopt, other).status, 404);
    EXPECT_EQ(call("GET", "/words").status, 401);
}

TEST_F(WordBookTest, EditingASentenceKeepsItWithinBounds) {
    const auto results = claim({row("r1", "brisk", "A brisk walk.")});
    const QString contextId = outcomeOf(api->contexts(*results[0].wordId)).value->front().id;
    struct Case {
        const char* name;
        QString text;
        const char* error;
    };
    // The blank text mixes a space, a no-break space and a tab, so a check for plain spaces alone
    // would not find it empty.
    const Case cases[] = {
        {"blank", QStringLiteral(" \u00a0\t"), "empty_context"},
        {"too long", QString(4001, QLatin1Char('x')), "context_too_large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto refused = outcomeOf(api->editContext(contextId, c.text));
        ASSERT_TRUE(refused.apiError()) << refused.otherFailure();
        EXPECT_EQ(refused.apiError()->error().toStdString(), c.error);
    }
    ASSERT_TRUE(
        outcomeOf(api->editContext(contextId, QStringLiteral("We took a BRISK pace."))).value);
    // The span is found anew in the edited sentence, ignoring case: "We took a " is 10 characters
    // long, so BRISK starts at 10 and ends at 15, one past its last letter.
    const auto edited = outcomeOf(api->contexts(*results[0].wordId)).value->front();
    EXPECT_EQ(edited.contextText, QStringLiteral("We took a BRISK pace."));
    EXPECT_EQ(edited.spanStart, 10);
    EXPECT_EQ(edited.spanEnd, 15);
    ASSERT_TRUE(outcomeOf(api->deleteContext(contextId)).value);
    // Only the sentence is gone. The word remains, so asking for its contexts succeeds with an
    // empty list.
    EXPECT_TRUE(outcomeOf(api->contexts(*results[0].wordId)).value->empty());
}

TEST_F(WordBookTest, TheCsvExportCannotRunFormulasInASpreadsheet) {
    claim({row("r1", "=cmd", "=HYPERLINK(\"http://x\",\"a, b\")"),
           row("r2", "-ish", "@risk\nnext line"), row("r3", "plain")});
    const auto csv = outcomeOf(api->exportCsv(true));
    ASSERT_TRUE(csv.value) << csv.otherFailure();
    // A leading apostrophe makes a spreadsheet read a cell starting with =, - or @ as text. CSV
    // quoting then applies to the result: the HYPERLINK cell holds commas and quotes, so it is
    // wrapped and its inner quotes are doubled, while '=cmd needs no wrapping. A line break inside
    // a cell stays \n, although records end in \r\n. Rows come in claim order, unlike listWords().
    EXPECT_EQ(csv.value->toStdString(),
              "word,context,context_language,definition,target_language\r\n"
              "'=cmd,\"'=HYPERLINK(\"\"http://x\"\",\"\"a, b\"\")\",en,,en\r\n"
              "'-ish,\"'@risk\nnext line\",en,,en\r\n"
              "plain,,,,en\r\n"
              "Exported from Tarvelo,,,,\r\n");
    const auto rows = outcomeOf(api->exportRows());
    ASSERT_TRUE(rows.value);
    ASSERT_EQ(rows.value->size(), 3u);
    EXPECT_EQ(rows.value->at(0).context, QStringLiteral("=HYPERLINK(\"http://x\",\"a, b\")"))
        << "the JSON rows carry the text as saved";
    EXPECT_EQ(call("GET", "/export?format=xml", std::nullopt, token).error(), "invalid_format");
}

TEST_F(WordBookTest, AccountSettingsChangeOnlyAsAsked) {
    // Only the two reminder fields are set, and explanationLanguage must still read "en"
    // afterwards.
    api::TarveloApi::AccountChanges changes;
    changes.reminderEnabled = true;
    changes.reminderTime = QStringLiteral("07:30");
    const auto account = outcomeOf(api->updateAccount(changes));
    ASSERT_TRUE(account.value) << account.otherFailure();
    EXPECT_TRUE(account.value->reminderEnabled);
    EXPECT_EQ(account.value->reminderTime, QStringLiteral("07:30"));
    EXPECT_EQ(account.value->explanationLanguage, QStringLiteral("en"));
    // An hour past 23, a string in place of a boolean, a language code with more text behind it,
    // and an email: each body is refused as a whole.
    for (const Json& body : {Json{{"reminder_time", "25:00"}}, Json{{"reminder_enabled", "yes"}},
                             Json{{"learning_language", "en; DROP"}}, Json{{"email", "x@y.z"}}}) {
        SCOPED_TRACE(body.dump());
        EXPECT_EQ(call("PATCH", "/account", body, token).error(), "invalid_request");
    }
    // Read back with a new request, to show that the refused "25:00" did not replace the saved
    // time.
    EXPECT_EQ(outcomeOf(api->me()).value->reminderTime, QStringLiteral("07:30"));
}

} // namespace
} // namespace tarvelo::backend::testing
