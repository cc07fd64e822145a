#pragma once

#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "capture_native/host/capture/capture_engine/visual_span_tuning.h"
#include "platform/text_recognition/text_recognizer.h"
#include "platform/window_capture/window_system.h"

#include <QCoroTask>
#include <QImage>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <variant>

namespace tarvelo::host {

// The pointer and the screen it is on.
struct CursorScreenContext {
    double globalX = 0; // display pixels, origin top-left, y downward
    double globalY = 0;
    quint32 displayID = 0;
    double backingScale = 1.0; // pixels per point
    QString screenName;
};

// One screenshot of the window under the pointer.
struct WindowCapture {
    QImage image;               // with the covered areas painted over in the window's ground
    std::vector<QRect> covered; // image pixels, origin top-left: where windows above it lie
    double cursorX = 0;         // fractions of the image, origin bottom-left, clamped to 0..1
    double cursorY = 0;
    double pixelScale = 1.0; // image pixels per window point
};

// The host's capture engine: the window under the pointer, its text, the snapshot map. Made
// once by the plug-in and kept for the life of the process; it keeps nothing between
// captures but their count, so captures may overlap: a newer capture cancels the recognition
// an older one has not started yet. It may be destroyed while a capture still runs.
class CaptureEngine {
public:
    // Captures through the desktop portal in a Wayland session, else through the X display of
    // DISPLAY, and recognises with a pool of Tesseract
    // recognisers, whose models start loading on workers at once so that no capture waits.
    CaptureEngine();
    // Recognises with `recognizer` alone.
    CaptureEngine(std::shared_ptr<platform::WindowSystem> windows,
                  std::shared_ptr<platform::TextRecognizer> recognizer);
    CaptureEngine(std::shared_ptr<platform::WindowSystem> windows,
                  std::shared_ptr<RecognizerPool> recognizers);

    // Call on the main thread. The pointer's screen is read before this returns its task;
    // the window is then found, captured and recognised on a worker thread, and the task
    // resumes its awaiter on the calling thread with either the snapshot map ("lines",
    // "cursor", "screenName", "recognitionLanguages", and "cursorVisualSpan" and
    // "selectionRect" when found) or {"error": code}: "screenUnavailable",
    // "displayIdentifierUnavailable", "shareableDisplayUnavailable" (the screen went away),
    // "windowUnavailable", "captureFailed", "ocrFailed" (also when a newer capture overtook
    // this one before its recognition ran) or "noTextFound". Never throws. The setting
    // "recognition_region" picks what is recognised (see recognizeForPointer).
    // `imageCaptured` runs once, on the worker thread, right after the window image was
    // taken and before recognition starts (hop to the main thread inside it for UI work); it
    // does not run when no image was taken.
    QCoro::Task<QVariantMap> captureSnapshot(std::function<void()> imageCaptured = {}) const;

    // Captures from the next one on read the pages of `learningLanguage` ("en", "fr",
    // "zh-Hans", ...); the recognisers load its models on workers. Returns at once.
    void setLearningLanguage(const QString& learningLanguage) const {
        _recognizers->setLearningLanguage(learningLanguage);
    }

    // Loads the recogniser the next capture takes first, in the background; returns at once.
    void warmUp() const { _recognizers->warmUp(); }

    // The pointer and its screen, or the error code. Any thread.
    std::variant<CursorScreenContext, QString> locateCursorScreen() const;
    // The image of the front-most ordinary window under the pointer, never one of Tarvelo's
    // own windows, or the error code. Taken from the screen, the parts that windows above it
    // (Tarvelo's own among them) cover are painted over and listed, and the lines the capture
    // reads end where they run into them. Blocks: call it on a worker.
    std::variant<WindowCapture, QString>
    captureWindowUnderCursor(const CursorScreenContext& context) const;

    // Run segmentation and the visual span read their thresholds from here.
    const VisualSpanTuning tuning;

private:
    std::shared_ptr<platform::WindowSystem> _windows;
    std::shared_ptr<RecognizerPool> _recognizers;
    // Captures started so far; a capture whose number is no longer the last is overtaken.
    std::shared_ptr<std::atomic<quint64>> _started = std::make_shared<std::atomic<quint64>>(0);
};

} // namespace tarvelo::host
