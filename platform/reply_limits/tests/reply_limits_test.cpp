/*
 * Runs ReplyLimits against a local CutAnswerServer, once with an answer that has no end and once
 * with one exactly as large as its limit. Each test attaches the limits right after get(), then
 * spins an event loop until finished, because the body is collected by signal handlers that need
 * that loop.
 */
#include "platform/reply_limits/reply_limits.h"
#include "tests/support/cut_answer_server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>

using namespace std::chrono_literals;
using tarvelo::platform::ReplyLimits;
using tarvelo::testing::CutAnswerServer;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// The limits of the update check and of a backend answer, against a peer that never ends
// its answer and gives no length: what Qt takes of the answer must stop near the limit, as
// must the memory it holds, however fast the peer sends.
TEST(ReplyLimitsTest, AnEndlessAnswerIsTakenNoFurtherThanTheLimit) {
    for (const qint64 limit : {64 * qint64(1024), 8 * kMiB}) {
        SCOPED_TRACE(limit);
        // Without a Content-Length the check on the declared length has nothing to compare, so
        // only the count of bytes read can stop this reply.
        const CutAnswerServer server(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n", true);
        QNetworkAccessManager network;
        QNetworkReply* reply =
            network.get(QNetworkRequest(QUrl(QString::fromStdString(server.baseUrl()))));
        const ReplyLimits limits(reply, 30s, limit);
        qint64 taken = 0;
        QObject::connect(reply, &QNetworkReply::downloadProgress,
                         [&](qint64 received, qint64) { taken = std::max(taken, received); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop also ends on an overrun: abort() makes the reply emit finished.
        loop.exec();

        ASSERT_TRUE(limits.overrun().has_value());
        EXPECT_EQ(*limits.overrun(), "answered more than " + std::to_string(limit) + " bytes");
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
        std::cout << "[ figures  ] a limit of " << limit / 1024 << " KiB: Qt took " << taken / 1024
                  << " KiB, the peer sent " << server.endlessBytesSent() / 1024 << " KiB\n";
        // Progress counts what Qt took, which may run ahead of body(), hence the slack of 1 MiB: a
        // limit of 64 KiB allows 1088 KiB.
        EXPECT_LE(taken, limit + kMiB);
        // One byte over the limit is what proves the overrun, so 65536 allows a body of 65537.
        EXPECT_LE(limits.body().size(), limit + 1);
        delete reply;
    }
}

TEST(ReplyLimitsTest, AnAnswerWithinTheLimitIsReadWhole) {
    const std::string body(3 * kMiB, 'x');
    const CutAnswerServer server(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    QNetworkAccessManager network;
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(QString::fromStdString(server.baseUrl()))));
    // The limit is the exact body size, 3145728 bytes: reaching it is allowed, only passing it
    // aborts.
    const ReplyLimits limits(reply, 30s, qint64(body.size()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(limits.overrun().has_value()) << *limits.overrun();
    EXPECT_EQ(limits.body().size(), qsizetype(body.size()));
    EXPECT_TRUE(limits.body() == QByteArray::fromStdString(body));
    delete reply;
}

} // namespace
