#include "tarvelo/src/backend/compressed_body.h"

#include <zlib.h>

namespace tarvelo::backend {

std::variant<QByteArray, std::string> inflateBody(const QByteArray& compressed, qint64 limit) {
    z_stream stream{};
    // 32 over the window bits reads either wrapper, gzip or zlib.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return std::string("cannot be inflated");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    char piece[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(piece);
        stream.avail_out = sizeof piece;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(piece, qsizetype(sizeof piece - stream.avail_out));
        if (out.size() > limit) {
            inflateEnd(&stream);
            return "answered more than " + std::to_string(limit) + " bytes";
        }
        // All input taken and no more output: the stream stopped before its end.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
            break;
    }
    inflateEnd(&stream);
    if (rc == Z_STREAM_END)
        return out;
    return std::string(rc == Z_DATA_ERROR ? "is corrupt" : "ends early");
}

} // namespace tarvelo::backend
