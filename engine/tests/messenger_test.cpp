/*
 * Pins down the delivery rules of a messenger pair: a send returns before anything is delivered,
 * order is kept, early messages wait for a handler, and a reply callback gets one answer. Both
 * ends write into one log, so a single joined string shows the order of events between them.
 */
#include "engine/in_process_messenger.h"
#include "tests/support/async_wait.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvelo::engine;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

class MessengerTest : public ::testing::Test {
protected:
    MessengerTest() { std::tie(host, module) = InProcessMessenger::createPair(); }
    std::unique_ptr<InProcessMessenger> host;
    std::unique_ptr<InProcessMessenger> module;
    QStringList log;
};

} // namespace

TEST_F(MessengerTest, MessagesArriveLaterAndInOrderNeverInsideSend) {
    host->setMessageHandler(QStringLiteral("c"), [this](const QByteArray& m, BinaryReply reply) {
        log << QStringLiteral("got ") + QString::fromLatin1(m);
        reply(m + "!");
    });
    for (const char* message : {"1", "2", "3"}) {
        module->send(QStringLiteral("c"), message, [this](std::optional<QByteArray> r) {
            log << QStringLiteral("reply ") + QString::fromLatin1(r.value_or("none"));
        });
        log << QStringLiteral("sent ") + QLatin1String(message);
    }
    // Checked before the event loop has run: three sends, and no handler or reply entry yet.
    EXPECT_EQ(log.join(u','), QStringLiteral("sent 1,sent 2,sent 3"));
    // Three messages leave three entries each (sent, got, reply), hence 9. Replies are queued too,
    // so all three handlers run before the first reply callback.
    waitUntil([&] { return log.size() == 9; });
    EXPECT_EQ(log.join(u','),
              QStringLiteral("sent 1,sent 2,sent 3,got 1,got 2,got 3,reply 1!,reply 2!,reply 3!"));
}

TEST_F(MessengerTest, EarlyMessagesWaitForALateHandlerAndKeepTheirOrder) {
    module->send(QStringLiteral("c"), "early-1");
    module->send(QStringLiteral("c"), "early-2");
    // Runs the event loop while no handler is set, so a message that did not wait would be lost
    // here.
    drainEvents();
    host->setMessageHandler(QStringLiteral("c"), [this](const QByteArray& m, BinaryReply reply) {
        log << QString::fromLatin1(m);
        reply(std::nullopt);
    });
    module->send(QStringLiteral("c"), "late");
    waitUntil([&] { return log.size() == 3; });
    EXPECT_EQ(log.join(u','), QStringLiteral("early-1,early-2,late"));
}

TEST_F(MessengerTest, OnlyTheFirstReplyCountsAndADroppedReplyAnswersNothing) {
    host->setMessageHandler(QStringLiteral("twice"), [](const QByteArray&, BinaryReply reply) {
        reply(QByteArray("first"));
        reply(QByteArray("second"));
    });
    // This handler lets its reply go unused. The sender's callback still runs, with nullopt, which
    // is logged as "none".
    host->setMessageHandler(QStringLiteral("dropped"), [](const QByteArray&, BinaryReply) {});
    module->send(QStringLiteral("twice"), "x", [this](std::optional<QByteArray> r) {
        log << QString::fromLatin1(r.value_or("none"));
    });
    module->send(QStringLiteral("dropped"), "x", [this](std::optional<QByteArray> r) {
        log << QString::fromLatin1(r.value_or("none"));
    });
    waitUntil([&] { return log.size() == 2; });
    // A second answer to `twice` would come late; the drain gives it time before the log is
    // compared.
    drainEvents();
    EXPECT_EQ(log.join(u','), QStringLiteral("first,none"));
}
