// The update feed as the host reads it: any answer, and any nesting the generator builds
// around it, is a feed or no feed.
#include "host_app/update/update_feed.h"
#include "tests/fuzz/deep_nesting.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvelo::host_app::UpdateFeed::fromJson(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::string nested = tarvelo::fuzzing::deeplyNested(data, size);
    tarvelo::host_app::UpdateFeed::fromJson(QByteArray::fromStdString(nested));
    return 0;
}
