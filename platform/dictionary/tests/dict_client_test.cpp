/*
 * Drives DictClient over real loopback sockets, mostly against a ScriptedDictServer that plays
 * back a fixed answer. A test sets the server's banner, answer or split offsets before the look-up
 * starts, since the server reads them when the client connects and sends DEFINE. It then awaits
 * the task and compares the status and the definitions. The last two tests need no server: they
 * check how a word is quoted and how the setting is read.
 */
#include "platform/dictionary/dict_client.h"
#include "platform/dictionary/tests/scripted_dict_server.h"
#include "tests/support/async_wait.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace tarvelo::platform {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedDictServer;

TEST(DictClientTest, ReadsEveryDefinitionAndUndoesDotStuffing) {
    ScriptedDictServer server;
    // A lone dot ends each entry. The first entry holds a line whose leading dot was doubled for
    // sending, the second has escaped quotes in its header and bare quotes and backslashes in its
    // text.
    server.answer = "150 2 definitions retrieved\r\n"
                    "151 \"serendipity\" wn \"WordNet (r) 3.0 (2006)\"\r\n"
                    "serendipity\r\n    n 1: good luck in making unexpected discoveries\r\n"
                    "..a line that began with a dot\r\n.\r\n"
                    "151 \"serendipity\" gcide \"The \\\"Collaborative\\\" Dictionary\"\r\n"
                    "Serendipity \\Ser`en*dip\"i*ty\\\r\n.\r\n"
                    "250 ok [d/m/c = 2/0/20; 0.000r 0.000u 0.000s]\r\n";
    DictClient client("127.0.0.1", server.port());
    const auto lookup = testing::awaitTask(client.define("serendipity"));
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->status, DictionaryLookup::Status::Found);
    ASSERT_EQ(lookup->definitions.size(), 2);
    // Line ends become a single \n with none after the last line, and one of the two leading dots
    // goes: "..a line" reads ".a line".
    EXPECT_EQ(lookup->definitions[0],
              (DictionaryDefinition{"wn", "WordNet (r) 3.0 (2006)",
                                    "serendipity\n    n 1: good luck in making unexpected "
                                    "discoveries\n.a line that began with a dot"}));
    EXPECT_EQ(lookup->definitions[1].description, "The \"Collaborative\" Dictionary");
    // The look-up may finish before the server has read QUIT, so the second command is waited for
    // rather than expected at once.
    EXPECT_TRUE(testing::waitUntil([&] { return server.commands.size() == 2; }));
    EXPECT_EQ(server.commands.value(0), "DEFINE * \"serendipity\"\r\n");
    EXPECT_EQ(server.commands.value(1), "QUIT\r\n");
}

// Remote servers split an answer wherever their segments end; every split must read the
// same, without holding the event loop while the rest is on its way.
TEST(DictClientTest, LinesSplitAcrossReadsReadTheSame) {
    const QByteArray answer = "150 1 definitions retrieved\r\n"
                              "151 \"tarn\" wn \"WordNet (r) 3.0 (2006)\"\r\n"
                              "tarn\r\n    n 1: a mountain lake\r\n.\r\n"
                              "250 ok\r\n";
    const qsizetype header = answer.indexOf("151");
    // The header also contains the word, but followed by a quote, so including the line end makes
    // the search land on the entry's text.
    const qsizetype text = answer.indexOf("tarn\r\n");
    // Adding 2 skips the CR LF before the dot, so `dot` is the offset of the dot itself and dot +
    // 1 cuts between it and its CR.
    const qsizetype dot = answer.indexOf("\r\n.\r\n") + 2;
    const qsizetype done = answer.indexOf("250");
    // Offsets count from the start of the whole answer and must ascend, because the server cuts
    // each piece from the end of the one before. For example {5} sends "150 1" first and the rest
    // 20 ms later.
    const struct {
        const char* name;
        QList<qsizetype> splitAt;
    } cases[] = {
        {"inside the status line", {5}},
        {"between CR and LF", {answer.indexOf('\n')}},
        {"inside the entry's header", {header + 10}},
        {"inside the text, twice", {text + 2, text + 12}},
        {"after the closing dot, before its line end", {dot + 1}},
        {"inside the final status", {done + 1, done + 2}},
        {"every line in two", {3, header + 4, text + 1, text + 9, dot + 1, done + 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDictServer server;
        server.answer = answer;
        server.splitAt = c.splitAt;
        DictClient client("127.0.0.1", server.port(), 2s);
        const auto lookup = testing::awaitTask(client.define("tarn"));
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->status, DictionaryLookup::Status::Found);
        ASSERT_EQ(lookup->definitions.size(), 1);
        EXPECT_EQ(lookup->definitions[0], (DictionaryDefinition{"wn", "WordNet (r) 3.0 (2006)",
                                                                "tarn\n    n 1: a mountain lake"}));
    }
}

// The whole answer is capped, not only a line: endless short lines must not fill memory.
// The client's own time limit is far away, so only the cap can end the look-up in time.
TEST(DictClientTest, AnswerIsCappedNearOneMebibyte) {
    // Each repeated line is 14 bytes with its CR LF: 60,000 of them make 840,000 bytes and 80,000
    // make 1,120,000. One mebibyte is 1,048,576, so the two cases lie on either side of it.
    const struct {
        int lines;
        DictionaryLookup::Status status;
    } cases[] = {
        {60'000, DictionaryLookup::Status::Found},       // 840 kB
        {80'000, DictionaryLookup::Status::Unavailable}, // 1.1 MB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        ScriptedDictServer server;
        // The answer is complete and well formed in both cases, so its size is the only thing that
        // can change the status.
        server.answer = "150 1 definitions retrieved\r\n151 \"x\" wn \"W\"\r\n" +
                        QByteArray("a short line\r\n").repeated(c.lines) + ".\r\n250 ok\r\n";
        DictClient client("127.0.0.1", server.port(), 120s);
        const auto lookup = testing::awaitTask(client.define("x"), 20s);
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->status, c.status);
    }
}

TEST(DictClientTest, OutcomesOfAnswersAndFailures) {
    struct Case {
        const char* name;
        QByteArray banner;
        QByteArray answer;
        DictionaryLookup::Status status;
    };
    // Only 552 means that the dictionary answered and lacks the word. Another error code, a banner
    // that refuses, or an entry without its closing dot says nothing about the word, so these
    // expect Unavailable.
    const Case cases[] = {
        {"no match", "220 ok\r\n", "552 no match [d/m/c = 0/0/0]\r\n",
         DictionaryLookup::Status::NotFound},
        {"bad database", "220 ok\r\n", "550 invalid database\r\n",
         DictionaryLookup::Status::Unavailable},
        {"refused at the door", "530 access denied\r\n", "", DictionaryLookup::Status::Unavailable},
        {"answer never ends", "220 ok\r\n", "150 1 definitions\r\n151 \"x\" wn \"W\"\r\nx\r\n",
         DictionaryLookup::Status::Unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDictServer server;
        server.banner = c.banner;
        server.answer = c.answer;
        // The unended answer leaves the connection open, so only this limit can finish that case;
        // a longer one would just slow the test.
        DictClient client("127.0.0.1", server.port(), 500ms);
        const auto lookup = testing::awaitTask(client.define("x"));
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->status, c.status);
    }
}

TEST(DictClientTest, NoServerMeansUnavailable) {
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // should be refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    DictClient client("127.0.0.1", port, 1s);
    const auto lookup = testing::awaitTask(client.define("word"));
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->status, DictionaryLookup::Status::Unavailable);
}

TEST(DictClientTest, WordCannotBreakOutOfItsArgument) {
    // CR and LF are dropped, which keeps QUIT inside the quotes instead of starting a second
    // command.
    EXPECT_EQ(DictClient::quotedWord("a\"b\\c\r\nQUIT"), QByteArray("\"a\\\"b\\\\cQUIT\""));
    EXPECT_EQ(DictClient::quotedWord("Äpfel"), QByteArray("\"Äpfel\""));
    // 500 letters are cut to 200, and the two enclosing quotes make 202 bytes.
    EXPECT_EQ(DictClient::quotedWord(QString(500, 'a')).size(), 202);
}

TEST(DictClientTest, ConfiguredServerComesFromTheSetting) {
    // The setting has to be read afresh by each call, as the variable changes between calls within
    // one process.
    qputenv("TARVELO_DICTIONARY_SERVER", "127.0.0.1:2628");
    EXPECT_NE(makeConfiguredDictionary(), nullptr);
    qputenv("TARVELO_DICTIONARY_SERVER", "[::1]:2628");
    EXPECT_NE(makeConfiguredDictionary(), nullptr);
    // A host without a port is not accepted; no default port is filled in.
    qputenv("TARVELO_DICTIONARY_SERVER", "localhost");
    EXPECT_EQ(makeConfiguredDictionary(), nullptr);
    // Environment variables outlive the test, so it is removed to keep later tests in this process
    // from seeing it.
    qunsetenv("TARVELO_DICTIONARY_SERVER");
}

} // namespace
} // namespace tarvelo::platform
