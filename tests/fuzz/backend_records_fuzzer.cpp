// The backend's answers as the client reads them: any text, and any nesting the generator
// builds around it, is read by every record or refused with FormatException, never a crash.
#include "tarvelo_api/src/models.h"
#include "tests/fuzz/deep_nesting.h"

#include <cstdint>

using namespace tarvelo::api;

namespace {

template <typename R> void readAs(const Json& answer) {
    try {
        R::fromJson(answer);
    } catch (const FormatException&) {
    }
}

void readEveryRecord(const std::string& text) {
    const std::optional<Json> answer = parseDocument(text);
    if (!answer)
        return;
    const Json copy = *answer;
    readAs<Account>(copy);
    readAs<AuthSession>(copy);
    readAs<ClaimResult>(copy);
    readAs<ContextPreview>(copy);
    readAs<ContextExplanation>(copy);
    readAs<ContextView>(copy);
    readAs<ExplainResult>(copy);
    readAs<WordEvolutionStep>(copy);
    readAs<ExportRow>(copy);
    readAs<MetricEvent>(copy);
    readAs<MetricIngestResult>(copy);
    readAs<DueReviews>(copy);
    readAs<SyncEventResult>(copy);
    readAs<ReviewOutcome>(copy);
    readAs<Word>(copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readEveryRecord(std::string(reinterpret_cast<const char*>(data), size));
    readEveryRecord(tarvelo::fuzzing::deeplyNested(data, size));
    return 0;
}
