#include "capture_native/host/capture/capture_engine/recognizer_pool.h"

#include <QFuture>
#include <QScopeGuard>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>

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
    auto first = std::make_shared<platform::TesseractTextRecognizer>();
    recognizers.push_back(first);
    for (int i = 1; i < size; ++i)
        recognizers.push_back(std::make_shared<platform::TesseractTextRecognizer>());
    auto pool = std::make_shared<RecognizerPool>(std::move(recognizers));
    pool->_first = std::move(first);
    return pool;
}

void RecognizerPool::warmUp() {
    if (!_first)
        return;
    _warm = true;
    (void)QtConcurrent::run([recognizer = _first] {
        // Behind whatever else the machine does, such as painting the first window.
        QThread* worker = QThread::currentThread();
        worker->setPriority(QThread::LowestPriority);
        recognizer->warmUp();
        // The pool's workers run at the normal priority.
        worker->setPriority(QThread::NormalPriority);
    });
}

void RecognizerPool::setLearningLanguage(const QString& learningLanguage) {
    for (const auto& recognizer : _recognizers)
        recognizer->setLearningLanguage(learningLanguage);
    // Waits for the recogniser's running recognition, never the caller.
    if (_first && _warm)
        (void)QtConcurrent::run([recognizer = _first] { recognizer->warmUp(); });
}

int RecognizerPool::defaultSize() {
    return std::clamp(QThread::idealThreadCount(), 1, 2);
}

QStringList RecognizerPool::recognitionLanguages() const {
    return _recognizers.front()->recognitionLanguages();
}

bool RecognizerPool::isWord(const QString& word) const {
    return _recognizers.front()->isWord(word);
}

// Holds one free recogniser of the pool and gives it back however the recognition ends.
class RecognizerPool::Slot {
public:
    explicit Slot(RecognizerPool& pool)
        : _pool(pool) {
        std::unique_lock lock(_pool._mutex);
        _pool._freed.wait(lock, [this] {
            return std::find(_pool._busy.begin(), _pool._busy.end(), false) != _pool._busy.end();
        });
        _index =
            size_t(std::find(_pool._busy.begin(), _pool._busy.end(), false) - _pool._busy.begin());
        _pool._busy[_index] = true;
    }
    ~Slot() {
        {
            std::lock_guard lock(_pool._mutex);
            _pool._busy[_index] = false;
        }
        _pool._freed.notify_one();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    platform::TextRecognizer& recognizer() const { return *_pool._recognizers[_index]; }

private:
    RecognizerPool& _pool;
    size_t _index = 0;
};

std::optional<platform::InkLines>
RecognizerPool::recognizeOne(const QImage& image, platform::TextLayout layout,
                             const std::function<bool()>& cancelled) {
    if (cancelled && cancelled())
        return std::nullopt;
    const Slot slot(*this);
    if (cancelled && cancelled())
        return std::nullopt;
    // A recogniser that throws (out of memory in Tesseract) fails this image like any other
    // failed recognition; nothing escapes into the pool's workers.
    try {
        return slot.recognizer().recognizeInk(image, layout);
    } catch (const std::exception& error) {
        qWarning("Tarvelo: text recognition failed (%s)", error.what());
    } catch (...) {
        qWarning("Tarvelo: text recognition failed");
    }
    return std::nullopt;
}

std::optional<std::vector<platform::InkLines>>
RecognizerPool::recognizeAll(const std::vector<QImage>& images, platform::TextLayout layout,
                             const std::function<bool()>& cancelled) {
    std::vector<std::optional<platform::InkLines>> results(images.size());
    {
        // The jobs write into `results`: every started one has finished when this block ends,
        // also when starting the next one threw.
        std::vector<QFuture<void>> running;
        const auto waitForJobs = qScopeGuard([&running] {
            for (QFuture<void>& future : running)
                future.waitForFinished();
        });
        for (size_t i = 1; i < images.size(); ++i) {
            running.push_back(
                QtConcurrent::run(&_threads, [this, &images, layout, &results, &cancelled, i] {
                    results[i] = recognizeOne(images[i], layout, cancelled);
                }));
        }
        // The first image on the calling thread, which would only wait otherwise.
        if (!images.empty())
            results.front() = recognizeOne(images.front(), layout, cancelled);
    }
    std::vector<platform::InkLines> all;
    for (auto& lines : results) {
        if (!lines)
            return std::nullopt;
        all.push_back(std::move(*lines));
    }
    return all;
}

} // namespace tarvelo::host
