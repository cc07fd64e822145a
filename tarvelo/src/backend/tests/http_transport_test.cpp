#include "tarvelo/src/backend/http_transport.h"
#include "tarvelo_api/src/client.h"
#include "tarvelo_api/tests/outcome.h"
#include "tests/fake_backend/fake_backend.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using tarvelo::api::TransferLimits;
using tarvelo::api::TransportRequest;
using tarvelo::backend::HttpClientTransport;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::testing::outcomeOf;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class HttpTransportTest : public ::testing::Test {
protected:
    HttpTransportTest() {
        qputenv("TARVELO_API_BASE_URL", QByteArray::fromStdString(backend.baseUrl()));
    }
    ~HttpTransportTest() override { qunsetenv("TARVELO_API_BASE_URL"); }

    TransportRequest get(const char* path, TransferLimits limits) const {
        TransportRequest request;
        request.method = QStringLiteral("GET");
        request.url = QString::fromStdString(backend.baseUrl()) + QString::fromUtf8(path);
        request.limits = limits;
        return request;
    }

    FakeBackend backend;
    HttpClientTransport transport;
};

TEST_F(HttpTransportTest, AnswerPastEitherLimitFailsAsNoConnection) {
    struct Case {
        const char* name;
        RouteFailure route;
        TransferLimits limits;
        // Part of the failure's text; empty when the answer arrives.
        const char* failure;
    };
    const std::string big(3 * kMiB, 'x');
    const Case cases[] = {
        {"within both", RouteFailure::answer(200, big).after(100ms), {2s, 4 * kMiB}, ""},
        {"too slow", RouteFailure::slow(1500ms), {300ms, 4 * kMiB}, "took longer than 0.3 s"},
        {"too large",
         RouteFailure::answer(200, big),
         {2s, 1 * kMiB},
         "answered more than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearFailures();
        backend.failRoute("GET", "/auth/me", c.route);
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = outcomeOf(transport.send(get("/auth/me", c.limits)));
        if (*c.failure) {
            // A limit ends the transfer early, well before a slow answer would come. An answer
            // within both takes as long as it takes on a loaded machine.
            EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms);
            EXPECT_NE(outcome.otherFailure().find(c.failure), std::string::npos)
                << outcome.otherFailure();
        } else {
            ASSERT_TRUE(outcome.value.has_value()) << outcome.otherFailure();
            EXPECT_EQ(outcome.value->body.size(), qsizetype(big.size()));
        }
    }
}

// Through the client: a JSON call is held to 8 MiB, the export may answer more.
TEST_F(HttpTransportTest, TheExportMayAnswerMoreThanAJsonCall) {
    const std::string nineMiB = std::string(9 * kMiB, ' ') + "{}";
    backend.failRoute("GET", "/export", RouteFailure::answer(200, nineMiB, "text/csv"));
    backend.failRoute("GET", "/auth/me", RouteFailure::answer(200, nineMiB));
    auto api = std::make_unique<tarvelo::api::TarveloApi>(
        std::make_shared<tarvelo::backend::HttpClientTransport>());
    api->setToken(QStringLiteral("t1"));

    const auto exported = outcomeOf(api->exportCsv());
    ASSERT_TRUE(exported.value.has_value()) << exported.otherFailure();
    EXPECT_EQ(exported.value->size(), qsizetype(nineMiB.size()));

    const auto account = outcomeOf(api->me());
    EXPECT_FALSE(account.apiError().has_value());
    EXPECT_NE(account.otherFailure().find("answered more than 8388608 bytes"), std::string::npos)
        << account.otherFailure();
}

} // namespace
