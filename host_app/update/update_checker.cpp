/*
 * Fetches a small JSON feed, compares its version with the running one and publishes a single
 * outcome. Both kinds of check go through start(), which takes a new generation number, clears the
 * old outcome and launches the run() coroutine. That vets the address, awaits fetch() and stores
 * the result only if its number is still the newest. Listeners hear changed() at the start and at
 * the end, and read the state from the object.
 */
#include "host_app/update/update_checker.h"

#include "platform/reply_limits/reply_limits.h"
#include "platform/secure_web/secure_network.h"
#include "platform/secure_web/secure_url.h"
#include "platform/user_defaults/user_defaults.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

namespace tarvelo::host_app {
namespace {

constexpr qint64 kAutomaticInterval = 24LL * 60 * 60 * 1000;

// The reason is set in mid-sentence and followed by a full stop, so callers pass it without a
// capital or closing punctuation.
UpdateCheckOutcome failure(const QString& reason) {
    return {UpdateCheckOutcome::Kind::Failed,
            QStringLiteral("Couldn’t check for updates: %1.").arg(reason),
            {}};
}

// Called when no HTTP status arrived or a redirect was refused; other HTTP failures are reported
// by their status code in fetch().
QString networkFailureReason(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("the update server sent the check to another address");
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the update server did not answer in time");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the update server’s identity could not be confirmed");
    default:
        // The system's own wording ("Connection refused") goes to the log, not to the person.
        qWarning().noquote() << "Tarvelo: the update check failed:" << reply.errorString();
        return QStringLiteral(
            "the update server can’t be reached — check your connection and try again");
    }
}

} // namespace

UpdateChecker::UpdateChecker(Options options, QObject* parent)
    : QObject(parent)
    , _options(std::move(options)) {
    // Set before any request can go out. A redirect to another origin then ends as
    // InsecureRedirectError, which networkFailureReason() puts into words.
    platform::restrictRedirectsToSameOrigin(_network);
}

void UpdateChecker::checkNow() {
    start(true);
}

void UpdateChecker::checkAutomaticallyIfDue() {
    const qint64 now = _options.nowMs();
    const QVariant last = _options.defaults->value(kLastAutomaticCheckKey);
    bool known = false;
    const qint64 lastMs = last.toLongLong(&known);
    // A time in the future (a clock set back) does not hold checks off for ever.
    if (known && lastMs <= now && now - lastMs < kAutomaticInterval)
        return;
    // Tested before the time is stored, so giving way to a running check does not use up the day's
    // automatic one.
    if (_checking)
        return;
    // Stored at the start, not at the end, so a check that fails also counts and is not repeated
    // until the interval has passed.
    _options.defaults->setValue(kLastAutomaticCheckKey, now);
    start(false);
}

bool UpdateChecker::shouldAnnounce() const {
    return _outcome && (_userInitiated || _outcome->kind == UpdateCheckOutcome::Kind::Available);
}

void UpdateChecker::start(bool userInitiated) {
    // Marks earlier runs as outdated. After two quick calls the numbers might be 1 and 2; when run
    // 1 resumes it finds 2 and leaves without touching the state. Its request is not aborted here.
    const quint64 generation = ++_generation;
    _checking = true;
    _userInitiated = userInitiated;
    _outcome.reset();
    // The state is fully set before this, so listeners see a running check with no outcome.
    Q_EMIT changed();
    run(generation);
}

QCoro::Task<> UpdateChecker::run(quint64 generation) {
    // The object can be destroyed while the coroutine is suspended, so its survival has to be
    // tracked from outside it.
    const QPointer<UpdateChecker> self(this);
    UpdateCheckOutcome outcome;
    // An exception becomes a failure outcome. If it escaped, the lines that clear _checking would
    // be skipped and automatic checks would stay blocked.
    try {
        const QString setting = _options.feedUrl().trimmed();
        const QUrl url(setting, QUrl::StrictMode);
        if (setting.isEmpty())
            outcome = failure(QStringLiteral("no update feed is set"));
        else if (!platform::isSecureOrLoopbackUrl(url))
            outcome = failure(QStringLiteral("the update feed must be an https address"));
        else
            outcome = co_await fetch(url);
    } catch (const std::exception& error) {
        outcome = failure(QString::fromUtf8(error.what()));
    }
    // The pointer is tested first because reading _generation needs a living object. An outdated
    // run ends silently, as the newer one owns the state and the signal.
    if (!self || generation != _generation)
        co_return;
    _checking = false;
    _outcome = outcome;
    qInfo().noquote() << "Tarvelo: update check:" << outcome.text;
    Q_EMIT changed();
}

QCoro::Task<UpdateCheckOutcome> UpdateChecker::fetch(QUrl url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Tarvelo/%1").arg(_options.currentVersion.toString()));
    QNetworkReply* reply = _network.get(request);
    // The reply belongs to _network and is destroyed along with the checker, so it may be gone
    // after the wait.
    const QPointer<QNetworkReply> guard(reply);
    // Schedules the reply's deletion on whichever return is taken. The guard is declared before
    // the limits, which are therefore destroyed first, while the reply still exists.
    const auto release = qScopeGuard([guard] {
        if (guard)
            guard->deleteLater();
    });
    const platform::ReplyLimits limits(reply, _options.timeLimit, _options.sizeLimit);
    co_await reply;
    // Has to come before any use of the reply or of the checker's members, since both may have
    // been destroyed during the wait.
    if (!guard)
        co_return failure(QStringLiteral("the check was abandoned"));
    // Looked at before the reply's own error, so exceeding a limit is reported in its own words
    // and not as a network failure.
    if (const std::optional<std::string> overrun = limits.overrun())
        co_return failure(QStringLiteral("the update server ") + QString::fromStdString(*overrun));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also sets an error for statuses such as 500. Requiring that no status arrived leaves
    // those to the code check below, which can name the number.
    if (reply->error() != QNetworkReply::NoError && !status.isValid())
        co_return failure(networkFailureReason(*reply));
    // A refused redirect can carry a status such as 302, so it slips past the test above and would
    // otherwise be reported as a bare number.
    if (reply->error() == QNetworkReply::InsecureRedirectError)
        co_return failure(networkFailureReason(*reply));
    const int code = status.toInt();
    if (code < 200 || code > 299)
        co_return failure(QStringLiteral("the update server answered %1").arg(code));
    const std::optional<UpdateFeed> feed = UpdateFeed::fromJson(limits.body());
    if (!feed)
        co_return failure(QStringLiteral("the update server’s answer could not be read"));
    co_return outcomeFor(*feed);
}

// Compares part by part as numbers: 1.10.0 becomes 1.10 and beats 1.4 because 10 is more than 4.
// The text shown keeps the feed's own spelling of the version.
UpdateCheckOutcome UpdateChecker::outcomeFor(const UpdateFeed& feed) const {
    // 1.4.0 is 1.4: trailing zeros do not make a version newer.
    if (QVersionNumber::compare(feed.version.normalized(), _options.currentVersion.normalized()) <=
        0)
        return {UpdateCheckOutcome::Kind::UpToDate, QStringLiteral("Tarvelo is up to date."), {}};
    return {UpdateCheckOutcome::Kind::Available,
            QStringLiteral("Tarvelo %1 is available.").arg(feed.versionText), feed.releasePage};
}

} // namespace tarvelo::host_app
