#include "capture_native/host/capture/capture_engine/recognizer_pool.h"

#include "platform/text_recognition/tesseract_text_recognizer.h"

#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace tarvelo::host {

RecognizerPool::RecognizerPool(std::vector<std::shared_ptr<platform::TextRecognizer>> recognizers)
    : _recognizers(std::move(recognizers))
    , _busy(_recognizers.size(), false) {
    _threads.setMaxThreadCount(std::max(1, size()));
}

RecognizerPool::~RecognizerPool() {
    _threads.waitForDone();
}

std::shared_ptr<RecognizerPool> RecognizerPool::tesseract(int size) {
    std::vector<std::shared_ptr<platform::TextRecognizer>> recognizers;
    for (int i = 0; i < std::max(1, size); ++i) {
        auto recognizer = std::make_shared<platform::TesseractTextRecognizer>();
        (void)QtConcurrent::run([recognizer] { recognizer->warmUp(); });
        recognizers.push_back(std::move(recognizer));
    }
    return std::make_shared<RecognizerPool>(std::move(recognizers));
}

int RecognizerPool::defaultSize() {
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

QStringList RecognizerPool::recognitionLanguages() const {
    return _recognizers.front()->recognitionLanguages();
}

std::optional<platform::InkLines>
RecognizerPool::recognizeOne(const QImage& image, const std::function<bool()>& cancelled) {
    if (cancelled && cancelled())
        return std::nullopt;
    size_t slot = 0;
    {
        std::unique_lock lock(_mutex);
        _freed.wait(lock,
                    [this] { return std::find(_busy.begin(), _busy.end(), false) != _busy.end(); });
        slot = size_t(std::find(_busy.begin(), _busy.end(), false) - _busy.begin());
        _busy[slot] = true;
    }
    std::optional<platform::InkLines> lines;
    if (!cancelled || !cancelled())
        lines = _recognizers[slot]->recognizeInk(image);
    {
        std::lock_guard lock(_mutex);
        _busy[slot] = false;
    }
    _freed.notify_one();
    return lines;
}

std::optional<std::vector<platform::InkLines>>
RecognizerPool::recognizeAll(const std::vector<QImage>& images,
                             const std::function<bool()>& cancelled) {
    std::vector<std::optional<platform::InkLines>> results(images.size());
    std::vector<QFuture<void>> running;
    for (size_t i = 1; i < images.size(); ++i) {
        running.push_back(QtConcurrent::run(&_threads, [this, &images, &results, &cancelled, i] {
            results[i] = recognizeOne(images[i], cancelled);
        }));
    }
    // The first image on the calling thread, which would only wait otherwise.
    if (!images.empty())
        results.front() = recognizeOne(images.front(), cancelled);
    for (QFuture<void>& future : running)
        future.waitForFinished();
    std::vector<platform::InkLines> all;
    for (auto& lines : results) {
        if (!lines)
            return std::nullopt;
        all.push_back(std::move(*lines));
    }
    return all;
}

} // namespace tarvelo::host
