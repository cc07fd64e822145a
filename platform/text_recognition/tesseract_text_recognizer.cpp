#include "platform/text_recognition/tesseract_text_recognizer.h"

#include "platform/text_recognition/symbol_line.h"

#include <QDir>
#include <QFileInfo>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace tarvelo::platform {
namespace {

// English: the language explanations exist for.
const QString tesseractLanguages = QStringLiteral("eng");
const QStringList languageTags{QStringLiteral("en")};

// Lines lower than this share of the image height are noise (as in the recogniser's own
// minimum text height).
constexpr double minimumTextHeight = 0.01;

// Mean grey level below which a window counts as dark.
constexpr int darkMean = 110;

struct DeleteText {
    void operator()(char* text) const { delete[] text; }
};

QRectF normalisedBox(int left, int top, int right, int bottom, int width, int height) {
    return {double(left) / width, 1.0 - double(bottom) / height, double(right - left) / width,
            double(bottom - top) / height};
}

} // namespace

QString systemTessdataFolder() {
    for (const char* folder : {"/usr/share/tesseract-ocr/5/tessdata",
                               "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata"}) {
        if (QFileInfo(QDir(QString::fromLatin1(folder)), QStringLiteral("eng.traineddata"))
                .exists())
            return QString::fromLatin1(folder);
    }
    return {};
}

bool initTesseract(tesseract::TessBaseAPI& api, const QString& dataFolder,
                   const QString& languages) {
    if (dataFolder.isEmpty())
        return false;
    if (api.Init(dataFolder.toUtf8().constData(), languages.toUtf8().constData(),
                 tesseract::OEM_LSTM_ONLY) != 0)
        return false;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    // Screenshots carry no resolution; this is a desktop screen's.
    api.SetVariable("user_defined_dpi", "96");
    return true;
}

QImage imageForRecognition(const QImage& image) {
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    qint64 samples = 0;
    for (int y = 0; y < grey.height(); y += 4) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); x += 4) {
            sum += line[x];
            ++samples;
        }
    }
    if (samples > 0 && sum / samples < darkMean)
        grey.invertPixels();
    return grey;
}

TesseractTextRecognizer::TesseractTextRecognizer(TesseractOptions options)
    : _options(options) {}

TesseractTextRecognizer::~TesseractTextRecognizer() {
    std::lock_guard lock(_mutex);
    if (_api)
        _api->End();
}

bool TesseractTextRecognizer::warmUp() {
    std::lock_guard lock(_mutex);
    return ensureStarted();
}

bool TesseractTextRecognizer::ensureStarted() {
    if (_started || _failed)
        return _started;
    _api = std::make_unique<tesseract::TessBaseAPI>();
    _started = initTesseract(*_api, systemTessdataFolder(), tesseractLanguages);
    _failed = !_started;
    return _started;
}

QStringList TesseractTextRecognizer::recognitionLanguages() const {
    return languageTags;
}

std::optional<RecognizedLines> TesseractTextRecognizer::recognize(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    const QImage grey = imageForRecognition(image);
    std::lock_guard lock(_mutex);
    if (!ensureStarted())
        return std::nullopt;
    if (_options.singleThreaded)
        omp_set_max_active_levels(0);
    _api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    if (_api->Recognize(nullptr) != 0) {
        _api->Clear();
        return std::nullopt;
    }
    const int width = grey.width();
    const int height = grey.height();
    RecognizedLines lines;
    QString text;
    std::vector<SymbolLine::Symbol> symbols;
    QRectF lineBox;
    int lineTop = 0, lineBottom = 0;
    double confidence = 0;
    bool lineTallEnough = false;
    const auto finishLine = [&] {
        if (lineTallEnough && !symbols.empty())
            lines.push_back(std::make_unique<SymbolLine>(text, confidence, lineBox, symbols));
        text.clear();
        symbols.clear();
    };

    std::unique_ptr<tesseract::ResultIterator> it(_api->GetIterator());
    if (it) {
        do {
            if (it->Empty(tesseract::RIL_SYMBOL))
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                finishLine();
                it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
                lineBox = normalisedBox(left, top, right, bottom, width, height);
                lineTop = top;
                lineBottom = bottom;
                lineTallEnough = bottom - top >= minimumTextHeight * height;
                confidence = std::clamp(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0, 0.0, 1.0);
            } else if (it->IsAtBeginningOf(tesseract::RIL_WORD)) {
                text.append(QLatin1Char(' '));
            }
            const std::unique_ptr<char, DeleteText> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
            const QString symbolText = symbol ? QString::fromUtf8(symbol.get()) : QString();
            if (symbolText.isEmpty())
                continue;
            // A symbol spans its line's height: ink boxes would make every word with a
            // descender or without an ascender look like another font size.
            it->BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom);
            const qsizetype start = text.size();
            text.append(symbolText);
            symbols.push_back({start, text.size(),
                               normalisedBox(left, lineTop, right, lineBottom, width, height)});
        } while (it->Next(tesseract::RIL_SYMBOL));
    }
    finishLine();
    _api->Clear();
    return lines;
}

} // namespace tarvelo::platform
