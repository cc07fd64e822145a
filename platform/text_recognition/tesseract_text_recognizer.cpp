/*
 * Turns an image into repaired lines of text. The image is made grey and dark on light, read by
 * the one Tesseract instance, read again as a single block if a strip lost text, then passed
 * through the repairs and dropForeignScriptLines. ensureStarted starts or replaces the instance,
 * and must run under _mutex before the instance is used. The wanted language has a mutex of its
 * own and takes effect at the next ensureStarted.
 */
#include "platform/text_recognition/tesseract_text_recognizer.h"

#include "platform/text_recognition/foreign_script_lines.h"
#include "platform/text_recognition/repairs/repair_stages.h"
#include "platform/text_recognition/split_lines.h"
#include "platform/text_recognition/tesseract_lines.h"

#include <QDir>
#include <QFileInfo>
#include <omp.h>
#include <tesseract/baseapi.h>

namespace tarvelo::platform {
namespace {

// Mean grey level below which a window counts as dark.
constexpr int darkMean = 110;

// The luma of the colours as stored, not of linear light: that makes light coloured text (a
// link drawn lighter under the pointer) far paler than the eye sees it beside black text.
QImage lumaOf(const QImage& image) {
    // One 32-bit value a pixel, so that each row can be read as QRgb below.
    const QImage colour = image.convertToFormat(QImage::Format_RGB32);
    QImage grey(colour.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < colour.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        uchar* to = grey.scanLine(y);
        for (int x = 0; x < colour.width(); ++x)
            to[x] = uchar(qGray(from[x]));
    }
    return grey;
}

} // namespace

// The first folder that holds the English model wins; one with only other languages is passed
// over, since English is what ensureStarted falls back to.
QString systemTessdataFolder() {
    for (const char* folder : {"/usr/share/tesseract-ocr/5/tessdata",
                               "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata"}) {
        if (QFileInfo(QDir(QString::fromLatin1(folder)), QStringLiteral("eng.traineddata"))
                .exists())
            return QString::fromLatin1(folder);
    }
    return {};
}

bool hasTesseractModel(const QString& dataFolder, const QString& model) {
    return !dataFolder.isEmpty() &&
           QFileInfo(QDir(dataFolder), model + QStringLiteral(".traineddata")).exists();
}

bool initTesseract(tesseract::TessBaseAPI& api, const QString& dataFolder,
                   const QString& languages) {
    if (dataFolder.isEmpty())
        return false;
    if (api.Init(dataFolder.toUtf8().constData(), languages.toUtf8().constData(),
                 tesseract::OEM_LSTM_ONLY) != 0)
        return false;
    // Screenshots carry no resolution; this is a desktop screen's.
    api.SetVariable("user_defined_dpi", "96");
    // Its chatter ("Empty page!!" for a strip without text) is no diagnostic of ours.
    api.SetVariable("debug_file", "/dev/null");
    return true;
}

QImage imageForRecognition(const QImage& image) {
    QImage grey = image.format() == QImage::Format_Grayscale8 ? image : lumaOf(image);
    qint64 sum = 0;
    qint64 samples = 0;
    // Every fourth pixel of every fourth row, about one in sixteen, is enough for a mean. A mean
    // of 109 is inverted, one of 110 is not.
    for (int y = 0; y < grey.height(); y += 4) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); x += 4) {
            sum += line[x];
            ++samples;
        }
    }
    // `grey` may share its pixels with the caller's image; QImage detaches before inverting, so
    // the caller's stays as it was.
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

void TesseractTextRecognizer::setLearningLanguage(const QString& learningLanguage) {
    std::lock_guard lock(_wantedMutex);
    _wanted = RecognitionLanguage::forLearning(learningLanguage);
}

// Returns a copy, so the lock is not held while models load. ensureStarted calls this with _mutex
// held; taking the two in the opposite order elsewhere could deadlock.
RecognitionLanguage TesseractTextRecognizer::wanted() const {
    std::lock_guard lock(_wantedMutex);
    return _wanted;
}

// The caller must hold _mutex.
bool TesseractTextRecognizer::ensureStarted() {
    const QString folder = systemTessdataFolder();
    RecognitionLanguage language = wanted();
    if (!hasTesseractModel(folder, language.tesseractModel)) {
        qWarning("Tarvelo: no Tesseract model \"%s\" installed; reading as English",
                 qPrintable(language.tesseractModel));
        language = RecognitionLanguage::forLearning(QStringLiteral("en"));
    }
    // Compared after the fallback, so a change between two languages without models keeps the
    // English instance loaded.
    if (_loaded == language)
        return !_failed;
    if (_api)
        _api->End();
    _api = std::make_unique<tesseract::TessBaseAPI>();
    _loaded = language;
    _failed = !initTesseract(*_api, folder, language.tesseractModel);
    return !_failed;
}

// Needs _mutex held and a successful ensureStarted. The row length is passed apart from the width
// because rows can be padded: 101 grey pixels usually take 104 bytes.
std::optional<InkLines> TesseractTextRecognizer::readAs(const QImage& grey, int pageSegmentation) {
    _api->SetPageSegMode(tesseract::PageSegMode(pageSegmentation));
    // Setting the image again drops the last layout, which Recognize would otherwise reuse.
    _api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    if (_api->Recognize(nullptr) != 0)
        return std::nullopt;
    return readTesseractLines(*_api);
}

QStringList TesseractTextRecognizer::recognitionLanguages() const {
    return {wanted().tag};
}

std::optional<InkLines> TesseractTextRecognizer::recognizeInk(const QImage& image,
                                                              TextLayout layout) {
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    const QImage grey = imageForRecognition(image);
    std::lock_guard lock(_mutex);
    if (!ensureStarted())
        return std::nullopt;
    // With no active parallel levels allowed, OpenMP runs each parallel region on the thread that
    // meets it.
    if (_options.singleThreaded)
        omp_set_max_active_levels(0);
    std::optional<InkLines> lines = readAs(grey, tesseract::PSM_AUTO);
    // The second reading replaces the first even where it fails, and then there is no result.
    if (lines && layout == TextLayout::strip && stripLostText(*lines, grey))
        lines = readAs(grey, tesseract::PSM_SINGLE_BLOCK);
    if (!lines) {
        _api->Clear();
        return std::nullopt;
    }
    // Asks the instance directly: the member isWord would lock _mutex, which this thread already
    // holds, and deadlock.
    const auto isWord = [this](const QString& word) {
        return _api->IsValidWord(word.toUtf8().constData()) != 0;
    };
    repairLinesAsRead(*lines, grey, isWord, *_loaded);
    dropForeignScriptLines(*lines, _loaded->script);
    // Frees the image and results but keeps the models loaded; the lines hold their own copies of
    // the text.
    _api->Clear();
    return lines;
}

// Waits for a running recognition and may load models first; where they cannot be loaded, no word
// is known.
bool TesseractTextRecognizer::isWord(const QString& word) {
    std::lock_guard lock(_mutex);
    return ensureStarted() && _api->IsValidWord(word.toUtf8().constData()) != 0;
}

} // namespace tarvelo::platform
