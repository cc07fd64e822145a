#include "tarvelo_api/tests/outcome.h"
#include "tests/support/backend_client.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvelo::testing::outcomeOf;

TEST(FakeBackendProgramTest, ServesTheSeedOnThePortItPrints) {
    QTemporaryDir folder;
    const QString seed = folder.filePath(QStringLiteral("seed.json"));
    {
        QFile file(seed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            R"({"accounts": [{"id": "u7", "token": "t7", "words": [{"surface_unit": "ran"}]}]})");
    }
    QProcess program;
    program.start(QStringLiteral(FAKE_BACKEND_PROGRAM), {QStringLiteral("--seed"), seed});
    ASSERT_TRUE(program.waitForStarted());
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

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
