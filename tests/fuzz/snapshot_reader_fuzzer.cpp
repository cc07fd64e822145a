// The host's OCR snapshots as the module reads them off the event channel: any bytes are
// either a snapshot or a CodecError or SnapshotTypeError, never a crash.
#include "engine/message_codec.h"
#include "tarvelo_capture_core/src/map_reader.h"
#include "tarvelo_capture_core/src/ocr_snapshot.h"

#include <cstdint>

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QVariant event = engine::MessageCodec::decode(bytes);
        const capture_core::OcrSnapshot snapshot =
            capture_core::OcrSnapshot::fromMap(event.toMap());
        snapshot.toMap();
    } catch (const engine::CodecError&) {
    } catch (const capture_core::SnapshotTypeError&) {
    }
    return 0;
}
