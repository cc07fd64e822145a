#include "capture_native/host/capture/capture_engine/region_recognition.h"

#include "capture_native/host/capture/capture_engine/part_line.h"
#include "capture_native/host/capture/capture_engine/recognition_region.h"
#include "platform/settings/app_settings.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"

#include <cmath>

namespace tarvelo::host {
namespace {

// Lines lower than this share of the window are noise (the recogniser's minimum text height).
constexpr double minimumTextHeight = 0.01;
// Text with a smaller pitch (pixels) is recognised at twice its size.
constexpr double smallLineHeight = 20;
// Strips hold at least this many rows: shorter ones cost more in set-up than they save.
constexpr int minimumStripRows = 3;

QRectF partOf(const QRect& rect, const QSize& whole) {
    return {double(rect.left()) / whole.width(),
            double(whole.height() - rect.top() - rect.height()) / whole.height(),
            double(rect.width()) / whole.width(), double(rect.height()) / whole.height()};
}

} // namespace

RecognitionScope recognitionScopeSetting() {
    return platform::AppSettings::value(platform::Setting::RecognitionRegion).trimmed() ==
                   QLatin1String("window")
               ? RecognitionScope::window
               : RecognitionScope::pointer;
}

std::optional<platform::RecognizedLines>
recognizeForPointer(RecognizerPool& pool, const QImage& image, double cursorX, double cursorY,
                    RecognitionScope scope, const std::function<bool()>& cancelled) {
    if (image.isNull())
        return std::nullopt;
    const QImage grey = platform::imageForRecognition(image);
    std::optional<RecognitionRegion> region;
    if (scope == RecognitionScope::pointer) {
        const QPoint pointer(int(cursorX * grey.width()), int((1.0 - cursorY) * grey.height()));
        region = regionAroundPointer(grey, pointer);
    }
    std::vector<QRect> parts;
    if (region) {
        for (const TextRow& strip : cutStrips(region->rows, pool.size(), minimumStripRows,
                                              region->rect.top(), region->rect.bottom() + 1))
            parts.push_back(
                QRect(region->rect.left(), strip.top, region->rect.width(), strip.height()));
    } else {
        parts.push_back(grey.rect());
    }
    const bool small = region && region->lineHeight < smallLineHeight;
    std::vector<QImage> images;
    for (const QRect& part : parts) {
        QImage crop = grey.copy(part);
        images.push_back(
            small ? crop.scaled(crop.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  : crop);
    }
    auto recognized = pool.recognizeAll(images, cancelled);
    if (!recognized)
        return std::nullopt;
    platform::RecognizedLines lines;
    for (size_t i = 0; i < parts.size(); ++i) {
        const QRectF part = partOf(parts[i], grey.size());
        for (auto& line : (*recognized)[i]) {
            auto whole = std::make_unique<PartLine>(std::move(line), part);
            if (whole->box().height() >= minimumTextHeight)
                lines.push_back(std::move(whole));
        }
    }
    return lines;
}

} // namespace tarvelo::host
