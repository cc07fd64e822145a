#pragma once

#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/text_recognition/text_recognizer.h"

#include <QThreadPool>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvelo::host {

// A few recognisers that recognise several images at once, one image per recogniser. Shared
// by the captures of one engine; any thread may call it.
class RecognizerPool {
public:
    // Takes the recognisers (at least one) it hands out.
    explicit RecognizerPool(std::vector<std::shared_ptr<platform::TextRecognizer>> recognizers);
    ~RecognizerPool();

    // `size` Tesseract recognisers whose models start loading on workers at once, so that no
    // capture waits for them.
    static std::shared_ptr<RecognizerPool> tesseract(int size = defaultSize());
    // min(8, cores): the first read around the pointer, a few rows, then goes a row to each;
    // more stop paying, as each holds some 12 MiB of models.
    static int defaultSize();

    int size() const { return int(_recognizers.size()); }
    QStringList recognitionLanguages() const;
    // Whether the first recogniser's dictionary holds `word` (see TextRecognizer::isWord).
    bool isWord(const QString& word) const;
    // Every recogniser reads `learningLanguage` from its next image on; Tesseract's load
    // their new models on workers at once. Returns at once; any thread.
    void setLearningLanguage(const QString& learningLanguage);

    // Recognises every image, laid out as `layout` says, at most size() at once, and answers
    // their lines in the images' order, each in its image's pixels. Blocks until all are done: call
    // it on a worker. An image whose turn comes once `cancelled` answers true is not recognised,
    // and then neither is the answer: none, as when any recognition failed or threw.
    std::optional<std::vector<platform::InkLines>>
    recognizeAll(const std::vector<QImage>& images, platform::TextLayout layout,
                 const std::function<bool()>& cancelled);

private:
    class Slot;

    std::optional<platform::InkLines> recognizeOne(const QImage& image, platform::TextLayout layout,
                                                   const std::function<bool()>& cancelled);

    std::vector<std::shared_ptr<platform::TextRecognizer>> _recognizers;
    // Those of _recognizers that tesseract() made, whose models it warms.
    std::vector<std::shared_ptr<platform::TesseractTextRecognizer>> _warmed;
    std::mutex _mutex;
    std::condition_variable _freed;
    std::vector<bool> _busy;
    QThreadPool _threads;
};

} // namespace tarvelo::host
