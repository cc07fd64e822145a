#include "platform/dictionary/dict_client.h"
#include "tests/support/async_wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace tarvelo::platform {
namespace {

using namespace std::chrono_literals;

// A DICT server on 127.0.0.1 that answers every DEFINE with `answer` and records the
// commands it was sent.
class ScriptedDictServer : public QObject {
public:
    QByteArray banner = "220 dictd test <auth.mime> <1.2@host>\r\n";
    QByteArray answer;
    QList<QByteArray> commands;

    ScriptedDictServer() {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = _server.nextPendingConnection();
            socket->write(banner);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine();
                    commands << line;
                    if (line.startsWith("DEFINE"))
                        socket->write(answer);
                    else if (line.startsWith("QUIT"))
                        socket->write("221 bye\r\n");
                }
            });
        });
    }
    quint16 port() const { return _server.serverPort(); }

private:
    QTcpServer _server;
};

TEST(DictClientTest, ReadsEveryDefinitionAndUndoesDotStuffing) {
    ScriptedDictServer server;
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
    EXPECT_EQ(lookup->definitions[0],
              (DictionaryDefinition{"wn", "WordNet (r) 3.0 (2006)",
                                    "serendipity\n    n 1: good luck in making unexpected "
                                    "discoveries\n.a line that began with a dot"}));
    EXPECT_EQ(lookup->definitions[1].description, "The \"Collaborative\" Dictionary");
    EXPECT_TRUE(testing::waitUntil([&] { return server.commands.size() == 2; }));
    EXPECT_EQ(server.commands.value(0), "DEFINE * \"serendipity\"\r\n");
    EXPECT_EQ(server.commands.value(1), "QUIT\r\n");
}

TEST(DictClientTest, OutcomesOfAnswersAndFailures) {
    struct Case {
        const char* name;
        QByteArray banner;
        QByteArray answer;
        DictionaryLookup::Status status;
    };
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
        DictClient client("127.0.0.1", server.port(), 500ms);
        const auto lookup = testing::awaitTask(client.define("x"));
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->status, c.status);
    }
}

TEST(DictClientTest, NoServerMeansUnavailable) {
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
    EXPECT_EQ(DictClient::quotedWord("a\"b\\c\r\nQUIT"), QByteArray("\"a\\\"b\\\\cQUIT\""));
    EXPECT_EQ(DictClient::quotedWord("Äpfel"), QByteArray("\"Äpfel\""));
    EXPECT_EQ(DictClient::quotedWord(QString(500, 'a')).size(), 202);
}

TEST(DictClientTest, ConfiguredServerComesFromTheSetting) {
    qputenv("TARVELO_DICTIONARY_SERVER", "127.0.0.1:2628");
    EXPECT_NE(makeConfiguredDictionary(), nullptr);
    qputenv("TARVELO_DICTIONARY_SERVER", "[::1]:2628");
    EXPECT_NE(makeConfiguredDictionary(), nullptr);
    qputenv("TARVELO_DICTIONARY_SERVER", "localhost");
    EXPECT_EQ(makeConfiguredDictionary(), nullptr);
    qunsetenv("TARVELO_DICTIONARY_SERVER");
}

} // namespace
} // namespace tarvelo::platform
