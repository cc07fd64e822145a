/*
 * Runs the fake backend as a separate process and checks it from outside: the seed file it reads,
 * the URL it prints, the request log it writes and its exit on a signal.
 */
#include "tarvelo_api/tests/outcome.h"
#include "tests/support/backend_client.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvelo::testing::outcomeOf;

TEST(FakeBackendProgramTest, ServesTheSeedOnThePortItPrintsAndLogsEachRequest) {
    QTemporaryDir folder;
    const QString seed = folder.filePath(QStringLiteral("seed.json"));
    {
        // The inner scope closes the file, so its content is on disk before the program reads it.
        QFile file(seed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            R"({"accounts": [{"id": "u7", "token": "t7", "words": [{"surface_unit": "ran"}]}]})");
    }
    // Declared after the folder, so it is destroyed first.
    QProcess program;
    const QString log = folder.filePath(QStringLiteral("requests.jsonl"));
    program.start(QStringLiteral(FAKE_BACKEND_PROGRAM),
                  {QStringLiteral("--seed"), seed, QStringLiteral("--log"), log});
    ASSERT_TRUE(program.waitForStarted());
    // The URL is printed after seeding and after the log is set up, so no request sent from here
    // on can miss either.
    ASSERT_TRUE(tarvelo::testing::waitUntil([&] { return program.canReadLine(); }));
    const QByteArray baseUrl = program.readLine().trimmed();
    ASSERT_TRUE(baseUrl.startsWith("http://127.0.0.1:")) << baseUrl.constData();

    auto api = tarvelo::testing::backendClientFor(baseUrl.toStdString());
    api->setToken(QStringLiteral("t7"));
    const auto words = outcomeOf(api->listWords());
    ASSERT_TRUE(words.value.has_value()) << words.otherFailure();
    ASSERT_EQ(words.value->size(), 1u);
    EXPECT_EQ(words.value->front().surfaceUnit, "ran");
    api.reset();

    QFile requests(log);
    ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = requests.readAll().trimmed().split('\n');
    // The line is flushed before the request is answered, so it is already there. An empty log
    // would also split into one item; the method check below catches that.
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject line = QJsonDocument::fromJson(lines.first()).object();
    EXPECT_EQ(line.value(QLatin1String("method")).toString(), QStringLiteral("GET"));
    EXPECT_EQ(line.value(QLatin1String("target")).toString(), QStringLiteral("/words"));
    EXPECT_TRUE(line.contains(QLatin1String("body")));

    // Sends SIGTERM on Unix, which the program waits for and answers by returning 0.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
