/*
 * Draws bytes from the kernel and spells them as text ids. Both text forms take their bytes from
 * the one filling loop, so a failing source reaches their callers as StorageError and a partly
 * filled buffer never gets out.
 */
#include "backend/storage/src/random_ids.h"

#include "backend/storage/src/database.h"

#include <cerrno>
#include <sys/random.h>

namespace tarvelo::backend::storage {

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // May fill less than was asked, or stop on a signal, so the loop asks for the rest.
        const ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw StorageError("the random source failed");
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

std::string newRowId() {
    std::string bytes = randomBytes(16);
    // The version and variant bits: 0xff becomes 0x4f here and 0xbf below.
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        const auto byte = static_cast<unsigned char>(bytes[i]);
        id += kHex[byte >> 4];
        id += kHex[byte & 0x0f];
    }
    return id;
}

std::string randomToken(std::size_t count) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    const std::string bytes = randomBytes(count);
    std::string token;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            token += kAlphabet[(buffer >> bits) & 0x3f];
        }
    }
    // The last bits are padded with zeros on the right: one byte 0xff gives "_w", and 32 bytes
    // give 42 full groups and 4 bits over, 43 characters.
    if (bits > 0)
        token += kAlphabet[(buffer << (6 - bits)) & 0x3f];
    return token;
}

} // namespace tarvelo::backend::storage
