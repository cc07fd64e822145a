#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace tarvelo::platform {

// One picture of a screencast and where the pointer was on it (image pixels).
struct ScreencastFrame {
    QImage image;
    QPoint pointer;
};

// A screencast's video stream read on a PipeWire thread of its own, keeping the newest
// picture and pointer position (cursor metadata) as the compositor sends them: a new picture
// when the screen changes, the pointer when it moves. Any thread.
class LiveScreencast {
public:
    // Connects to PipeWire through `fd` (taken: closed in every case) and reads the stream of
    // `node`; answers once a picture and the pointer arrived, or a message saying what was
    // missing by `timeout`. Blocks.
    static std::variant<std::unique_ptr<LiveScreencast>, QString>
    start(int fd, quint32 node, std::chrono::milliseconds timeout);

    // Stops the thread and disconnects.
    ~LiveScreencast();
    LiveScreencast(const LiveScreencast&) = delete;
    LiveScreencast& operator=(const LiveScreencast&) = delete;

    // The newest picture and pointer, once a buffer newer than the call arrived or `fresh`
    // passed without one (the compositor sends nothing while nothing changes, but a pointer
    // that just moved may still be on its way); none once the stream ended (the user
    // stopped sharing, the compositor went away).
    std::optional<ScreencastFrame> latest(std::chrono::milliseconds fresh = {}) const;

    struct Reader;

private:
    explicit LiveScreencast(std::unique_ptr<Reader> reader);

    std::unique_ptr<Reader> _reader;
};

} // namespace tarvelo::platform
