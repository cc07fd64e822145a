// One journal line as the host reads it back at start: any bytes, and any nesting the
// generator builds around them, are an entry or no entry.
#include "capture_native/host/capture/journal/journal_line.h"
#include "tests/fuzz/deep_nesting.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvelo::host::readJournalLine(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::string nested = tarvelo::fuzzing::deeplyNested(data, size);
    tarvelo::host::readJournalLine(QByteArrayView(nested.data(), qsizetype(nested.size())));
    return 0;
}
