/*
 * Drives one event channel across an in-process messenger pair: the fixture puts a host channel
 * with a recording handler on one end and a module channel of the same name on the other. A test
 * subscribes on the module side, waits until the handler has its sink, then pushes through that
 * sink. It compares two logs: what the handler was told and what the subscription emitted.
 * Delivery is asynchronous, so a step that depends on the other side waits first.
 */
#include "engine/event_channel.h"
#include "engine/in_process_messenger.h"
#include "tests/support/async_wait.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tarvelo::engine;
using tarvelo::testing::drainEvents;
using tarvelo::testing::waitUntil;

namespace {

// A host stream that records listen/cancel and keeps the sink for the test to push.
class RecordingStream : public StreamHandler {
public:
    std::optional<PlatformError> onListen(const QVariant& arguments, EventSink s) override {
        log << QStringLiteral("listen ") + arguments.toString();
        // A refusal returns before the sink is stored, so `sink` stays empty in that case.
        if (refuse)
            return PlatformError{QStringLiteral("no_stream"), QStringLiteral("refused"), {}};
        sink = s;
        return std::nullopt;
    }
    std::optional<PlatformError> onCancel(const QVariant&) override {
        log << QStringLiteral("cancel");
        return std::nullopt;
    }

    QStringList log;
    std::optional<EventSink> sink;
    bool refuse = false;
};

class EventChannelTest : public ::testing::Test {
protected:
    EventChannelTest() {
        std::tie(hostEnd, moduleEnd) = InProcessMessenger::createPair();
        hostChannel =
            std::make_unique<EventChannel>(QStringLiteral("capture_native/snapshots"), *hostEnd);
        moduleChannel =
            std::make_unique<EventChannel>(QStringLiteral("capture_native/snapshots"), *moduleEnd);
        stream = std::make_shared<RecordingStream>();
        hostChannel->setStreamHandler(stream);
    }

    std::unique_ptr<EventSubscription> subscribe() {
        auto subscription = moduleChannel->listen(QStringLiteral("args"));
        // The lambdas capture the fixture. That holds because each test keeps the subscription as
        // a local, which is gone before `received` is.
        QObject::connect(subscription.get(), &EventSubscription::event, [this](const QVariant& e) {
            received << QStringLiteral("event ") + e.toString();
        });
        QObject::connect(
            subscription.get(), &EventSubscription::error,
            [this](const PlatformError& e) { received << QStringLiteral("error ") + e.code; });
        QObject::connect(subscription.get(), &EventSubscription::done,
                         [this] { received << QStringLiteral("done"); });
        return subscription;
    }

    // Members are destroyed in reverse order, so both channels go before the messenger ends they
    // were built on.
    std::unique_ptr<InProcessMessenger> hostEnd;
    std::unique_ptr<InProcessMessenger> moduleEnd;
    std::unique_ptr<EventChannel> hostChannel;
    std::unique_ptr<EventChannel> moduleChannel;
    std::shared_ptr<RecordingStream> stream;
    QStringList received;
};

} // namespace

TEST_F(EventChannelTest, ListenerGetsEventsErrorsAndTheEndInOrder) {
    auto subscription = subscribe();
    waitUntil([&] { return stream->sink.has_value(); });
    stream->sink->success(QStringLiteral("a"));
    stream->sink->error({QStringLiteral("capture_failed"), QStringLiteral("x"), {}});
    stream->sink->success(QStringLiteral("b"));
    stream->sink->endOfStream();
    stream->sink->success(QStringLiteral("after end"));
    waitUntil([&] { return received.size() == 4; });
    // The four expected entries are in; the drain gives a wrong fifth one, "after end", time to
    // show up.
    drainEvents();
    EXPECT_EQ(stream->log.join(u','), QStringLiteral("listen args"));
    EXPECT_EQ(received.join(u','), QStringLiteral("event a,error capture_failed,event b,done"));
}

TEST_F(EventChannelTest, CancelTellsTheHostAndDropsLaterEvents) {
    auto subscription = subscribe();
    waitUntil([&] { return stream->sink.has_value(); });
    stream->sink->success(QStringLiteral("before"));
    waitUntil([&] { return received.size() == 1; });
    subscription->cancel();
    // Pushed right after cancel, before the test has waited for the host to log it; it must not
    // reach `received`.
    stream->sink->success(QStringLiteral("in flight"));
    // The second log entry is the cancel. Once it is there, the sink must report itself inactive.
    waitUntil([&] { return stream->log.size() == 2; });
    EXPECT_FALSE(stream->sink->isActive());
    stream->sink->success(QStringLiteral("after cancel"));
    drainEvents();
    EXPECT_EQ(stream->log.join(u','), QStringLiteral("listen args,cancel"));
    EXPECT_EQ(received.join(u','), QStringLiteral("event before"));
}

TEST_F(EventChannelTest, ARefusedListenEndsTheSubscriptionWithTheError) {
    stream->refuse = true;
    auto subscription = subscribe();
    // A refused listen gives two signals: the error with the handler's code, then done.
    waitUntil([&] { return received.size() == 2; });
    EXPECT_EQ(received.join(u','), QStringLiteral("error no_stream,done"));
    EXPECT_FALSE(subscription->isListening());
}
