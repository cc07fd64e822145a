#include "capture_native/host/capture/capture_engine/recognizer_pool.h"
#include "platform/text_recognition/fake_text_recognizer.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <gtest/gtest.h>
#include <new>

using namespace tarvelo::host;
using namespace tarvelo::platform;

namespace {

// Runs out of memory on red images; takes a while over any other and counts those it finished.
class ThrowingRecognizer : public FakeTextRecognizer {
public:
    std::optional<InkLines> recognizeInk(const QImage& image, TextLayout layout) override {
        if (image.pixelColor(0, 0) == Qt::red)
            throw std::bad_alloc();
        QThread::msleep(200);
        auto lines = FakeTextRecognizer::recognizeInk(image, layout);
        ++finished;
        return lines;
    }

    std::atomic<int> finished{0};
};

QImage filled(Qt::GlobalColor color) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

struct Pool {
    Pool() {
        for (int i = 0; i < 2; ++i)
            recognizers.push_back(std::make_shared<ThrowingRecognizer>());
        pool = std::make_shared<RecognizerPool>(
            std::vector<std::shared_ptr<TextRecognizer>>(recognizers.begin(), recognizers.end()));
    }

    int finished() const {
        int sum = 0;
        for (const auto& recognizer : recognizers)
            sum += recognizer->finished;
        return sum;
    }

    std::vector<std::shared_ptr<ThrowingRecognizer>> recognizers;
    std::shared_ptr<RecognizerPool> pool;
};

} // namespace

TEST(RecognizerPool, ARecognitionThatThrowsGivesItsRecognizerBack) {
    Pool rig;
    // More failures than the pool has recognisers.
    for (int i = 0; i < 4; ++i) {
        std::optional<std::vector<InkLines>> answer;
        ASSERT_NO_THROW(answer = rig.pool->recognizeAll({filled(Qt::red)}, TextLayout::page, {}));
        EXPECT_FALSE(answer);
    }
    // Every recogniser is free again: the next capture does not wait for ever.
    auto later = QtConcurrent::run([pool = rig.pool] {
        return pool->recognizeAll({filled(Qt::white), filled(Qt::white)}, TextLayout::page, {});
    });
    QDeadlineTimer deadline(std::chrono::seconds(5));
    while (!later.isFinished() && !deadline.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(later.isFinished());
    const auto answer = later.result();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 2u);
}

TEST(RecognizerPool, AThrowingStripFailsTheWholeAnswerOnceEveryStripIsDone) {
    Pool rig;
    std::optional<std::vector<InkLines>> answer;
    // The first strip throws on the calling thread while the second still runs on a worker.
    ASSERT_NO_THROW(answer = rig.pool->recognizeAll({filled(Qt::red), filled(Qt::white)},
                                                    TextLayout::page, {}));
    EXPECT_FALSE(answer);
    EXPECT_EQ(rig.finished(), 1);
}
