/*
 * Turns the pointer's position into a snapshot map: find the screen, grab the window, mask what
 * covers it, recognise the text, cut the lines and build the map. The two steps that ask the
 * window system are free functions, so a worker can run them without the engine. They answer
 * either a value or an error code, and captureSnapshot turns a code into the error map.
 * Overlapping captures share the window system, the recognisers and a counter through shared
 * pointers.
 */
#include "capture_native/host/capture/capture_engine/capture_engine.h"

#include "capture_native/host/capture/capture_engine/capture_error.h"
#include "capture_native/host/capture/capture_engine/covered_areas.h"
#include "capture_native/host/capture/capture_engine/recognition_stage.h"
#include "capture_native/host/capture/capture_engine/region_recognition.h"
#include "capture_native/host/capture/capture_engine/selection_polarity.h"
#include "capture_native/host/capture/capture_engine/window_under_cursor.h"
#include "capture_native/host/capture/own_windows/own_windows.h"
#include "platform/screencast/desktop_capture_road.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tarvelo::host {
namespace {

// Finds the pointer, then its screen. A screen without an identifier is refused here because
// capture() looks the screen up by it.
std::variant<CursorScreenContext, QString> locate(platform::WindowSystem& windows) {
    const std::optional<QPoint> pointer = windows.pointer();
    if (!pointer)
        return capture_error::screenUnavailable;
    const auto screen = screenUnderPointer(windows.screens(), pointer->x(), pointer->y());
    if (!screen)
        return capture_error::screenUnavailable;
    if (!screen->displayId)
        return capture_error::displayIdentifierUnavailable;
    return CursorScreenContext{double(pointer->x()), double(pointer->y()), *screen->displayId,
                               screen->backingScale, screen->name};
}

std::variant<WindowCapture, QString> capture(platform::WindowSystem& windows,
                                             const CursorScreenContext& context) {
    bool screenListed = false;
    // The list is read afresh, since the screen may have gone between locating the pointer and
    // this step.
    for (const platform::ScreenInfo& screen : windows.screens())
        screenListed = screenListed || screen.displayId == context.displayID;
    if (!screenListed)
        return capture_error::shareableDisplayUnavailable;
    const auto list = windows.windowsFrontToBack();
    // No list at all is a failed capture; a list with no suitable window under the pointer is
    // windowUnavailable below.
    if (!list)
        return capture_error::captureFailed;
    const auto window = windowUnderCursor(*list, context.globalX, context.globalY, ownWindowIds());
    if (!window)
        return capture_error::windowUnavailable;
    const auto grabbed = windows.grabWindow(*window);
    if (!grabbed || grabbed->image.isNull())
        return capture_error::captureFailed;
    // The image shows `frame`, which is the window or, without a compositor, its part on screen.
    const QRectF frame = grabbed->frame;
    const auto [cursorX, cursorY] = normalizedCursor(context.globalX, context.globalY, frame);
    // Image pixels per frame pixel times pixels per point: an image 800 wide of a frame 1600 wide
    // at scale 2 gives 1.0. A frame without width falls back to the screen's scale.
    const double pixelScale = frame.width() > 0
                                  ? grabbed->image.width() * context.backingScale / frame.width()
                                  : context.backingScale;
    std::vector<QRect> covered;
    // Unless the grab is unobscured, windows above may show in the image. If their frames cannot
    // be had the capture fails, because their text could not be told from this window's.
    if (!grabbed->unobscured) {
        const auto above = windows.framesAbove(*window);
        if (!above)
            return capture_error::captureFailed;
        const double scale = frame.width() > 0 ? grabbed->image.width() / frame.width() : 1.0;
        for (const QRect& cover : *above) {
            const QRect part = cover & grabbed->frame;
            if (part.isEmpty())
                continue;
            // From display pixels to image pixels. With the frame at (100, 100) and an image twice
            // its size, a part at (300, 200) of 50 by 40 becomes (400, 200) of 100 by 80.
            const QRectF inImage(QPointF(part.topLeft() - grabbed->frame.topLeft()) * scale,
                                 QSizeF(part.size()) * scale);
            // Rounding goes outward, so a fractional edge leaves no strip of the covering window
            // unmasked; the intersection keeps the result inside the image.
            covered.push_back(inImage.toAlignedRect() & grabbed->image.rect());
        }
    }
    // The areas travel along with the masked image because the recognised lines are later cut
    // where they meet them.
    return WindowCapture{withAreasMasked(grabbed->image, covered), covered, cursorX, cursorY,
                         pixelScale};
}

} // namespace

CaptureEngine::CaptureEngine()
    : CaptureEngine(platform::desktopWindowSystem(), RecognizerPool::tesseract()) {}

// Wraps the single recogniser in a pool of one, so the rest of the engine deals only with pools.
CaptureEngine::CaptureEngine(std::shared_ptr<platform::WindowSystem> windows,
                             std::shared_ptr<platform::TextRecognizer> recognizer)
    : CaptureEngine(std::move(windows), std::make_shared<RecognizerPool>(
                                            std::vector<std::shared_ptr<platform::TextRecognizer>>{
                                                std::move(recognizer)})) {}

CaptureEngine::CaptureEngine(std::shared_ptr<platform::WindowSystem> windows,
                             std::shared_ptr<RecognizerPool> recognizers)
    : _windows(std::move(windows))
    , _recognizers(std::move(recognizers)) {}

std::variant<CursorScreenContext, QString> CaptureEngine::locateCursorScreen() const {
    return locate(*_windows);
}

std::variant<WindowCapture, QString>
CaptureEngine::captureWindowUnderCursor(const CursorScreenContext& context) const {
    return capture(*_windows, context);
}

// The recognition scope and the tuning are copied into the job on the calling thread, so a setting
// changed during the capture does not affect it.
QCoro::Task<QVariantMap> CaptureEngine::captureSnapshot(std::function<void()> imageCaptured) const {
    // Taken before anything can fail, so even a capture that ends in an error overtakes the older
    // ones.
    const quint64 number = ++*_started;
    // Where the pointer comes with the screen's picture, both are read on the worker.
    std::optional<CursorScreenContext> context;
    if (!_windows->pointerNeedsPicture()) {
        // An error here ends the coroutine before it has suspended, so the caller gets a task that
        // is already finished.
        const auto located = locateCursorScreen();
        if (const QString* code = std::get_if<QString>(&located))
            co_return errorMap(*code);
        context = std::get<CursorScreenContext>(located);
    }
    // The worker holds what it uses, so the engine may go away meanwhile. The job is a named
    // local: this compiler destroys temporaries of a co_await expression twice.
    const auto job = [windows = _windows, recognizers = _recognizers, started = _started, number,
                      scope = recognitionScopeSetting(), tuning = tuning, context,
                      imageCaptured = std::move(imageCaptured)]() mutable -> QVariantMap {
        WindowCapture window;
        // Two try blocks give two codes: whatever is thrown up to and including `imageCaptured` is
        // captureFailed, anything later is ocrFailed. No exception leaves the worker.
        try {
            if (!context) {
                const auto located = locate(*windows);
                if (const QString* code = std::get_if<QString>(&located))
                    return errorMap(*code);
                context = std::get<CursorScreenContext>(located);
            }
            auto captured = capture(*windows, *context);
            if (const QString* code = std::get_if<QString>(&captured))
                return errorMap(*code);
            window = std::get<WindowCapture>(std::move(captured));
            if (imageCaptured)
                imageCaptured();
        } catch (...) {
            return errorMap(capture_error::captureFailed);
        }
        try {
            // While capture 4 runs, the start of capture 5 sets the counter to 5, so 4 finds
            // itself overtaken and 5 does not. It is passed as a callable so that recognition
            // tests the current count, not the one at this moment.
            const auto overtaken = [&] { return started->load() != number; };
            // The selection under the pointer is read in the page's polarity; the snapshot
            // still finds it in the window's own image.
            const QImage page =
                withSelectionInPagePolarity(window.image, window.cursorX, window.cursorY);
            auto lines = recognizeForPointer(*recognizers, page, window.cursorX, window.cursorY,
                                             scope, overtaken);
            // Missing lines skip the cut and go on as they are to snapshotFromLines. Fractions of
            // the cursor and pixel areas are both measured against the window image.
            if (lines)
                lines = cutAtCoveredAreas(std::move(*lines), window.covered, window.image.size(),
                                          window.cursorX, window.cursorY);
            return snapshotFromLines(lines, recognizers->recognitionLanguages(), window.image,
                                     window.cursorX, window.cursorY, window.pixelScale,
                                     context->screenName, tuning);
        } catch (...) {
            return errorMap(capture_error::ocrFailed);
        }
    };
    QFuture<QVariantMap> running = QtConcurrent::run(job);
    // Suspends instead of blocking, so the calling thread stays free; it needs a running event
    // loop to be resumed.
    QVariantMap result = co_await running;
    co_return result;
}

} // namespace tarvelo::host
