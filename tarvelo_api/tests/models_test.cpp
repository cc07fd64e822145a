/*
 * Pins how the API's records are read from JSON and written back, without a client or a backend.
 * Literal JSON goes through a type's fromJson, and the tests check the fields, the defaults for
 * missing keys and the FormatException for keys that are required or of the wrong type. Written
 * records are compared as dumped text, so key order and left-out keys count as well as values. The
 * word tests build their input by laying changes over one shared base record.
 */
#include "tarvelo_api/src/models.h"

#include <gtest/gtest.h>

using namespace tarvelo::api;

namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

// Holds the keys a word cannot do without. The phrase flag, the explanation state and the schedule
// are left out, so a test sees their defaults unless it adds them. The fraction in created_at is
// there to show how it is cut.
constexpr const char* kWordBase = R"({"id": "w1", "user_id": "u1", "target_language": "en",
    "surface_unit": "Ran", "normalized_unit": "run", "target_normalization_version": "1",
    "fsrs_epoch": 0, "created_at": 1700000000123.9, "updated_at": 1})";

// Adds or replaces top-level keys of the base record. A nested object is replaced whole, not
// merged, and keys cannot be removed this way. An empty argument returns the base unchanged.
Json word(const Json& extra) {
    Json object = Json::parse(kWordBase);
    for (const auto& [key, value] : extra.items())
        object[key] = value;
    return object;
}

} // namespace

TEST(AccountTest, MissingOptionalKeysTakeDefaults) {
    const Account account = Account::fromJson(
        parse(R"({"id": "u1", "iana_timezone": "Europe/Oslo", "explanation_language": "en"})"));
    EXPECT_FALSE(account.explanationFollowsLearning);
    EXPECT_FALSE(account.reminderEnabled);
    EXPECT_FALSE(account.learningLanguage.has_value());
    EXPECT_FALSE(account.reminderTime.has_value());
    // A missing learning language prints as "null".
    EXPECT_EQ(account.toString(), "Account(u1, tz: Europe/Oslo, learning: null)");
}

// Optional means that a key may be missing, not that it may have any type: an "email" of 5 fails
// the account just as a missing id does. Booleans are strict here too, so "yes" is rejected and
// not read as true.
TEST(AccountTest, WrongTypesFailTheRecord) {
    struct Case {
        const char* name;
        const char* json;
    } cases[] = {
        {"required id missing", R"({"iana_timezone": "UTC", "explanation_language": "en"})"},
        {"required id a number",
         R"({"id": 3, "iana_timezone": "UTC", "explanation_language": "en"})"},
        {"optional string a number",
         R"({"id": "u", "iana_timezone": "UTC", "explanation_language": "en", "email": 5})"},
        {"optional boolean a string",
         R"({"id": "u", "iana_timezone": "UTC", "explanation_language": "en", "reminder_enabled": "yes"})"},
        {"not an object", R"(["id"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Account::fromJson(parse(c.json)), FormatException);
    }
}

TEST(AuthSessionTest, ReadsTokenAndUserAndChecksExpiry) {
    const AuthSession session = AuthSession::fromJson(parse(
        R"({"token": "t", "expires_at": 5, "user": {"id": "u", "iana_timezone": "UTC",
            "explanation_language": "de", "learning_language": "en"}})"));
    EXPECT_EQ(session.token, "t");
    // Comparing the optional with a string also proves that it is set, since an empty optional
    // equals no string.
    EXPECT_EQ(session.user.learningLanguage, QStringLiteral("en"));
    EXPECT_THROW(AuthSession::fromJson(parse(R"({"token": "t", "user": {}})")), FormatException);
}

// Words are more forgiving than accounts in two places: the phrase flag takes numbers and strings,
// and a state that is not recognised becomes pending. A state added by the backend later therefore
// does not make the word unreadable.
TEST(WordTest, FlagsEnumerationsAndNumbers) {
    struct Case {
        const char* name;
        Json extra;
        bool isPhrase;
        ExplanationState state;
    } cases[] = {
        {"phrase as 1", {{"is_phrase", 1}}, true, ExplanationState::pending},
        {"phrase as the string 0", {{"is_phrase", "0"}}, false, ExplanationState::pending},
        {"phrase missing, state ready",
         {{"explanation_state", "ready"}},
         false,
         ExplanationState::ready},
        {"unknown state", {{"explanation_state", "exploded"}}, false, ExplanationState::pending},
        {"state of another type", {{"explanation_state", 3}}, false, ExplanationState::pending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Word w = Word::fromJson(word(c.extra));
        EXPECT_EQ(w.isPhrase, c.isPhrase);
        EXPECT_EQ(w.explanationState, c.state);
        // The base record says 1700000000123.9. Rounding would give ...124, so this shows that the
        // fraction is dropped.
        EXPECT_EQ(w.createdAt, 1700000000123);
        EXPECT_FALSE(w.fsrs.has_value());
    }
    // The text uses the enumerator's name, languageUnsupported, and not the wire form
    // language_unsupported.
    EXPECT_EQ(Word::fromJson(word({{"explanation_state", "language_unsupported"}})).toString(),
              "Word(w1, \"Ran\" [en], ExplanationState.languageUnsupported)");
}

TEST(WordTest, ReadOnlyKeysAndFsrsAreChecked) {
    // The null last_review_at is accepted and the other schedule keys are all filled in, so this
    // is a complete schedule.
    const Word scheduled = Word::fromJson(word(Json::parse(
        R"({"deleted_at": 9, "fsrs": {"stability": 2.5, "difficulty": 5, "due_at": 77,
            "state": "review", "reps": 3, "lapses": 0, "last_review_at": null}})")));
    ASSERT_TRUE(scheduled.fsrs.has_value());
    EXPECT_DOUBLE_EQ(scheduled.fsrs->stability, 2.5);
    EXPECT_EQ(scheduled.fsrs->dueAt, 77);
    EXPECT_EQ(scheduled.deletedAt, 9);

    // The key has to be erased by hand, because word() can only add or replace.
    Json withoutUser = word({});
    withoutUser.erase("user_id");
    EXPECT_THROW(Word::fromJson(withoutUser), FormatException);
    EXPECT_THROW(Word::fromJson(word({{"explanation_cache_key", 4}})), FormatException);
    // An incomplete schedule fails the whole word. It does not come back as a word without a
    // schedule.
    EXPECT_THROW(Word::fromJson(word({{"fsrs", Json::parse(R"({"stability": 1})")}})),
                 FormatException);
    EXPECT_THROW(Word::fromJson(word({{"fsrs", "soon"}})), FormatException);
}

TEST(DueReviewsTest, CountsAndCardStates) {
    // Left without its closing brace, so that further keys can be appended before the object is
    // closed.
    const char* card =
        R"({"wordId": "w", "surfaceUnit": "ran", "targetLanguage": "en", "dueAt": 1)";
    const std::string newCard = std::string(card) + R"(, "state": "new", "isNew": true})";
    const std::string plainCard = std::string(card) + "}";

    const DueReviews counted = DueReviews::fromJson(
        Json::parse(R"({"due": [)" + plainCard + "," + plainCard + "," + plainCard +
                    R"(], "new": [)" + newCard + R"(], "counts": {"due": 7, "new": 1}})"));
    // The backend's count wins over the list: it says 7 although only 3 cards were sent.
    EXPECT_EQ(counted.dueCount, 7);
    EXPECT_EQ(counted.dueCards.size(), 3u);
    // The plain card has no "state" key, and review is the default.
    EXPECT_EQ(counted.dueCards[0].state, CardState::review);
    EXPECT_EQ(counted.newCards[0].state, CardState::isNew);
    EXPECT_EQ(counted.newCards[0].toString(), "DueCard(w, \"ran\", CardState.isNew, new: true)");

    const DueReviews uncounted =
        DueReviews::fromJson(Json::parse(R"({"due": [)" + plainCard + R"(]})"));
    // Without "counts" the number falls back to the length of the list, here 1.
    EXPECT_EQ(uncounted.dueCount, 1);
    EXPECT_TRUE(uncounted.newCards.empty());
    EXPECT_THROW(DueReviews::fromJson(parse(R"({"due": ["w"]})")), FormatException);
}

TEST(ExplanationTest, StatusAndReadings) {
    // An empty object is a valid answer and reads as a miss.
    EXPECT_EQ(ExplainResult::fromJson(parse("{}")).status, ExplainStatus::anonMiss);
    EXPECT_FALSE(ExplainResult::fromJson(parse(R"({"status": "hit", "explanation": null})"))
                     .explanation.has_value());

    const ExplainResult result = ExplainResult::fromJson(parse(R"({"status": "generated",
        "explanation": {"readings": [{"ipaUs": "rʌn", "senses": []},
                                     {"senses": [{"pos": "verb", "gloss": "move fast"}]}]}})"));
    EXPECT_EQ(result.status, ExplainStatus::generated);
    ASSERT_TRUE(result.explanation.has_value());
    // Texts that are missing from the explanation or a reading come back as empty strings, not as
    // failures.
    EXPECT_EQ(result.explanation->summary, "");
    EXPECT_EQ(result.explanation->readings[0].ipaUs, QStringLiteral("rʌn"));
    EXPECT_EQ(result.explanation->readings[1].ipaUk, "");
    // The first reading has no senses, and the primary sense is not taken from the second one.
    // senses() does gather across the readings, so it finds the single sense there.
    EXPECT_FALSE(result.explanation->primarySense().has_value());
    ASSERT_EQ(result.explanation->senses().size(), 1u);
    EXPECT_EQ(result.explanation->senses()[0].gloss, "move fast");
    // The gloss is the part of a sense that must be present.
    EXPECT_THROW(WordSense::fromJson(parse(R"({"pos": "verb"})")), FormatException);
}

// Both sides are dumped, so spacing in the literals does not matter but key order does. The first
// answer has a null "pos" that must be written back as null. The other two have no explanation,
// and none may appear in the output, not even as null.
TEST(ExplanationTest, WrittenAnswersReadBackUnchanged) {
    const char* answers[] = {
        R"({"status":"hit","explanation":{"summary":"Run (verb): move fast.","origin":{"core":"From Old English rinnan.","evolution":[{"title":"Old English","text":"rinnan"}]},"readings":[{"ipaUs":"ɹˈʌn","ipaUk":"ɹˈʌn","senses":[{"pos":"verb","gloss":"move fast"},{"pos":null,"gloss":"a race"}]}]}})",
        R"({"status":"language_unsupported"})",
        R"({"status":"anon_miss"})",
    };
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(ExplainResult::fromJson(parse(answer)).toJson().dump(), parse(answer).dump());
    }
    const char* preview =
        R"({"sentenceMeaning":"Here “bank” is a noun.","wordMeaning":"sloping land","previewHandle":"h1"})";
    EXPECT_EQ(ContextPreview::fromJson(parse(preview)).toJson().dump(), parse(preview).dump());
    const char* explanation =
        R"({"sentenceMeaning":"Here “bank” is a noun.","wordMeaning":"sloping land"})";
    EXPECT_EQ(ContextExplanation::fromJson(parse(explanation)).toJson().dump(),
              parse(explanation).dump());
}

// A step may arrive as an object or as one string holding title and text with a dash between them.
// "Old English — rinnan, to flow" is cut into "Old English" and "rinnan, to flow". If one side of
// the dash would be empty, the trimmed string is kept whole as the text, so "x —  " gives "x —".
// Trimming also covers the byte-order mark and the no-break space. A number yields an empty step
// and does not throw.
TEST(ExplanationTest, EvolutionStepsFromObjectsAndStrings) {
    struct Case {
        const char* name;
        Json element;
        const char* title;
        const char* text;
    } cases[] = {
        {"object, trimmed", Json::parse(R"({"title": " Old English ", "text": " rinnan "})"),
         "Old English", "rinnan"},
        {"em dash", Json("Old English — rinnan, to flow"), "Old English", "rinnan, to flow"},
        {"en dash", Json("Middle English – rennen"), "Middle English", "rennen"},
        {"starts with the separator", Json(" — only text "), "", "— only text"},
        {"no separator", Json("  borrowed from Norse  "), "", "borrowed from Norse"},
        {"byte-order mark and no-break space", Json("\uFEFF\u00A0Norse\u00A0"), "", "Norse"},
        {"empty title after cut", Json("x —  "), "", "x —"},
        {"a number", Json(12), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WordEvolutionStep step = WordEvolutionStep::fromJson(c.element);
        EXPECT_EQ(step.title, QString::fromUtf8(c.title));
        EXPECT_EQ(step.text, QString::fromUtf8(c.text));
    }
}

TEST(ExplanationTest, OriginHasAnyAndWritesBack) {
    // Neither element carries any text: the number reads as an empty step and the title is blank
    // after trimming. A non-empty list alone is thus not enough for hasAny().
    const WordOrigin empty = WordOrigin::fromJson(parse(R"({"evolution": [3, {"title": " "}]})"));
    EXPECT_FALSE(empty.hasAny());
    const WordOrigin origin = WordOrigin::fromJson(parse(R"({"evolution": ["A — b"]})"));
    EXPECT_TRUE(origin.hasAny());
    // The missing core is written as an empty string, and the step that came in as a string goes
    // out as an object.
    EXPECT_EQ(origin.toJson().dump(), R"({"core":"","evolution":[{"title":"A","text":"b"}]})");
}

TEST(ContextTest, ViewsPreviewsAndCopyWith) {
    const ContextView view = ContextView::fromJson(parse(
        R"({"id": "c1", "wordId": "w1", "contextText": "I ran.", "spanStart": 2, "spanEnd": 5,
            "sentenceMeaning": "s", "wordMeaning": "m", "createdAt": 10})"));
    EXPECT_FALSE(view.contextLanguage.has_value());
    EXPECT_EQ(view.spanEnd, 5);

    // An empty optional means "keep the old value", so it cannot clear a field. The final true
    // does that for both meanings.
    const ContextView edited =
        view.copyWith(QStringLiteral("We ran."), std::nullopt, std::nullopt, true);
    EXPECT_EQ(edited.id, "c1");
    EXPECT_EQ(edited.contextText, "We ran.");
    EXPECT_FALSE(edited.sentenceMeaning.has_value());
    EXPECT_FALSE(edited.wordMeaning.has_value());
    // Without that flag, the given meanings replace the old ones and the text stays as it was.
    const ContextView explained =
        view.copyWith(std::nullopt, QStringLiteral("S2"), QStringLiteral("M2"));
    EXPECT_EQ(explained.contextText, "I ran.");
    EXPECT_EQ(explained.wordMeaning, QStringLiteral("M2"));

    EXPECT_THROW(ContextView::fromJson(parse(R"({"id": "c", "wordId": "w", "contextText": "t"})")),
                 FormatException);
    // Only the preview handle is missing here, and a preview without it is rejected.
    EXPECT_THROW(ContextPreview::fromJson(parse(R"({"sentenceMeaning": "s", "wordMeaning": "w"})")),
                 FormatException);
}

TEST(ClaimTest, RowsWriteKeysInOrderAndOnlyWhenSet) {
    const ClaimRow bare{QStringLiteral("r1"), QStringLiteral("ran"), QStringLiteral("en"),
                        std::nullopt};
    // An unset context leaves its key out altogether; it is not written as null.
    EXPECT_EQ(bare.toJson().dump(),
              R"({"client_row_id":"r1","surface_unit":"ran","target_language":"en"})");

    ClaimRow withContext = bare;
    // The second member is unset and likewise gets no key, so "span_start" follows directly after
    // "text".
    withContext.context =
        ClaimContext{QStringLiteral("I ran."), std::nullopt, 2, 5, QStringLiteral("h")};
    EXPECT_EQ(withContext.toJson().dump(),
              R"({"client_row_id":"r1","surface_unit":"ran","target_language":"en",)"
              R"("context":{"text":"I ran.","span_start":2,"span_end":5,"preview_handle":"h"}})");

    EXPECT_TRUE(
        ClaimResult::fromJson(parse(R"({"clientRowId": "r", "status": "created", "wordId": "w"})"))
            .accepted());
    EXPECT_FALSE(
        ClaimResult::fromJson(parse(R"({"clientRowId": "r", "status": "invalid"})")).accepted());
    // Unlike a word's phrase flag, this boolean does not accept the number 1.
    EXPECT_THROW(
        ClaimResult::fromJson(parse(R"({"clientRowId": "r", "status": "x", "contextStored": 1})")),
        FormatException);
}

TEST(SyncTest, EventsAndResults) {
    const SyncEvent event{QStringLiteral("w1"), QStringLiteral("e1"), Rating::hard, 42,
                          QStringLiteral("app")};
    // The rating goes out as a number: hard is written as 2.
    EXPECT_EQ(
        event.toJson().dump(),
        R"({"word_id":"w1","event_id":"e1","rating":2,"client_review_ts":42,"source":"app"})");

    // A result with an unknown status and no event id is still readable. It counts as an error,
    // which is not final, whereas id_conflict below is.
    const SyncEventResult bare = SyncEventResult::fromJson(parse(R"({"status": "weird"})"));
    EXPECT_EQ(bare.eventId, "");
    EXPECT_EQ(bare.status, ReviewStatus::error);
    EXPECT_FALSE(isFinal(bare.status));
    EXPECT_TRUE(isFinal(
        SyncEventResult::fromJson(parse(R"({"eventId": "e", "status": "id_conflict"})")).status));
    EXPECT_THROW(SyncEventResult::fromJson(parse(R"({"eventId": "e", "card": {"stability": 1}})")),
                 FormatException);
    // A card may be null but not of another type, and one that is present must be complete.
    EXPECT_THROW(ReviewOutcome::fromJson(parse(R"({"card": 5})")), FormatException);
    EXPECT_TRUE(ReviewOutcome::fromJson(parse(R"({"replay": true, "card": null})")).replay);
}

TEST(ExportRowTest, NullAndMissingFieldsAreEmpty) {
    // One field is null and another is missing; both read as an empty string.
    const ExportRow row = ExportRow::fromJson(parse(R"({"word": "ran", "definition": null})"));
    EXPECT_EQ(row.word, "ran");
    EXPECT_EQ(row.definition, "");
    EXPECT_EQ(row.targetLanguage, "");
}

TEST(MetricsTest, BatchAndEventJsonOrder) {
    // Json::object() makes the metadata an empty object. A default-constructed Json would be null
    // and be dumped as such.
    MetricEvent event{QStringLiteral("sync_attempted"), QStringLiteral("r1"), 5, Json::object()};
    MetricBatch batch{QStringLiteral("INSTALL"), QStringLiteral("linux"), std::nullopt, {event}};
    // The contract version is written although the batch above does not set it, while the unset
    // third member is left out.
    EXPECT_EQ(batch.toJson().dump(),
              R"({"installId":"INSTALL","platform":"linux","contractVersion":1,"events":)"
              R"([{"eventType":"sync_attempted","clientRowId":"r1","clientTs":5,"metadata":{}}]})");
    const MetricEvent back =
        MetricEvent::fromJson(parse(R"({"eventType": "x", "clientTs": 1.5, "metadata": null})"));
    // The fraction is dropped, so 1.5 becomes 1, and null metadata is accepted as empty.
    EXPECT_EQ(back.clientTs, 1);
    EXPECT_TRUE(back.metadata.empty());
}
