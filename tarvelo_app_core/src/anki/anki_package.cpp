/*
 * Builds the two-member ZIP through libzip: it opens a new archive, registers the members and
 * closes it, and only the close reads, compresses and writes the data. A libzip failure ends in an
 * AnkiDeckError with the library's reason, and an archive that was already open is discarded on
 * the way.
 */
#include "tarvelo_app_core/src/anki/anki_package.h"

#include "tarvelo_app_core/src/anki/anki_deck_error.h"

#include <QFile>
#include <string>
#include <zip.h>

namespace tarvelo::app_core::anki {

namespace {

[[noreturn]] void fail(const std::string& what, const char* reason) {
    throw AnkiDeckError("cannot write the deck package: " + what + ": " + reason);
}

void addMember(zip_t* archive, const char* name, const QByteArray& bytes, std::time_t modified) {
    // The archive reads `bytes` only when it is closed; the caller keeps them alive till then.
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
    if (!source)
        fail(name, zip_strerror(archive));
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A successful add hands the source to the archive; after a failed one it is still ours to
        // free.
        zip_source_free(source);
        fail(name, zip_strerror(archive));
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_mtime(archive, zip_uint64_t(index), modified, 0) != 0)
        fail(name, zip_strerror(archive));
}

} // namespace

void writePackage(const QString& path, const QByteArray& collection, std::time_t modified) {
    // Static, so these bytes outlive the deferred read in zip_close.
    static const QByteArray media = QByteArrayLiteral("{}");
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        fail("open", reason.c_str());
    }
    try {
        addMember(archive, "collection.anki2", collection, modified);
        addMember(archive, "media", media, modified);
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    if (zip_close(archive) != 0) {
        // A failed close leaves the archive open, so it still has to be discarded. The reason is
        // copied first because its text belongs to the archive.
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        fail("close", reason.c_str());
    }
}

} // namespace tarvelo::app_core::anki
