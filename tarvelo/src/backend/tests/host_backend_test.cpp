/*
 * Runs the client from buildTarveloApi against a fake host, to check where its calls go and how a
 * missing backend is reported. The fixture joins a host end and a module end in one process: an
 * address lookup passes from `api` through `native` and the platform instance to `host`, which
 * gives the answer the test prepared. A test therefore sets the host's answer before it makes a
 * call.
 */
#include "capture_native/ui/capture_native.h"
#include "capture_native/ui/method_channel_capture_native.h"
#include "capture_native/ui/tests/fake_host.h"
#include "tarvelo/src/backend/backend.h"
#include "tarvelo_api/tests/outcome.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/async_wait.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using tarvelo::api::BackendUnavailable;
using tarvelo::capture_native::CaptureNativePlatform;
using tarvelo::capture_native::MethodChannelCaptureNative;
using tarvelo::capture_native::testing::FakeHost;
using tarvelo::testing::outcomeOf;

// The module's client with no api_base_url set, over a fake host that answers where the
// backend it runs is.
class HostBackendTest : public ::testing::Test {
protected:
    HostBackendTest() {
        // Has to come before buildTarveloApi, which reads the setting once: a configured address
        // would be fixed in the client and the host would not be asked.
        qunsetenv("TARVELO_API_BASE_URL");
        std::tie(hostEnd, moduleEnd) = tarvelo::engine::InProcessMessenger::createPair();
        host = std::make_shared<FakeHost>(*hostEnd);
        // CaptureNative is given no messenger of its own, so the platform instance installed here
        // is what links it to the fake host.
        CaptureNativePlatform::setInstance(
            std::make_unique<MethodChannelCaptureNative>(*moduleEnd));
        native = std::make_unique<tarvelo::capture_native::CaptureNative>();
        api = tarvelo::backend::buildTarveloApi(*native);
    }
    ~HostBackendTest() override {
        // The client goes first because its address callback refers to `native`. The platform
        // instance goes before the members are destroyed, as it was built on `moduleEnd`.
        api.reset();
        native.reset();
        CaptureNativePlatform::setInstance(nullptr);
    }

    // The two ends are declared before `host`, which refers to one of them: members are destroyed
    // in reverse order, so the fixture lets go of `host` first.
    std::unique_ptr<tarvelo::engine::BinaryMessenger> hostEnd;
    std::unique_ptr<tarvelo::engine::BinaryMessenger> moduleEnd;
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<tarvelo::capture_native::CaptureNative> native;
    std::unique_ptr<tarvelo::api::TarveloApi> api;
};

// Each call asks the host afresh, so a backend that moved is followed.
TEST_F(HostBackendTest, EveryCallGoesWhereTheHostSaysTheBackendIs) {
    tarvelo::fake_backend::FakeBackend first;
    tarvelo::fake_backend::FakeBackend second;
    for (auto* backend : {&first, &second}) {
        // The same client is used in both rounds. If it remembered the first address, the second
        // request would go to `first` and the count for `second` would be 0.
        host->answerWith(QStringLiteral("backendBaseUrl"),
                         QString::fromStdString(backend->baseUrl()));
        ASSERT_TRUE(tarvelo::testing::awaitTask(api->startEmailSignIn(QStringLiteral("a@b.org"))));
        EXPECT_EQ(backend->requestsTo("POST", "/auth/email/start").size(), 1u);
    }
    // Two calls must give two lookups.
    EXPECT_EQ(host->calls.filter(QRegularExpression(QStringLiteral("^backendBaseUrl"))).size(), 2);
}

// No backend is one message, the host's own where it gave one.
TEST_F(HostBackendTest, NoBackendFailsEveryCallWithTheMessageToShow) {
    const struct {
        const char* name;
        // A function, so that the host's answer is set when its case runs; set while the table is
        // built, the last answer would replace the others.
        std::function<void()> answer;
        QString message;
    } cases[] = {
        {"the host says why",
         [&] {
             host->failWith(QStringLiteral("backendBaseUrl"), QStringLiteral("backend_unavailable"),
                            QStringLiteral("Tarvelo’s backend couldn’t start: port taken"));
         },
         QStringLiteral("Tarvelo’s backend couldn’t start: port taken")},
        {"the host runs none",
         [&] {
             // The host's text "no handler" is not meant for the user, so the general message is
             // expected in its place.
             host->failWith(QStringLiteral("backendBaseUrl"), QStringLiteral("not_implemented"),
                            QStringLiteral("no handler"));
         },
         QStringLiteral("Tarvelo’s backend isn’t running on this computer.")},
        {"the host answers no address",
         [&] { host->answerWith(QStringLiteral("backendBaseUrl"), QString()); },
         QStringLiteral("Tarvelo’s backend isn’t running on this computer.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.answer();
        // Two different calls, to show that the message does not depend on which one needed the
        // address.
        for (const std::exception_ptr& failure :
             {outcomeOf(api->checkBackend()).failure, outcomeOf(api->listWords()).failure}) {
            // Also guards the rethrow below, which is undefined for a null exception pointer.
            ASSERT_TRUE(failure) << "the call succeeded";
            try {
                std::rethrow_exception(failure);
            } catch (const BackendUnavailable& unavailable) {
                EXPECT_EQ(unavailable.message(), c.message);
            } catch (const std::exception& other) {
                ADD_FAILURE() << "failed otherwise: " << other.what();
            }
        }
    }
}

} // namespace
