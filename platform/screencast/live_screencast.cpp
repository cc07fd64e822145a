/*
 * Receives a PipeWire video stream on a thread loop and keeps the newest picture and pointer for
 * callers on other threads. start() builds the Reader, runs the loop and waits for the first
 * picture and position. On the loop's thread, onParamChanged learns the format, then onProcess
 * stores what each buffer brings and wakes waiters, while onStateChanged marks the end. Everything
 * below the Reader's mutex crosses threads and needs that lock; the format stays on the loop's
 * thread.
 */
#include "platform/screencast/live_screencast.h"

#include <condition_variable>
#include <mutex>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#pragma GCC diagnostic pop

namespace tarvelo::platform {
namespace {

// The compositor's cursor bitmap can be large: a meta too small for it is left out of every
// buffer, so the range reaches far above any real cursor.
constexpr int kCursorBitmapLimit = 1024;
// Two headers plus four bytes a pixel: a 64 x 64 cursor needs 16384 bytes beyond the headers.
constexpr int cursorMetaSize(int width, int height) {
    return int(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + width * height * 4;
}

// Covers the four formats that start() offers; a format added there needs a case here, or its
// pictures are dropped as invalid.
QImage::Format imageFormat(uint32_t format) {
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
        return QImage::Format_RGB32;
    case SPA_VIDEO_FORMAT_BGRA:
        return QImage::Format_ARGB32;
    case SPA_VIDEO_FORMAT_RGBx:
        return QImage::Format_RGBX8888;
    case SPA_VIDEO_FORMAT_RGBA:
        return QImage::Format_RGBA8888;
    default:
        return QImage::Format_Invalid;
    }
}

} // namespace

struct LiveScreencast::Reader {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    // Only the loop's thread reads and writes these.
    spa_video_info_raw format{};
    bool formatKnown = false;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::optional<QImage> image;
    std::optional<QPoint> pointer;
    // Counts buffers without a picture too, so that latest() also wakes for a mere pointer move.
    quint64 buffers = 0;
    bool ended = false;
    QString error;

    // The thread stops first, so no callback runs during the teardown. Then each object goes
    // before the one it was made from: stream, core, context, loop. The null checks let start()
    // drop a half-built Reader at any failure.
    ~Reader() {
        if (loop)
            pw_thread_loop_stop(loop);
        if (stream) {
            spa_hook_remove(&listener);
            pw_stream_destroy(stream);
        }
        if (core)
            pw_core_disconnect(core);
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }
};

namespace {

using Reader = LiveScreencast::Reader;

void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* reader = static_cast<Reader*>(data);
    if (!param || id != SPA_PARAM_Format)
        return;
    uint32_t mediaType = 0;
    uint32_t mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    if (spa_format_video_raw_parse(param, &reader->format) < 0)
        return;
    reader->formatKnown = true;

    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[3];
    // Only memory the CPU can read is accepted, as pictureOf() copies straight from the plane's
    // data pointer.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(
        spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,
                                   SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
                                   SPA_PARAM_META_size, SPA_POD_Int(int(sizeof(spa_meta_header)))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(cursorMetaSize(64, 64), cursorMetaSize(1, 1),
                                 cursorMetaSize(kCursorBitmapLimit, kCursorBitmapLimit))));
    pw_stream_update_params(reader->stream, params, 3);
}

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* reader = static_cast<Reader*>(data);
    // Both states are final for this object: nothing sets `ended` back, and latest() gives no
    // frame from then on.
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        const std::lock_guard lock(reader->mutex);
        reader->ended = true;
        reader->error = QString::fromUtf8(error ? error : "the stream ended");
        reader->changed.notify_all();
    }
}

// Copies the picture out of the buffer, or leaves it when the buffer carries none (a buffer
// may bring only a new pointer position).
std::optional<QImage> pictureOf(const LiveScreencast::Reader& reader, spa_buffer* buffer) {
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
    if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED))
        return std::nullopt;
    if (buffer->n_datas < 1 || !reader.formatKnown)
        return std::nullopt;
    const spa_data& plane = buffer->datas[0];
    const QImage::Format format = imageFormat(reader.format.format);
    const int width = int(reader.format.size.width);
    const int height = int(reader.format.size.height);
    if (!plane.data || !plane.chunk || plane.chunk->size == 0 ||
        (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) || format == QImage::Format_Invalid ||
        width <= 0 || height <= 0)
        return std::nullopt;
    // Without a positive stride the rows are taken as tightly packed.
    const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : width * 4;
    // The last row needs only its pixels, not a full stride: 100 x 10 pixels with a stride of 512
    // need 512 * 9 + 400 = 5008 bytes, not 5120. More than maxsize would read past the mapped
    // memory.
    const qsizetype needed =
        qsizetype(plane.chunk->offset) + qsizetype(stride) * (height - 1) + qsizetype(width) * 4;
    if (stride < width * 4 || needed > qsizetype(plane.maxsize))
        return std::nullopt;
    const auto* pixels = static_cast<const uchar*>(plane.data) + plane.chunk->offset;
    // The buffer goes back to the compositor: copy, and make the pixels opaque.
    // (converting to the format it has already would not copy).
    QImage picture = QImage(pixels, width, height, stride, format).copy();
    return picture.format() == QImage::Format_RGB32 ? picture
                                                    : picture.convertToFormat(QImage::Format_RGB32);
}

void onProcess(void* data) {
    auto* reader = static_cast<Reader*>(data);
    pw_buffer* buffer = nullptr;
    // Only the newest buffer matters.
    while (pw_buffer* next = pw_stream_dequeue_buffer(reader->stream)) {
        // A skipped buffer goes back at once; kept ones would leave the stream with none to fill.
        if (buffer)
            pw_stream_queue_buffer(reader->stream, buffer);
        buffer = next;
    }
    if (!buffer)
        return;
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(buffer->buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    std::optional<QPoint> pointer;
    // An invalid cursor meta brings no news of the pointer, so the last known position stays.
    if (cursor && spa_meta_cursor_is_valid(cursor))
        pointer = QPoint(cursor->position.x, cursor->position.y);
    std::optional<QImage> picture = pictureOf(*reader, buffer->buffer);
    // The picture is a deep copy and the position is already taken, so nothing points into the
    // buffer any more.
    pw_stream_queue_buffer(reader->stream, buffer);
    const std::lock_guard lock(reader->mutex);
    // Each part is replaced only when this buffer brought it, so the stored picture and pointer
    // may stem from different buffers.
    if (pointer)
        reader->pointer = pointer;
    if (picture)
        reader->image = std::move(*picture);
    ++reader->buffers;
    reader->changed.notify_all();
}

} // namespace

LiveScreencast::LiveScreencast(std::unique_ptr<Reader> reader)
    : _reader(std::move(reader)) {}

LiveScreencast::~LiveScreencast() = default;

std::optional<ScreencastFrame> LiveScreencast::latest(std::chrono::milliseconds fresh) const {
    std::unique_lock lock(_reader->mutex);
    // Read under the lock, so no buffer can slip in between this count and the wait: with 41 seen,
    // the wait ends at 42.
    const quint64 seen = _reader->buffers;
    _reader->changed.wait_for(lock, fresh,
                              [&] { return _reader->buffers != seen || _reader->ended; });
    // Running out of `fresh` is no failure: the picture and pointer already held are still the
    // current ones.
    if (_reader->ended || !_reader->image || !_reader->pointer)
        return std::nullopt;
    return ScreencastFrame{*_reader->image, *_reader->pointer};
}

std::variant<std::unique_ptr<LiveScreencast>, QString>
LiveScreencast::start(int fd, quint32 node, std::chrono::milliseconds timeout) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });

    auto reader = std::make_unique<Reader>();
    reader->loop = pw_thread_loop_new("tarvelo-screencast", nullptr);
    if (!reader->loop) {
        close(fd);
        return QStringLiteral("no PipeWire loop");
    }
    // Set up before the loop's thread runs: nothing else touches the objects meanwhile.
    reader->context = pw_context_new(pw_thread_loop_get_loop(reader->loop), nullptr, 0);
    reader->core =
        reader->context ? pw_context_connect_fd(reader->context, fd, nullptr, 0) : nullptr;
    // pw_context_connect_fd takes the descriptor over, even when it fails. Only without a context
    // is it still ours to close.
    if (!reader->context)
        close(fd);
    if (!reader->core)
        return QStringLiteral("cannot connect to PipeWire");

    // PipeWire keeps a pointer to this table, so it must outlive every stream.
    static const pw_stream_events events = [] {
        pw_stream_events table{};
        table.version = PW_VERSION_STREAM_EVENTS;
        table.state_changed = onStateChanged;
        table.param_changed = onParamChanged;
        table.process = onProcess;
        return table;
    }();
    reader->stream =
        pw_stream_new(reader->core, "tarvelo-capture",
                      pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                        "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    // The callbacks get the Reader's raw address, which stays the same when its unique_ptr is
    // moved into the LiveScreencast.
    pw_stream_add_listener(reader->stream, &reader->listener, &events, reader.get());
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_rectangle defaultSize{1920, 1080};
    spa_rectangle minSize{1, 1};
    spa_rectangle maxSize{16384, 16384};
    // A rate of 0/1 means a variable one: frames come when something changes.
    spa_fraction defaultRate{0, 1};
    spa_fraction minRate{0, 1};
    spa_fraction maxRate{1000, 1};
    const spa_pod* params[1];
    // The first entry of a choice is its default, so BGRx is listed twice and the count is 5 for
    // four formats.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
    // MAP_BUFFERS has PipeWire map the memory, without which a plane passed as a file descriptor
    // would have no data pointer.
    if (pw_stream_connect(reader->stream, PW_DIRECTION_INPUT, node,
                          pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                          params, 1) < 0)
        return QStringLiteral("cannot connect to the screencast stream");

    if (pw_thread_loop_start(reader->loop) < 0)
        return QStringLiteral("cannot start the PipeWire thread");

    std::unique_lock lock(reader->mutex);
    // An ended stream wakes the wait too, so a failure is reported without sitting out the
    // timeout.
    reader->changed.wait_for(lock, timeout,
                             [&] { return (reader->image && reader->pointer) || reader->ended; });
    if (!reader->image || !reader->pointer) {
        // The stream's own error explains more than a missing part, so it goes first.
        const QString message = !reader->error.isEmpty() ? reader->error
                                : !reader->image
                                    ? QStringLiteral("no picture arrived in time")
                                    : QStringLiteral("no pointer position arrived in time");
        // The mutex must be free before the Reader is destroyed: its destructor waits for the
        // loop's thread, which may be in a callback that wants this lock.
        lock.unlock();
        return message;
    }
    lock.unlock();
    return std::unique_ptr<LiveScreencast>(new LiveScreencast(std::move(reader)));
}

} // namespace tarvelo::platform
