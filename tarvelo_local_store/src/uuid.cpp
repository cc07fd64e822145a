/*
 * Builds a random version 4 UUID as lower-case text from the system's random generator.
 */
#include "tarvelo_local_store/src/uuid.h"

#include <QRandomGenerator>
#include <array>
#include <cstdint>

namespace tarvelo::local_store {

QString uuidV4() {
    std::array<std::uint32_t, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::array<std::uint8_t, 16> bytes;
    // Lowest byte first: words[1] fills bytes 4 to 7.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(words[i / 4] >> (8 * (i % 4)));
    // The high four bits become the version, so 0xAB turns into 0x4B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // The top two bits become the variant: 0xFF turns into 0xBF.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;

    static constexpr char kHex[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.append(QLatin1Char('-'));
        text.append(QLatin1Char(kHex[bytes[i] >> 4]));
        text.append(QLatin1Char(kHex[bytes[i] & 0x0F]));
    }
    return text;
}

} // namespace tarvelo::local_store
