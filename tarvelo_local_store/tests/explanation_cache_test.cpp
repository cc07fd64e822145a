/*
 * Checks the explanation cache through putExplanation and getExplanation, and the parsing of
 * origin steps on its own. The helpers of CacheTest fix the languages, the unit and the summary,
 * so a test varies only the readings, the origin or the time. To imitate damaged data, tamper
 * overwrites a stored column through the raw connection between a put and a get. Damaged readings
 * turn the whole row into a miss, while a damaged origin costs only the origin.
 */
#include "tarvelo_local_store/tests/store_fixture.h"

#include <nlohmann/json.hpp>

namespace tarvelo::local_store::testing {
namespace {

const QString kEn = QStringLiteral("en");

class CacheTest : public StoreTest {
protected:
    std::optional<LocalExplanation> get(const QString& unit = QStringLiteral("run")) {
        return store.getExplanation(kEn, unit, kEn);
    }

    void put(const QList<LocalReading>& readings, const std::optional<LocalOrigin>& origin = {},
             std::int64_t cachedAt = 100) {
        // Stored under "Run!" but read back as "run" by default, so a hit also depends on both
        // calls reducing the unit to the same key.
        store.putExplanation(kEn, cachedAt, origin, readings, QStringLiteral("To move fast."),
                             QStringLiteral("Run!"), kEn);
    }

    void tamper(const char* column, const char* value) {
        // A column name cannot be a bound parameter, so it goes into the SQL text while the value
        // is bound. There is no WHERE clause: each row in the table changes, which suits tests
        // that hold one.
        raw.prepare(QStringLiteral("UPDATE word_explanations SET %1 = ?")
                        .arg(QString::fromLatin1(column))
                        .toStdString())
            .bindAll(QString::fromUtf8(value))
            .run();
    }
};

LocalReading reading(QList<LocalSense> senses) {
    return {QStringLiteral("r\u028Cn"), QStringLiteral("r\u028Cn"), std::move(senses)};
}

TEST_F(CacheTest, RoundTripKeepsGlossedReadingsAndTheOrigin) {
    const LocalOrigin origin{
        QStringLiteral("From Old English."),
        {{QStringLiteral("Old English"), QStringLiteral("rinnan")}, {QString(), QString()}}};
    // Senses with a blank gloss are dropped, and so is a reading left without senses: the first
    // reading keeps only its verb, the second, with just a tab, goes entirely. A kept gloss is not
    // trimmed, hence " to move " in the expected text.
    put({reading({{QStringLiteral("verb"), QStringLiteral(" to move ")},
                  {std::nullopt, QStringLiteral("  ")}}),
         reading({{QStringLiteral("noun"), QStringLiteral("\t")}})},
        origin);
    const std::optional<LocalExplanation> cached = get(QStringLiteral("RUN"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->toString(),
              QStringLiteral(
                  "LocalExplanation(summary: \"To move fast.\", origin: LocalOrigin(core: "
                  "\"From Old English.\", evolution: [LocalEvolutionStep(title: \"Old "
                  "English\", text: \"rinnan\"), LocalEvolutionStep(title: \"\", text: "
                  "\"\")]), readings: [LocalReading(ipaUs: \"r\u028Cn\", ipaUk: "
                  "\"r\u028Cn\", senses: [LocalSense(pos: \"verb\", gloss: \" to move \")])])"));
    // Each language is part of the key on its own, so changing either one misses.
    EXPECT_FALSE(store.getExplanation(QStringLiteral("de"), QStringLiteral("run"), kEn));
    EXPECT_FALSE(store.getExplanation(kEn, QStringLiteral("run"), QStringLiteral("de")));
}

TEST_F(CacheTest, NothingWorthKeepingIsNotStored) {
    // Three ways to have nothing to store: senses that are all blank, no readings at all, and a
    // unit such as "..." that reduces to an empty key.
    put({reading({{QStringLiteral("verb"), QStringLiteral(" ")}})});
    put({});
    store.putExplanation(kEn, 1, {}, {reading({{std::nullopt, QStringLiteral("x")}})}, {},
                         QStringLiteral("..."), kEn);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_explanations"), 0);
    EXPECT_FALSE(get());
}

TEST_F(CacheTest, StoringAgainReplacesTheRow) {
    put({reading({{std::nullopt, QStringLiteral("first")}})}, {}, 100);
    put({reading({{std::nullopt, QStringLiteral("second")}})}, {}, 200);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM word_explanations"), 1);
    // The helper reads whatever integer is named n, here the time of the second put, which shows
    // that the row was replaced and not left alone.
    EXPECT_EQ(count("SELECT cached_at AS n FROM word_explanations"), 200);
    EXPECT_EQ(get()->readings.at(0).senses.at(0).gloss, QStringLiteral("second"));
}

TEST_F(CacheTest, EmptyOriginIsStoredAsEmptyText) {
    // An origin whose core and steps are all empty says nothing, so it is written as empty text
    // and read back as no origin.
    put({reading({{std::nullopt, QStringLiteral("go")}})},
        LocalOrigin{QString(), {{QString(), QString()}}});
    sqlite::Statement row = raw.prepare("SELECT origin FROM word_explanations");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.text("origin"), QString());
    EXPECT_EQ(get()->origin, std::nullopt);
}

TEST_F(CacheTest, BadStoredDataIsAMissOrDropsOnlyTheOrigin) {
    put({reading({{std::nullopt, QStringLiteral("go")}})}, LocalOrigin{QStringLiteral("core"), {}});
    // hit tells whether get answers at all, origin whether the answer still has one. The latter is
    // compared only on a hit, so its value in the miss cases has no effect. A number as a step's
    // title loses the origin alone; a number as a gloss loses the row.
    struct Case {
        const char* name;
        const char* column;
        const char* stored;
        bool hit;
        bool origin;
    } cases[] = {
        {"origin not JSON", "origin", "{not json", true, false},
        {"origin not an object", "origin", "[1]", true, false},
        {"origin core of the wrong kind", "origin", R"({"core":3})", true, false},
        {"origin step of the wrong kind", "origin", R"({"core":"","evolution":[{"title":1}]})",
         true, false},
        {"origin from older text steps", "origin",
         R"({"core":null,"evolution":["Latin — currere"]})", true, true},
        {"readings not a list", "readings", R"({"ipaUs":"a"})", false, true},
        {"readings not JSON", "readings", "[", false, true},
        {"sense gloss of the wrong kind", "readings", R"([{"senses":[{"gloss":1}]}])", false, true},
        {"only blank glosses", "readings", R"([{"senses":[{"gloss":" "}]}])", false, true},
        {"no readings", "readings", "[]", false, true},
        {"missing texts read as empty", "readings", R"([{"senses":[{"gloss":"go","pos":null}]}])",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a good row again, since the previous one left its damage behind.
        put({reading({{std::nullopt, QStringLiteral("go")}})},
            LocalOrigin{QStringLiteral("core"), {}});
        tamper(c.column, c.stored);
        const std::optional<LocalExplanation> cached = get();
        ASSERT_EQ(cached.has_value(), c.hit);
        if (c.hit) {
            EXPECT_EQ(cached->origin.has_value(), c.origin);
            EXPECT_EQ(cached->summary, QStringLiteral("To move fast."));
            EXPECT_EQ(cached->readings.at(0).senses.at(0).gloss, QStringLiteral("go"));
        }
    }
    // A blob where text is expected is a miss as well.
    raw.exec("UPDATE word_explanations SET readings = x'5b5d'");
    EXPECT_FALSE(get());
}

TEST(EvolutionStep, ReadsObjectsAndOlderTexts) {
    using Json = nlohmann::ordered_json;
    // Objects give their two texts trimmed, with null read as empty. Older plain texts are split
    // at a spaced dash, but only if both sides have content; otherwise the whole trimmed text
    // becomes the text and the title stays empty. The em dash is tried first: " — x – y" has
    // nothing before it, so the en dash splits instead and gives "— x" and "y". Other kinds of
    // value give two empty texts.
    struct Case {
        const char* name;
        Json value;
        QString title;
        QString text;
    } cases[] = {
        {"object", Json{{"title", " Latin "}, {"text", " currere "}}, "Latin", "currere"},
        {"object with nulls", Json{{"title", nullptr}, {"text", "t"}}, "", "t"},
        {"em dash", "Old English \u2014 from a root", "Old English", "from a root"},
        {"en dash", "Old English \u2013 from a root", "Old English", "from a root"},
        {"leading dash", "\u2014 leading dash", "", "\u2014 leading dash"},
        {"separator at the start", " \u2014 text", "", "\u2014 text"},
        {"empty right side", "a \u2014 ", "", "a \u2014"},
        {"em dash at the start, en dash later", " \u2014 x \u2013 y", "\u2014 x", "y"},
        {"no separator", " no separator ", "", "no separator"},
        {"number", Json(3), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LocalEvolutionStep step = LocalEvolutionStep::fromJson(c.value);
        EXPECT_EQ(step.title, c.title);
        EXPECT_EQ(step.text, c.text);
    }
    // The ordered JSON type keeps insertion order, so the dump can be compared as exact text with
    // the title first.
    EXPECT_EQ(LocalEvolutionStep({QStringLiteral("a"), QStringLiteral("b")}).toJson().dump(),
              R"({"title":"a","text":"b"})");
}

} // namespace
} // namespace tarvelo::local_store::testing
