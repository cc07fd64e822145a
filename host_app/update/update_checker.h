#pragma once

#include "host_app/update/update_feed.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVersionNumber>
#include <chrono>
#include <functional>
#include <optional>

namespace tarvelo::platform {
class UserDefaults;
}

namespace tarvelo::host_app {

// What a finished check tells the user.
struct UpdateCheckOutcome {
    enum class Kind { UpToDate, Available, Failed };
    Kind kind = Kind::Failed;
    // "Tarvelo is up to date.", "Tarvelo 1.4.0 is available." or the failure in words.
    QString text;
    // Available only, and only when the feed named an https page.
    QUrl releasePage;
};

// Checks the update feed (the update_feed_url setting) for a newer Tarvelo. It reads the
// feed's {"version", "page"} and compares the version with the running one; nothing is
// downloaded or run. The feed must be https (plain http only to this computer) and
// redirects stay on its origin. Main thread only; it may be destroyed while a check runs.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::function<QString()> feedUrl;
        QVersionNumber currentVersion;
        // Keeps the time of the last automatic check; must outlive the checker.
        platform::UserDefaults* defaults = nullptr;
        std::function<qint64()> nowMs;
        // A feed is small: one that takes longer or answers more is refused, so a slow or
        // endless answer neither keeps the check running nor fills the memory.
        std::chrono::milliseconds timeLimit = std::chrono::seconds(30);
        qint64 sizeLimit = 64 * 1024;
    };

    explicit UpdateChecker(Options options, QObject* parent = nullptr);

    // Starts a check the user asked for; a check already running is superseded. Emits
    // changed() at once (checking) and again when it ends, before returning when the feed
    // address is refused.
    void checkNow();
    // Starts an automatic check unless one started less than a day ago. Its end is
    // announced only when a newer version exists.
    void checkAutomaticallyIfDue();

    bool isChecking() const { return _checking; }
    // Whether the running or last check was asked for by the user.
    bool isUserInitiated() const { return _userInitiated; }
    // The last check's outcome; none before the first one ends.
    const std::optional<UpdateCheckOutcome>& outcome() const { return _outcome; }
    // Whether the last outcome is for the user: every outcome of a check they asked for,
    // and of an automatic one only a newer version.
    bool shouldAnnounce() const;

    static inline const QString kLastAutomaticCheckKey =
        QStringLiteral("tarvelo.lastAutomaticUpdateCheck");

Q_SIGNALS:
    void changed();

private:
    void start(bool userInitiated);
    QCoro::Task<> run(quint64 generation);
    QCoro::Task<UpdateCheckOutcome> fetch(QUrl url);
    UpdateCheckOutcome outcomeFor(const UpdateFeed& feed) const;

    Options _options;
    QNetworkAccessManager _network;
    quint64 _generation = 0;
    bool _checking = false;
    bool _userInitiated = false;
    std::optional<UpdateCheckOutcome> _outcome;
};

} // namespace tarvelo::host_app
