#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <chrono>
#include <variant>

namespace tarvelo::platform {

// One picture of a screencast and where the pointer was on it (image pixels).
struct ScreencastFrame {
    QImage image;
    QPoint pointer;
};

// Connects to PipeWire through `fd` (taken: closed in every case), reads the video stream of
// `node` until a buffer has brought both a picture and the pointer's position (cursor
// metadata), and disconnects. The answer or a message saying what was missing by `timeout`.
// Blocks the calling thread, which runs a PipeWire loop of its own; any thread.
std::variant<ScreencastFrame, QString> readScreencastFrame(int fd, quint32 node,
                                                           std::chrono::milliseconds timeout);

} // namespace tarvelo::platform
