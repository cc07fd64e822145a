/*
 * Runs the real transport against local servers, to check that a whole answer arrives and that one
 * too slow, too large or cut short is a failure. FakeBackend serves the limit tests with prepared
 * routes, while CutAnswerServer sends raw bytes, so a case can break off an answer wherever it
 * likes. outcomeOf gives either the value or the failure, and the failure's text shows which check
 * ended the call.
 */
#include "tarvelo/src/backend/http_transport.h"
#include "tarvelo_api/src/client.h"
#include "tarvelo_api/tests/outcome.h"
#include "tests/fake_backend/fake_backend.h"
#include "tests/support/cut_answer_server.h"

#include <chrono>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace std::chrono_literals;
using tarvelo::api::TransferLimits;
using tarvelo::api::TransportRequest;
using tarvelo::backend::HttpClientTransport;
using tarvelo::fake_backend::FakeBackend;
using tarvelo::fake_backend::RouteFailure;
using tarvelo::testing::CutAnswerServer;
using tarvelo::testing::outcomeOf;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class HttpTransportTest : public ::testing::Test {
protected:
    // Needed by the client that a test builds without naming an address; requests from `get` carry
    // their full URL. The members exist before this body runs, so the backend already has its
    // address.
    HttpTransportTest() {
        qputenv("TARVELO_API_BASE_URL", QByteArray::fromStdString(backend.baseUrl()));
    }
    // Removed so that a later test does not inherit the address of a backend that is gone.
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
    // 3 MiB lies between the two size limits used below, so the same body passes under 4 MiB and
    // fails under 1 MiB.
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
        // Drops the route of the case before, so each case meets just its own.
        backend.clearFailures();
        backend.failRoute("GET", "/auth/me", c.route);
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = outcomeOf(transport.send(get("/auth/me", c.limits)));
        // Looks at the first character: an empty text means that the answer is expected to arrive.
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
    // 9 * 1048576 + 2 = 9437186 bytes, above the 8388608 of a JSON call. Spaces before "{}" are
    // still valid JSON, so the size is what makes the call fail, not the parsing.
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
    // The status was 200, so the failure must not look like an error that the backend itself
    // answered.
    EXPECT_FALSE(account.apiError().has_value());
    EXPECT_NE(account.otherFailure().find("answered more than 8388608 bytes"), std::string::npos)
        << account.otherFailure();
}

// The default limits are far above what these small answers need, so a failure comes from the cut
// and not from a limit.
TransportRequest getFrom(const CutAnswerServer& server, TransferLimits limits = {2s, 4 * kMiB}) {
    TransportRequest request;
    request.method = QStringLiteral("GET");
    request.url = QString::fromStdString(server.baseUrl()) + QStringLiteral("/words");
    request.limits = limits;
    return request;
}

// Packs the text in one go, as a server would send it under Content-Encoding: gzip.
std::string gzipped(const std::string& text) {
    z_stream stream{};
    // 16 over the window bits asks for the gzip wrapper.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    // Comes after deflateInit2 because the bound depends on the stream's settings. It is the
    // largest size the result can have, so one deflate call with Z_FINISH completes the stream;
    // the unused rest is cut off below.
    std::string out(deflateBound(&stream, uLong(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(HttpTransportCutTest, AnAnswerCutShortIsANetworkFailure) {
    // Stops short of the blank line that ends the headers, so each case can add the one that
    // frames its body.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    std::string words = R"({"words": [)";
    for (int i = 0; i < 200; ++i)
        words += R"({"id": "w)" + std::to_string(i) + R"(", "surfaceUnit": "cat"},)";
    // The last entry has no comma after it and closes the list, which keeps the whole text valid
    // JSON.
    words += R"({"id": "last"}]})";
    const std::string packed = gzipped(words);
    struct Case {
        const char* name;
        std::string answer;
        bool arrives;
    };
    // The cases differ in what can reveal the cut. A plain body is measured against its
    // Content-Length. A compressed one without a length ends when the connection closes, which is
    // a normal end in HTTP, and in the last case the declared length matches the cut half. In both
    // of these only the unfinished gzip stream tells.
    const Case cases[] = {
        {"whole, by its length",
         head + "Content-Length: " + std::to_string(words.size()) + "\r\n\r\n" + words, true},
        {"shorter than its length",
         head + "Content-Length: " + std::to_string(words.size()) + "\r\n\r\n" +
             words.substr(0, words.size() / 2),
         false},
        {"whole, in chunks", head + "Transfer-Encoding: chunked\r\n\r\n5\r\n{}   \r\n0\r\n\r\n",
         true},
        {"whole, compressed", head + "Content-Encoding: gzip\r\nConnection: close\r\n\r\n" + packed,
         true},
        {"compressed and cut",
         head + "Content-Encoding: gzip\r\nConnection: close\r\n\r\n" +
             packed.substr(0, packed.size() / 2),
         false},
        {"compressed and cut, by its length",
         head + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size() / 2) +
             "\r\n\r\n" + packed.substr(0, packed.size() / 2),
         false},
    };
    HttpClientTransport transport;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, kept until the end of the round so that it outlives the
        // request.
        const CutAnswerServer server(c.answer);
        const auto outcome = outcomeOf(transport.send(getFrom(server)));
        if (c.arrives) {
            ASSERT_TRUE(outcome.value.has_value()) << outcome.otherFailure();
            EXPECT_EQ(outcome.value->status, 200);
            // The answers end in "}" except the chunked one, whose chunk of 5 bytes is "{}" and
            // three spaces.
            EXPECT_TRUE(outcome.value->body.endsWith(u'}') || outcome.value->body.endsWith(u' '))
                << outcome.value->body.toStdString();
        } else {
            // The text after it is built only when the check fails, and then there is a value to
            // read the size from.
            EXPECT_FALSE(outcome.value.has_value())
                << "took " << outcome.value->body.size() << " characters as the answer";
            // The word marks the messages for a broken connection, a wrong length and a bad
            // compressed body; one about a time or size limit is worded without it.
            EXPECT_NE(outcome.otherFailure().find("failed"), std::string::npos)
                << outcome.otherFailure();
        }
    }
}

} // namespace
