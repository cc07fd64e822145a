#include "capture_native/host/capture/capture_engine/region_recognition.h"

#include "capture_native/host/capture/capture_engine/recognition_region.h"
#include "platform/settings/app_settings.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/text_recognition/typographic_lines.h"

#include <algorithm>

namespace tarvelo::host {
namespace {

// Rows of text lower than these (pixels) are recognised at three and at twice their size:
// Tesseract misses thin strokes of small letters.
constexpr double tinyRowHeight = 15;
constexpr double smallRowHeight = 24;

// Parts of an image recognised at once on a pool, each cut at row gaps into strips of whole
// rows, as many as there are recognisers; small text scaled up first.
class Recognition {
public:
    Recognition(const QImage& grey, double scale)
        : _grey(grey)
        , _scale(scale) {}

    void add(const RegionPart& part, int recognizers) {
        if (!part.empty()) {
            for (const TextRow& strip :
                 cutStrips(part.rows, recognizers, 1, part.rect.top(), part.rect.bottom() + 1))
                addStrip(QRect(part.rect.left(), strip.top, part.rect.width(), strip.height()));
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
        auto recognized = pool.recognizeAll(_images, cancelled);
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
    void addStrip(const QRect& rect) {
        const QImage crop = _grey.copy(rect);
        _images.push_back(_scale == 1 ? crop
                                      : crop.scaled(crop.size() * _scale, Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation));
        _origins.push_back(rect.topLeft());
    }

    const QImage& _grey;
    double _scale;
    std::vector<QImage> _images;
    std::vector<QPoint> _origins;
    std::vector<size_t> _partEnds;
};

// Opening quotes and brackets, which do not tell where a sentence stands.
bool isOpening(QChar c) {
    return c.category() == QChar::Punctuation_InitialQuote ||
           c.category() == QChar::Punctuation_Open || c == u'"' || c == u'\'';
}
bool isClosing(QChar c) {
    return c.category() == QChar::Punctuation_FinalQuote ||
           c.category() == QChar::Punctuation_Close || c == u'"' || c == u'\'';
}

// Whether the text of a paragraph's first line carries on a sentence from above it.
bool continuesSentence(const QString& text) {
    const QString trimmed = text.trimmed();
    const auto letter = std::find_if_not(trimmed.begin(), trimmed.end(), isOpening);
    return letter != trimmed.end() && letter->isLower();
}

// Whether the text of a paragraph's last line ends a sentence.
bool endsSentence(const QString& text) {
    const QString trimmed = text.trimmed();
    auto end = trimmed.rbegin();
    while (end != trimmed.rend() && isClosing(*end))
        ++end;
    static const QString terminators = QStringLiteral(".!?\u2026\u3002\uFF01\uFF1F");
    return end != trimmed.rend() && terminators.contains(*end);
}

const platform::InkLine* topmost(const platform::InkLines& lines) {
    const auto line =
        std::min_element(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.ink.top() < b.ink.top(); });
    return line == lines.end() ? nullptr : &*line;
}
const platform::InkLine* lowest(const platform::InkLines& lines) {
    const auto line =
        std::max_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return a.ink.bottom() < b.ink.bottom();
        });
    return line == lines.end() ? nullptr : &*line;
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
    if (!region) {
        Recognition whole(grey, 1);
        whole.add(grey.rect());
        const auto lines = whole.run(pool, cancelled);
        if (!lines)
            return std::nullopt;
        return platform::typographicLines(lines->front(), grey.size());
    }

    const double scale = region->rowHeight < tinyRowHeight    ? 3
                         : region->rowHeight < smallRowHeight ? 2
                                                              : 1;
    Recognition first(grey, scale);
    first.add(region->paragraph, pool.size());
    auto paragraph = first.run(pool, cancelled);
    if (!paragraph)
        return std::nullopt;
    platform::InkLines lines = std::move(paragraph->front());
    // The paragraph's text runs on past its rows: the rest of it, on that side, too.
    const platform::InkLine* top = topmost(lines);
    const platform::InkLine* bottom = lowest(lines);
    const bool up = !region->above.empty() && top && continuesSentence(top->text);
    const bool down = !region->below.empty() && bottom && !endsSentence(bottom->text);
    if (up || down) {
        Recognition rest(grey, scale);
        rest.add(up ? region->above : RegionPart{}, pool.size());
        rest.add(down ? region->below : RegionPart{}, pool.size());
        auto more = rest.run(pool, cancelled);
        if (!more)
            return std::nullopt;
        platform::InkLines all = std::move((*more)[0]);
        all.insert(all.end(), lines.begin(), lines.end());
        all.insert(all.end(), (*more)[1].begin(), (*more)[1].end());
        lines = std::move(all);
    }
    return platform::typographicLines(lines, grey.size());
}

} // namespace tarvelo::host
