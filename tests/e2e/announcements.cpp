/*
 * Registers one AT-SPI callback for the events in kEvents and turns those of a single process into
 * "role: text" lines. The callback and the public methods share the Listener, whose address AT-SPI
 * holds as callback data. Lines are added only while events are dispatched, so waitFor() drains
 * the loop between looks at the list.
 */
#include "tests/e2e/announcements.h"

#include "tests/e2e/accessibility_bus.h"
#include "tests/e2e/accessibility_tree.h"
#include "tests/support/async_wait.h"

#include <QDeadlineTimer>
#include <QThread>
#include <array>

namespace tarvelo::e2e {

struct Announcements::Listener {
    qint64 processId = 0;
    AtspiEventListener* listener = nullptr;
    QStringList heard;
};

namespace {

// What a screen reader speaks of: objects that show (alerts, dialogs), new names, new text.
constexpr std::array kEvents{"object:state-changed:showing",
                             "object:property-change:accessible-name", "object:text-changed:insert",
                             "window:create"};

QString stringOf(const GValue& value) {
    // A value of another type gives an empty string, which onEvent() then leaves out.
    return G_VALUE_HOLDS_STRING(&value) ? QString::fromUtf8(g_value_get_string(&value)) : QString();
}

void onEvent(AtspiEvent* event, void* data) {
    auto* listener = static_cast<Announcements::Listener*>(data);
    // The source is the listener's to read now: it may be gone a moment later.
    g_object_ref(event->source);
    const AccessibleObject source(event->source);
    const QString type = QString::fromUtf8(event->type);
    // The registration is not limited to one application, so events of other processes are dropped
    // here.
    if (source.processId() == listener->processId) {
        QString said;
        // detail1 is 1 when the object starts to show and 0 when it stops, so an alert that
        // disappears adds no line.
        if (type.startsWith(QLatin1String("object:state-changed")))
            said = event->detail1 ? source.name() : QString();
        else if (type.startsWith(QLatin1String("window:")))
            said = source.name();
        else
            said = stringOf(event->any_data);
        // What is typed into a field is heard key by key: the field's name says enough.
        const QString role = source.role();
        const bool typed =
            type.startsWith(QLatin1String("object:text-changed")) && role == QLatin1String("text");
        if (!said.isEmpty() && !typed)
            listener->heard << role + QStringLiteral(": ") + said;
    }
    // The callback owns the event it is handed, so it is freed here whether or not a line was
    // added.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace

Announcements::Announcements(qint64 processId)
    : _listener(std::make_unique<Listener>()) {
    ensureAccessibilityBus();
    _listener->processId = processId;
    _listener->listener = atspi_event_listener_new(onEvent, _listener.get(), nullptr);
    for (const char* event : kEvents)
        atspi_event_listener_register(_listener->listener, event, nullptr);
}

Announcements::~Announcements() {
    // Deregistering comes first, while the Listener behind the callback's data pointer still
    // exists.
    for (const char* event : kEvents)
        atspi_event_listener_deregister(_listener->listener, event, nullptr);
    g_object_unref(_listener->listener);
}

QStringList Announcements::heard() const {
    return _listener->heard;
}

bool Announcements::waitFor(const QString& text, std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (true) {
        testing::drainEvents();
        // Starts from the first line each time, so an announcement heard before this call counts
        // too.
        for (const QString& line : _listener->heard) {
            if (readsAs(line, text, true))
                return true;
        }
        if (timer.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

} // namespace tarvelo::e2e
