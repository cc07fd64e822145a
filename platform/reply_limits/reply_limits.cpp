#include "platform/reply_limits/reply_limits.h"

#include <QNetworkReply>
#include <QTimer>
#include <algorithm>

namespace tarvelo::platform {

namespace {

// What Qt may hold of a body beyond what was read: enough for a fast transfer, small
// against any limit.
constexpr qint64 kReadBuffer = 256 * 1024;

} // namespace

ReplyLimits::ReplyLimits(QNetworkReply* reply, std::chrono::milliseconds time, qint64 bytes)
    : _state(std::make_shared<State>()) {
    const auto state = _state;
    const auto stop = [reply, state](std::string why) {
        if (state->overrun)
            return;
        state->overrun = std::move(why);
        reply->abort();
    };
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // A reply that finished in time kept it, however late its owner looks.
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, stop, time] {
        if (reply->isFinished())
            return;
        const auto seconds = std::chrono::duration<double>(time).count();
        stop("took longer than " + QString::number(seconds).toStdString() + " s");
    });
    deadline->start(time);
    const std::string tooLarge = "answered more than " + std::to_string(bytes) + " bytes";
    // A declared length says it before the first byte.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, bytes, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > bytes)
            stop(tooLarge);
    });
    // Counted as it is read: an abort from a progress report comes after Qt's network
    // thread has taken tens of megabytes more.
    reply->setReadBufferSize(std::min(kReadBuffer, bytes + 1));
    const auto read = [reply, state, stop, bytes, tooLarge] {
        if (state->overrun)
            return;
        state->body += reply->read(bytes + 1 - state->body.size());
        if (state->body.size() > bytes)
            stop(tooLarge);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, read);
    // Connected before the owner's wait: what came with the end is read first.
    QObject::connect(reply, &QNetworkReply::finished, reply, read);
}

} // namespace tarvelo::platform
