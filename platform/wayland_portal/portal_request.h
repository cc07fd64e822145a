#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <variant>

namespace tarvelo::platform {

inline constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

// Why a portal request gave no results.
struct PortalFailure {
    enum class Kind {
        refused,    // the user cancelled the dialog, or the desktop denied it (response 1)
        failed,     // response 2, or the call itself failed (no portal, no such method)
        unanswered, // no response before the time limit
    };
    Kind kind = Kind::failed;
    QString message;
};

// The results of a request, or why there are none.
using PortalResponse = std::variant<QVariantMap, PortalFailure>;

// Calls `method` of the portal interface `interface` with `arguments` followed by an options
// map (`options` with a fresh "handle_token" added) and waits for the Response signal of the
// request object the call makes. The signal is subscribed to before the call, on the path the
// token makes, so a fast answer is not missed. Blocks the calling thread, running a local
// event loop for the signal: call it on a worker thread with a QThread (not the main thread,
// whose events it would otherwise run).
PortalResponse callPortalRequest(const QDBusConnection& bus, const QString& interface,
                                 const QString& method, const QVariantList& arguments,
                                 QVariantMap options, std::chrono::milliseconds timeout);

// A token a portal accepts as "handle_token" or "session_handle_token": letters, digits
// and underscores, unique for this process.
QString portalToken(const QString& prefix);

} // namespace tarvelo::platform
