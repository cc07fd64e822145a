#include "platform/reply_limits/reply_limits.h"

#include <QNetworkReply>
#include <QTimer>

namespace tarvelo::platform {

ReplyLimits::ReplyLimits(QNetworkReply* reply, std::chrono::milliseconds time, qint64 bytes)
    : _overrun(std::make_shared<std::optional<std::string>>()) {
    const auto overrun = _overrun;
    const auto stop = [reply, overrun](std::string why) {
        if (*overrun)
            return;
        *overrun = std::move(why);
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
    // A declared length says it before the first byte; the count catches the rest, also in
    // the last progress, which Qt gives once the reply has finished: a body that came in one
    // piece is still refused.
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
