#include "platform/reply_limits/reply_limits.h"

#include <QNetworkReply>
#include <QTimer>

namespace tarvelo::platform {

ReplyLimits::ReplyLimits(QNetworkReply* reply, std::chrono::milliseconds time, qint64 bytes)
    : _overrun(std::make_shared<std::optional<std::string>>()) {
    const auto overrun = _overrun;
    const auto stop = [reply, overrun](std::string why) {
        if (*overrun || reply->isFinished())
            return;
        *overrun = std::move(why);
        reply->abort();
    };
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [stop, time] {
        const auto seconds = std::chrono::duration<double>(time).count();
        stop("took longer than " + QString::number(seconds).toStdString() + " s");
    });
    deadline->start(time);
    const std::string tooLarge = "answered more than " + std::to_string(bytes) + " bytes";
    // A declared length says it before the first byte; the count catches the rest.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop, bytes, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > bytes)
            stop(tooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [stop, bytes, tooLarge](qint64 received, qint64) {
                         if (received > bytes)
                             stop(tooLarge);
                     });
}

} // namespace tarvelo::platform
