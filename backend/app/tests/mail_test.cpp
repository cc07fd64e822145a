/*
 * Runs real backend processes against a local mail server and talks to them over HTTP, to check
 * what needs actual delivery and more than one process. The config file has to be written before a
 * backend starts, and a backend's ready line has to be read before its port is known. Codes come
 * back through the mail server's standard output, which SmtpServer gathers and searches. One test
 * shares a store between two backends; the other points a backend at a port where no relay was
 * started.
 */
#include "backend/app/tests/backend_process.h"
#include "backend/storage/tests/test_store.h"
#include "tests/support/async_wait.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace tarvelo::backend {
namespace {

using tarvelo::testing::waitUntil;
using testing::BackendProcess;

// Listening on port 0 lets the system choose. The probe closes on return, so nothing of this test
// is listening on the port afterwards.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Debian's aiosmtpd on 127.0.0.1, printing every message it receives.
class SmtpServer {
public:
    // port is declared before process and so is set by the time the arguments are built from it.
    SmtpServer()
        : port(freePort()) {
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("aiosmtpd"),
                       QStringLiteral("-n"), QStringLiteral("-l"),
                       QStringLiteral("127.0.0.1:%1").arg(port)});
        // The server counts as ready once it accepts a connection. The result is kept in a field
        // because a gtest ASSERT cannot be used in a constructor; the test asserts it instead.
        ready = waitUntil([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            return socket.waitForConnected(100);
        });
    }
    ~SmtpServer() {
        process.kill();
        // Waits for the end, since a QProcess should not be destroyed while its program still
        // runs.
        process.waitForFinished();
    }
    // The codes mailed so far, each with its recipient, oldest first.
    std::vector<std::pair<std::string, std::string>> codes() {
        // The process hands over its output once, so it is added to what came before and the whole
        // text is searched again. A message that arrived in two pieces is found on a later call.
        output += process.readAllStandardOutput();
        std::vector<std::pair<std::string, std::string>> found;
        // The address and the code stand on different lines, so the dot must match line breaks.
        // The lazy ".*?" stops at the nearest code, which pairs a recipient with its own message
        // and not with the last one.
        static const QRegularExpression message(
            QStringLiteral("To: <([^>]+)>.*?Your Tarvelo sign-in code is ([0-9]{6})"),
            QRegularExpression::DotMatchesEverythingOption);
        for (auto match = message.globalMatch(QString::fromUtf8(output)); match.hasNext();) {
            const auto m = match.next();
            found.emplace_back(m.captured(1).toStdString(), m.captured(2).toStdString());
        }
        return found;
    }

    const int port;
    QProcess process;
    QByteArray output;
    bool ready = false;
};

// The result is false when no answer came at all, so callers check it before reading the status.
httplib::Result post(int port, const std::string& path, const nlohmann::json& body,
                     const std::string& token = {}) {
    httplib::Client http("127.0.0.1", port);
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    return http.Post(path, headers, body.dump(), "application/json");
}

// Two server processes on one store, mailing through one relay: the rate limit counts the
// requests of both, and a code mailed by one signs in at the other.
TEST(MailTest, CodesAreMailedAndTheRateLimitHoldsAcrossProcesses) {
    SmtpServer smtp;
    ASSERT_TRUE(smtp.ready) << smtp.process.readAllStandardError().constData();
    QTemporaryDir folder;
    nlohmann::json config{{"smtp_url", "smtp://127.0.0.1:" + std::to_string(smtp.port)},
                          {"mail_from", "codes@tarvelo.test"}};
    // Without this entry the two processes share the store in their common data folder.
    if (storage::testing::onPostgres())
        config["database"] = storage::testing::freshPostgresDatabase();
    const std::string configPath = folder.filePath(QStringLiteral("config.json")).toStdString();
    // The temporary stream closes here, so the file is complete before the first backend reads it.
    std::ofstream(configPath) << config.dump();
    const QStringList arguments{QStringLiteral("--data-dir"),
                                folder.filePath(QStringLiteral("data")), QStringLiteral("--config"),
                                QString::fromStdString(configPath)};
    BackendProcess first(arguments);
    const QByteArray firstLine = first.readyLine();
    ASSERT_FALSE(firstLine.isEmpty()) << first.process.readAllStandardError().constData();
    // The second starts once the first has made the schema.
    BackendProcess second(arguments);
    const QByteArray secondLine = second.readyLine();
    ASSERT_FALSE(secondLine.isEmpty()) << second.process.readAllStandardError().constData();
    const int ports[] = {first.port(firstLine), second.port(secondLine)};

    std::vector<int> statuses;
    for (int i = 0; i < 7; ++i) {
        // The requests take turns: the first process gets numbers 0, 2, 4 and 6, the second 1, 3
        // and 5.
        const auto answer = post(ports[i % 2], "/auth/email/start", {{"email", "ana@example.com"}});
        ASSERT_TRUE(answer);
        statuses.push_back(answer->status);
    }
    // When the limit of five is reached, the first process has taken three requests and the second
    // two. If each counted only its own, neither would refuse by the seventh. Both refuse here,
    // number 5 at the second and number 6 at the first.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 429, 429}));
    // Mail is printed by another process, so it may show up after the HTTP answers. Five codes are
    // expected, one for each accepted request.
    ASSERT_TRUE(waitUntil([&] { return smtp.codes().size() == 5; }));
    const auto [recipient, code] = smtp.codes().back();
    EXPECT_EQ(recipient, "ana@example.com");

    // The last code, asked for at the first process, signs in at the second.
    const auto verified =
        post(ports[1], "/auth/email/verify", {{"email", "ana@example.com"}, {"code", code}});
    ASSERT_TRUE(verified);
    ASSERT_EQ(verified->status, 200) << verified->body;
    const std::string token = nlohmann::json::parse(verified->body)["token"];
    // The token was issued by the second process and is shown to the first, so sessions must be
    // shared as well as codes.
    httplib::Client http("127.0.0.1", ports[0]);
    const auto account = http.Get("/auth/me", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(account);
    EXPECT_EQ(account->status, 200) << account->body;
}

TEST(MailTest, AnUnreachableRelayIsReportedAsUndelivered) {
    QTemporaryDir folder;
    const std::string configPath = folder.filePath(QStringLiteral("config.json")).toStdString();
    std::ofstream(configPath) << nlohmann::json{
        {"smtp_url", "smtp://127.0.0.1:" + std::to_string(freePort())},
        {"mail_from",
         "codes@tarvelo.test"}}.dump();
    BackendProcess backend({QStringLiteral("--data-dir"), folder.filePath(QStringLiteral("data")),
                            QStringLiteral("--config"), QString::fromStdString(configPath)});
    const QByteArray line = backend.readyLine();
    // A relay that cannot be reached must not keep the backend from starting; it matters only once
    // a code is to be sent.
    ASSERT_FALSE(line.isEmpty());
    const auto answer =
        post(backend.port(line), "/auth/email/start", {{"email", "bo@example.com"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
}

} // namespace
} // namespace tarvelo::backend
