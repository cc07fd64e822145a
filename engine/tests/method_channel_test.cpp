/*
 * Sends method calls between two channels of one name over an in-process pair, so encoding,
 * delivery and the decoding of replies all take part. invokeMethod gives a task; awaitTask waits
 * for its result, and the tests assert that one came before they read it. A handler gets the call
 * and a MethodReply, which it may answer at once or keep for later.
 */
#include "engine/in_process_messenger.h"
#include "engine/message_codec.h"
#include "engine/method_channel.h"
#include "tests/support/async_wait.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace tarvelo::engine;
using tarvelo::testing::awaitTask;
using tarvelo::testing::drainEvents;

namespace {

class MethodChannelTest : public ::testing::Test {
protected:
    MethodChannelTest() {
        std::tie(hostEnd, moduleEnd) = InProcessMessenger::createPair();
        host = std::make_unique<MethodChannel>(QStringLiteral("capture_native"), *hostEnd);
        module = std::make_unique<MethodChannel>(QStringLiteral("capture_native"), *moduleEnd);
    }
    // The ends are declared before the channels built on them, so they are destroyed after them.
    std::unique_ptr<InProcessMessenger> hostEnd;
    std::unique_ptr<InProcessMessenger> moduleEnd;
    std::unique_ptr<MethodChannel> host;
    std::unique_ptr<MethodChannel> module;
};

// Names are compared exactly, so "Echo" falls through to notImplemented. That differs from
// "nothing", which is a success with a null value.
void answerLikeAHost(const MethodCall& call, MethodReply reply) {
    if (call.method == QStringLiteral("echo"))
        reply.success(call.arguments);
    else if (call.method == QStringLiteral("fail"))
        reply.error(QStringLiteral("bad_args"), QStringLiteral("fail requires a map"));
    else if (call.method == QStringLiteral("nothing"))
        reply.success();
    else
        reply.notImplemented();
}

} // namespace

TEST_F(MethodChannelTest, CallsAnswerValueErrorOrNotImplemented) {
    host->setMethodCallHandler(answerLikeAHost);
    // 3 and 3.0 have the same numeric value, so the type checks on the echoed map show whether
    // integer and double were kept apart.
    const QVariantMap args{{QStringLiteral("afterSeq"), 3}, {QStringLiteral("ratio"), 3.0}};

    const auto echoed = awaitTask(module->invokeMethod(QStringLiteral("echo"), args));
    ASSERT_TRUE(echoed && echoed->isSuccess());
    EXPECT_EQ(echoed->value().toMap().value(QStringLiteral("afterSeq")).typeId(),
              QMetaType::LongLong);
    EXPECT_EQ(echoed->value().toMap().value(QStringLiteral("ratio")).typeId(), QMetaType::Double);

    const auto failed = awaitTask(module->invokeMethod(QStringLiteral("fail")));
    ASSERT_TRUE(failed && failed->isError());
    EXPECT_EQ(
        failed->error(),
        (PlatformError{QStringLiteral("bad_args"), QStringLiteral("fail requires a map"), {}}));

    const auto nothing = awaitTask(module->invokeMethod(QStringLiteral("nothing")));
    ASSERT_TRUE(nothing && nothing->isSuccess());
    EXPECT_FALSE(nothing->value().isValid());

    const auto unknown = awaitTask(module->invokeMethod(QStringLiteral("Echo")));
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->isNotImplemented());
}

TEST_F(MethodChannelTest, AnEarlyCallWaitsForALateHandler) {
    auto pending = module->invokeMethod(QStringLiteral("echo"), QStringLiteral("early"));
    // The loop runs with no host handler set; the call has to stay pending instead of ending as
    // not implemented.
    drainEvents();
    host->setMethodCallHandler(answerLikeAHost);
    const auto result = awaitTask(std::move(pending));
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->value(), QVariant(QStringLiteral("early")));
}

TEST_F(MethodChannelTest, AReplyMayComeLaterExactlyOnce) {
    std::optional<MethodReply> kept;
    // Returns without answering and leaves a copy of the reply in `kept`, so the call stays open
    // until the test answers it.
    host->setMethodCallHandler([&](const MethodCall&, MethodReply reply) { kept = reply; });
    auto pending = module->invokeMethod(QStringLiteral("saveExportFile"));
    drainEvents();
    // Must stop the test on failure: the next lines dereference `kept`, which is undefined for an
    // empty optional.
    ASSERT_TRUE(kept.has_value());
    kept->success(QStringLiteral("/home/me/deck.apkg"));
    // A second answer to the same call; the result must still hold the first path.
    kept->success(QStringLiteral("ignored"));
    const auto result = awaitTask(std::move(pending));
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->value(), QVariant(QStringLiteral("/home/me/deck.apkg")));
}

TEST_F(MethodChannelTest, CallsGoBothWays) {
    // The roles are swapped here: the module end handles and the host end calls, through the same
    // kind of channel.
    module->setMethodCallHandler([](const MethodCall& call, MethodReply reply) {
        reply.success(QStringLiteral("module got ") + call.method);
    });
    const auto result =
        awaitTask(host->invokeMethod(QStringLiteral("showSurface"), QStringLiteral("review")));
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->value(), QVariant(QStringLiteral("module got showSurface")));
}

TEST_F(MethodChannelTest, ArgumentsNoChannelCarriesFailBeforeSending) {
    bool called = false;
    host->setMethodCallHandler([&](const MethodCall&, MethodReply reply) {
        called = true;
        reply.success();
    });
    // The exception comes out of invokeMethod itself, not out of an awaited task, so the caller
    // sees it at once.
    EXPECT_THROW(module->invokeMethod(QStringLiteral("echo"), QDateTime::currentDateTime()),
                 CodecError);
    // Gives a wrongly sent message time to reach the handler before `called` is read.
    drainEvents();
    EXPECT_FALSE(called);
}
