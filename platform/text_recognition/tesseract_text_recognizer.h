#pragma once

#include "platform/text_recognition/recognition_language.h"
#include "platform/text_recognition/text_recognizer.h"

#include <QString>
#include <memory>
#include <mutex>

namespace tesseract {
class TessBaseAPI;
}

namespace tarvelo::platform {

// The system's Tesseract language data folder (never TESSDATA_PREFIX or the user's files);
// empty when none is installed.
QString systemTessdataFolder();

// True when `dataFolder` holds the Tesseract model `model` ("fra").
bool hasTesseractModel(const QString& dataFolder, const QString& model);

// Starts `api` as the recogniser uses it: LSTM models of `languages` ("eng") from `dataFolder`,
// screen resolution. False when the models cannot be loaded.
bool initTesseract(tesseract::TessBaseAPI& api, const QString& dataFolder,
                   const QString& languages);

// The image as Tesseract reads it best: grey, and light text on dark turned dark on light
// (Tesseract otherwise retries every line inverted, which nearly doubles its time).
QImage imageForRecognition(const QImage& image);

struct TesseractOptions {
    // Tesseract's own worker threads cost more than they give on screen-sized images; run
    // recognition on the calling thread alone.
    bool singleThreaded = true;
};

// Text recognition by one warm Tesseract instance, created once and used by one thread at a
// time. Lines are Tesseract's text lines in its reading order, built from its symbols (see
// readTesseractLines), with what its geometry and its dictionary give away as misread
// repaired (repairLinesAsRead). It reads with the model of its learning language, English
// until told otherwise, or English where that language's model is not installed.
class TesseractTextRecognizer : public TextRecognizer {
public:
    explicit TesseractTextRecognizer(TesseractOptions options = {});
    ~TesseractTextRecognizer() override;

    // Loads the models now (about 0.1 s) unless already loaded; recognize() does so on first
    // use otherwise. Blocks; any thread. False when the models cannot be loaded.
    bool warmUp();

    // Returns at once; the models of the new language load at the next warmUp() or
    // recognition, which a recognition already running finishes before.
    void setLearningLanguage(const QString& learningLanguage) override;
    QStringList recognitionLanguages() const override;
    std::optional<InkLines> recognizeInk(const QImage& image, TextLayout layout) override;
    bool isWord(const QString& word) override;

private:
    bool ensureStarted();
    // The lines of `grey`, laid out by Tesseract's page segmentation mode `pageSegmentation`;
    // none when recognition failed.
    std::optional<InkLines> readAs(const QImage& grey, int pageSegmentation);

    RecognitionLanguage wanted() const;

    TesseractOptions _options;
    // Held while recognising or loading models.
    std::mutex _mutex;
    std::unique_ptr<tesseract::TessBaseAPI> _api;
    // What _api was started with; a failure is not tried again for the same language.
    std::optional<RecognitionLanguage> _loaded;
    bool _failed = false;
    // Held only to read or change _wanted, so that setting it never waits for a recognition.
    mutable std::mutex _wantedMutex;
    RecognitionLanguage _wanted = RecognitionLanguage::forLearning(QStringLiteral("en"));
};

} // namespace tarvelo::platform
