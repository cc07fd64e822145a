#include "capture_native/host/capture/capture_engine/region_recognition.h"

#include "capture_native/host/capture/capture_engine/paragraph_edges.h"
#include "capture_native/host/capture/capture_engine/recognition_region.h"
#include "capture_native/host/capture/capture_engine/sentence_edges.h"
#include "capture_native/host/capture/capture_engine/text_contrast.h"
#include "platform/settings/app_settings.h"
#include "platform/text_recognition/repairs/repair_stages.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/text_recognition/text_recognizer.h"
#include "platform/text_recognition/typographic_lines.h"

#include <algorithm>

namespace tarvelo::host {
namespace {

// Text lower than these (pixels, ascender to descender) is recognised at three and at twice
// its size: Tesseract misses thin strokes of small letters. 11 px fonts are about 10 px high,
// 12 and 13 px fonts 12 to 13, 15 px fonts 14 to 15.
constexpr double tinyTextHeight = 12;
constexpr double smallTextHeight = 14;
// Han characters pack many strokes in their square: below this height the Chinese model takes
// one character for another of like shape (替 for 苦, 末 for 示) unless it reads them half as
// large again; small ones as Latin text is.
constexpr double smallHanHeight = 24;

double recognitionScale(double textHeight, platform::LanguageScript script) {
    if (textHeight < tinyTextHeight)
        return 3;
    if (textHeight < smallTextHeight)
        return 2;
    return script == platform::LanguageScript::han && textHeight < smallHanHeight ? 1.5 : 1;
}
// Lines lower than this share of the text's height are specks, whatever the window's height:
// small text in a tall window is still text. Where the window is small, lines as low as any
// window's keep are kept too.
constexpr double speckHeight = 0.5;

// Code points either side of the pointer read at first: the sentence and its context most
// often lie within them; more rows are read where they do not.
constexpr int firstReach = 240;

// Columns and rows of ground added around a strip.
struct Padding {
    int left = 0, right = 0, top = 0, bottom = 0;
    int ground = 255;
};

// The part's side padding, and ground above and below where the strip's rows leave less
// blank than the part asks for.
Padding paddingOf(const RegionPart& part, const TextRow& strip) {
    int inkTop = strip.bottom, inkBottom = strip.top;
    for (const TextRow& row : part.rows) {
        if (row.top >= strip.top && row.bottom <= strip.bottom) {
            inkTop = std::min(inkTop, row.top);
            inkBottom = std::max(inkBottom, row.bottom);
        }
    }
    return {part.padLeft, part.padRight, std::max(0, part.padEnds - (inkTop - strip.top)),
            std::max(0, part.padEnds - (strip.bottom - inkBottom)), part.ground};
}

// Parts of an image recognised at once on a pool, each cut at row gaps into strips of whole
// rows, as many as there are recognisers; or the whole image as a page. Small text is scaled
// up first.
class Recognition {
public:
    Recognition(const QImage& grey, double scale, platform::TextLayout layout)
        : _grey(grey)
        , _scale(scale)
        , _layout(layout) {}

    void add(const RegionPart& part, int recognizers) {
        if (!part.empty()) {
            for (const TextRow& strip :
                 cutStrips(part.rows, recognizers, 1, part.rect.top(), part.rect.bottom() + 1))
                addStrip(QRect(part.rect.left(), strip.top, part.rect.width(), strip.height()),
                         paddingOf(part, strip));
        }
        _partEnds.push_back(_images.size());
    }
    void add(const QRect& rect) {
        addStrip(rect);
        _partEnds.push_back(_images.size());
    }

    // The lines of each part, in the order the parts were added, in the whole image's pixels;
    // none when any recognition failed or was cancelled.
    std::optional<std::vector<platform::InkLines>>
    run(RecognizerPool& pool, const std::function<bool()>& cancelled) const {
        auto recognized = pool.recognizeAll(_images, _layout, cancelled);
        if (!recognized)
            return std::nullopt;
        std::vector<platform::InkLines> parts(_partEnds.size());
        size_t part = 0;
        for (size_t i = 0; i < _images.size(); ++i) {
            while (i >= _partEnds[part])
                ++part;
            for (const platform::InkLine& line : (*recognized)[i])
                parts[part].push_back(line.placed(_origins[i], _scale));
        }
        return parts;
    }

private:
    void addStrip(const QRect& rect, const Padding& padding = {}) {
        const QImage crop = padded(_grey.copy(rect), padding);
        _images.push_back(_scale == 1 ? crop
                                      : crop.scaled(crop.size() * _scale, Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation));
        _origins.push_back(rect.topLeft() - QPoint(padding.left, padding.top));
    }

    static QImage padded(const QImage& crop, const Padding& padding) {
        if (padding.left == 0 && padding.right == 0 && padding.top == 0 && padding.bottom == 0)
            return crop;
        QImage image(crop.width() + padding.left + padding.right,
                     crop.height() + padding.top + padding.bottom, QImage::Format_Grayscale8);
        image.fill(uint(padding.ground));
        for (int y = 0; y < crop.height(); ++y)
            std::copy_n(crop.constScanLine(y), crop.width(),
                        image.scanLine(y + padding.top) + padding.left);
        return image;
    }

    const QImage& _grey;
    double _scale;
    platform::TextLayout _layout;
    std::vector<QImage> _images;
    std::vector<QPoint> _origins;
    std::vector<size_t> _partEnds;
};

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
    const QImage grey = withTextContrast(platform::imageForRecognition(image));
    const platform::RecognitionLanguage language =
        platform::RecognitionLanguage::forLearning(pool.recognitionLanguages().value(0));
    std::optional<RecognitionRegion> region;
    if (scope == RecognitionScope::pointer) {
        const QPoint pointer(int(cursorX * grey.width()), int((1.0 - cursorY) * grey.height()));
        region = regionAroundPointer(grey, pointer, firstReach, language.script);
    }
    if (!region) {
        Recognition whole(grey, 1, platform::TextLayout::page);
        whole.add(grey.rect());
        const auto lines = whole.run(pool, cancelled);
        if (!lines)
            return std::nullopt;
        return platform::typographicLines(lines->front(), grey.size());
    }

    const RecognitionRegion& block = *region;
    const double scale = recognitionScale(block.textHeight, language.script);
    Recognition first(grey, scale, platform::TextLayout::strip);
    first.add(block.part(block.first, block.last), pool.size());
    auto paragraph = first.run(pool, cancelled);
    if (!paragraph)
        return std::nullopt;
    platform::InkLines lines = std::move(paragraph->front());
    // While the text read shows no end of the pointer's sentence on a side, or its context
    // may go on past the rows read, a few rows more on that side: as many as recognise at once.
    const QPointF pointer(cursorX * grey.width(), (1.0 - cursorY) * grey.height());
    const size_t step = size_t(std::max(2, pool.size()));
    const BlockRows rows{block.rows, block.startsParagraph};
    const size_t pointerRow = rowNearest(block.rows, pointer.y());
    size_t top = block.first, bottom = block.last;
    ParagraphEdges edges;
    while (true) {
        edges = paragraphEdges(lines, rows, top, bottom, pointerRow, pointer.x());
        const ContextReach context = contextReach(lines, pointer);
        const bool up = top > 0 && !edges.start &&
                        (!holdsSentenceStart(lines, pointer, block.startsParagraph[top]) ||
                         (context.top && !block.startsParagraph[top]));
        const bool down = bottom + 1 < block.rows.size() && !edges.next &&
                          (!holdsSentenceEnd(lines, pointer) ||
                           (context.bottom && !block.startsParagraph[bottom + 1]));
        if (!up && !down)
            break;
        const size_t newTop = up ? top - std::min(top, step) : top;
        const size_t newBottom = down ? std::min(block.rows.size() - 1, bottom + step) : bottom;
        Recognition more(grey, scale, platform::TextLayout::strip);
        more.add(up ? block.part(newTop, top - 1) : RegionPart{}, pool.size());
        more.add(down ? block.part(bottom + 1, newBottom) : RegionPart{}, pool.size());
        auto read = more.run(pool, cancelled);
        if (!read)
            return std::nullopt;
        platform::InkLines all = std::move((*read)[0]);
        all.insert(all.end(), lines.begin(), lines.end());
        all.insert(all.end(), (*read)[1].begin(), (*read)[1].end());
        lines = std::move(all);
        top = newTop;
        bottom = newBottom;
    }
    // The text of other paragraphs read on the way is no part of the pointer's.
    if (edges.start || edges.next)
        lines = linesWithin(lines, rows, edges.start.value_or(0),
                            edges.next ? *edges.next - 1 : block.rows.size() - 1);
    platform::repairLinesReadTogether(lines, language,
                                      [&pool](const QString& word) { return pool.isWord(word); });
    return platform::typographicLines(
        lines, grey.size(),
        std::min(platform::minimumLineHeight, speckHeight * block.textHeight / grey.height()));
}

} // namespace tarvelo::host
