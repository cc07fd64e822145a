#pragma once

#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/text_recognition/text_recognizer.h"

#include <QThreadPool>
#include <atomic>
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

    // `size` Tesseract recognisers, none loaded yet: warmUp() loads one, the others load
    // their models when a capture first needs them, so that start-up competes with none.
    static std::shared_ptr<RecognizerPool> tesseract(int size = defaultSize());
    // min(2, cores): the first read around the pointer, then a few rows; a third or more
    // recogniser gained little, and each holds some 12 MiB of models.
    static int defaultSize();

    // Loads the models of the recogniser a capture takes first, on a worker at the lowest
    // priority; returns at once. Any thread.
    void warmUp();

    int size() const { return int(_recognizers.size()); }
    QStringList recognitionLanguages() const;
    // Whether the first recogniser's dictionary holds `word` (see TextRecognizer::isWord).
    bool isWord(const QString& word) const;
    // Every recogniser reads `learningLanguage` from its next image on; a warm one loads its
    // new models on a worker at once. Returns at once; any thread.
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
    // The first of _recognizers when tesseract() made it: the one warmUp() loads.
    std::shared_ptr<platform::TesseractTextRecognizer> _first;
    std::atomic<bool> _warm = false;
    std::mutex _mutex;
    std::condition_variable _freed;
    std::vector<bool> _busy;
    QThreadPool _threads;
};

} // namespace tarvelo::host
