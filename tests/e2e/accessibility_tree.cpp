/*
 * Reads the host's windows through AT-SPI and wraps each object it gets in a shared reference.
 * AccessibleApp finds the node of its process under the desktop, then joins that node's children
 * with the top-level objects a process-wide listener collected. The search and text functions walk
 * down from a given object and enter showing objects only. The wait functions repeat these reads
 * until they succeed or the deadline passes, draining events between turns so that the listener
 * can run.
 */
#include "tests/e2e/accessibility_tree.h"

#include "tests/e2e/accessibility_bus.h"
#include "tests/e2e/plain_quotes.h"
#include "tests/support/async_wait.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

namespace tarvelo::e2e {
namespace {

using namespace std::chrono_literals;

// A string the library hands over, freed here.
QString taken(gchar* said) {
    // A failed read gives a null pointer, which becomes an empty string; g_free() accepts null.
    const QString text = QString::fromUtf8(said ? said : "");
    g_free(said);
    return text;
}

// A state set that cannot be read counts as the state being off.
bool hasState(AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (!states)
        return false;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

// The form both sides of a comparison are brought to: "  Save\n As " becomes "save as".
QString comparable(const QString& text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return plainQuotes(text).replace(spaces, QStringLiteral(" ")).trimmed().toCaseFolded();
}

// The role must match exactly, while the name is compared loosely.
bool matches(const AccessibleObject& object, const ControlQuery& query) {
    return (query.role.isEmpty() || object.role() == query.role) &&
           readsAs(object.name(), query.name);
}

} // namespace

// Copies of the wrapper share the one reference taken over here, and the last of them releases it.
// A null `object` leaves the wrapper null.
AccessibleObject::AccessibleObject(_AtspiAccessible* object) {
    ensureAccessibilityBus();
    if (object)
        _object.reset(object, [](AtspiAccessible* held) { g_object_unref(held); });
}

QString AccessibleObject::role() const {
    return isNull() ? QString() : taken(atspi_accessible_get_role_name(raw(), nullptr));
}

QString AccessibleObject::name() const {
    return isNull() ? QString() : taken(atspi_accessible_get_name(raw(), nullptr));
}

QString AccessibleObject::description() const {
    return isNull() ? QString() : taken(atspi_accessible_get_description(raw(), nullptr));
}

QString AccessibleObject::text() const {
    if (isNull())
        return {};
    // Labels can offer the text interface too, so the editable one is asked for first, merely to
    // tell whether this is a field.
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(raw());
    if (!editable)
        return {};
    g_object_unref(editable);
    AtspiText* text = atspi_accessible_get_text_iface(raw());
    if (!text)
        return {};
    // The end offset -1 means up to the end of the text.
    const QString contents = taken(atspi_text_get_text(text, 0, -1, nullptr));
    g_object_unref(text);
    return contents;
}

QRect AccessibleObject::extents() const {
    if (isNull())
        return {};
    AtspiComponent* component = atspi_accessible_get_component_iface(raw());
    if (!component)
        return {};
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (!rect)
        return {};
    const QRect extents(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return extents;
}

bool AccessibleObject::isShowing() const {
    return !isNull() && hasState(raw(), ATSPI_STATE_SHOWING) &&
           hasState(raw(), ATSPI_STATE_VISIBLE);
}

bool AccessibleObject::isEnabled() const {
    return !isNull() && hasState(raw(), ATSPI_STATE_ENABLED);
}

bool AccessibleObject::isChecked() const {
    return !isNull() && hasState(raw(), ATSPI_STATE_CHECKED);
}

bool AccessibleObject::isFocused() const {
    return !isNull() && hasState(raw(), ATSPI_STATE_FOCUSED);
}

// A name's position is the action's index, which doAction() relies on, so an action without a name
// keeps its place as an empty string.
QStringList AccessibleObject::actions() const {
    QStringList names;
    if (isNull())
        return names;
    AtspiAction* action = atspi_accessible_get_action_iface(raw());
    if (!action)
        return names;
    const gint count = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < count; ++i)
        names << taken(atspi_action_get_action_name(action, i, nullptr));
    g_object_unref(action);
    return names;
}

bool AccessibleObject::doAction(const QString& name) const {
    // The names are read anew and compared exactly, case included; of two equal names the first is
    // run.
    const qsizetype index = actions().indexOf(name);
    if (index < 0)
        return false;
    AtspiAction* action = atspi_accessible_get_action_iface(raw());
    const bool done = action && atspi_action_do_action(action, gint(index), nullptr);
    if (action)
        g_object_unref(action);
    return done;
}

QList<AccessibleObject> AccessibleObject::children() const {
    QList<AccessibleObject> found;
    if (isNull())
        return found;
    const gint count = atspi_accessible_get_child_count(raw(), nullptr);
    for (gint i = 0; i < count; ++i) {
        // An object can go away between the count and this read, so null children are left out and
        // list positions need not equal child indices.
        AccessibleObject child(atspi_accessible_get_child_at_index(raw(), i, nullptr));
        if (!child.isNull())
            found << child;
    }
    return found;
}

AccessibleObject AccessibleObject::parent() const {
    return isNull() ? AccessibleObject()
                    : AccessibleObject(atspi_accessible_get_parent(raw(), nullptr));
}

qint64 AccessibleObject::processId() const {
    return isNull() ? -1 : qint64(atspi_accessible_get_process_id(raw(), nullptr));
}

// With `partly`, an empty `wanted` is contained in everything and gives true.
bool readsAs(const QString& said, const QString& wanted, bool partly) {
    const QString heard = comparable(said);
    const QString meant = comparable(wanted);
    return partly ? heard.contains(meant) : heard == meant;
}

namespace {

// The top-level objects that showed, of every process: popups among them.
QList<AccessibleObject>& shownTopLevels() {
    static QList<AccessibleObject> shown;
    return shown;
}

void onShowing(AtspiEvent* event, void*) {
    // The wrapper releases one reference when it goes, and the event releases its own when freed
    // below, so the wrapper needs one of its own.
    g_object_ref(event->source);
    const AccessibleObject source(event->source);
    // A non-zero detail1 means the state was switched on. A parent with the role "application"
    // marks a top-level object, and one that shows again is not added twice.
    if (event->detail1 && source.parent().role() == QLatin1String("application") &&
        !shownTopLevels().contains(source))
        shownTopLevels() << source;
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace

// The bus has to be joined before the listener is registered; the static keeps later calls from
// registering a second one.
void watchShownWindows() {
    static AtspiEventListener* const listener = [] {
        ensureAccessibilityBus();
        AtspiEventListener* made = atspi_event_listener_new(onShowing, nullptr, nullptr);
        atspi_event_listener_register(made, "object:state-changed:showing", nullptr);
        return made;
    }();
    (void)listener;
}

AccessibleApp::AccessibleApp(qint64 processId)
    : _processId(processId) {
    watchShownWindows();
}

// Once found, the node is kept and later calls return it without searching. The desktop is read
// before the timer is checked, so a deadline of 0 ms still gets one look.
AccessibleObject AccessibleApp::application(std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (_application.isNull()) {
        AccessibleObject desktop(atspi_get_desktop(0));
        for (const AccessibleObject& application : desktop.children()) {
            if (application.processId() == _processId) {
                _application = application;
                // Every read asks the host: the tree changes under the test.
                atspi_accessible_set_cache_mask(_application.raw(), ATSPI_CACHE_NONE);
                return _application;
            }
        }
        if (timer.hasExpired())
            break;
        QThread::msleep(100);
        testing::drainEvents();
    }
    return _application;
}

QList<AccessibleObject> AccessibleApp::windows(const QString& title) {
    // Delivers waiting showing events first, so that popups already announced are in the list read
    // below.
    testing::drainEvents();
    QList<AccessibleObject> candidates = application(0ms).children();
    for (const AccessibleObject& shown : shownTopLevels()) {
        // The listener hears every process, so objects of other hosts are sorted out here, as are
        // windows already found as children.
        if (!candidates.contains(shown) && shown.processId() == _processId)
            candidates << shown;
    }
    QList<AccessibleObject> found;
    for (const AccessibleObject& window : candidates) {
        // The title is compared exactly, unlike the names in a ControlQuery.
        if (window.isShowing() && window.name() == title)
            found << window;
    }
    return found;
}

AccessibleObject AccessibleApp::waitForWindow(const QString& title,
                                              std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (true) {
        // Joining the bus and showing the window share one deadline: if the host joins after 30 s
        // of 40 s, 10 s remain for the window.
        application(std::chrono::milliseconds(timer.remainingTime()));
        const QList<AccessibleObject> found = windows(title);
        if (!found.isEmpty())
            return found.first();
        if (timer.hasExpired())
            return {};
        QThread::msleep(100);
        testing::drainEvents();
    }
}

// An object that is not showing ends its branch: whatever lies under it is not read, even if it
// claims to show.
QList<AccessibleObject> showingDescendants(const AccessibleObject& root) {
    QList<AccessibleObject> found;
    if (!root.isShowing())
        return found;
    found << root;
    for (const AccessibleObject& child : root.children())
        found << showingDescendants(child);
    return found;
}

// Goes depth first like showingDescendants(), but stops at the first match and so spares the bus
// calls for the rest of the tree.
AccessibleObject findControl(const AccessibleObject& root, const ControlQuery& query) {
    if (!root.isShowing())
        return {};
    if (matches(root, query))
        return root;
    for (const AccessibleObject& child : root.children()) {
        if (AccessibleObject found = findControl(child, query); !found.isNull())
            return found;
    }
    return {};
}

AccessibleObject waitForControl(const AccessibleObject& root, const ControlQuery& query,
                                std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (true) {
        // Looking before the timer check means that a control which appears during the last sleep
        // is still found.
        if (AccessibleObject found = findControl(root, query); !found.isNull())
            return found;
        if (timer.hasExpired())
            return {};
        QThread::msleep(100);
        testing::drainEvents();
    }
}

QStringList unnamedControls(const AccessibleObject& root) {
    static const QStringList usable{QStringLiteral("push button"), QStringLiteral("toggle button"),
                                    QStringLiteral("check box"),   QStringLiteral("radio button"),
                                    QStringLiteral("text"),        QStringLiteral("password text"),
                                    QStringLiteral("list item"),   QStringLiteral("menu item"),
                                    QStringLiteral("combo box"),   QStringLiteral("spin button"),
                                    QStringLiteral("slider"),      QStringLiteral("page tab"),
                                    QStringLiteral("link")};
    QStringList unnamed;
    // A null rectangle intersects nothing, so objects that report no extents are left out.
    const QRect window = root.extents();
    for (const AccessibleObject& object : showingDescendants(root)) {
        const QString role = object.role();
        // One not laid out yet, outside its window, is no control a person meets.
        if (usable.contains(role) && object.name().trimmed().isEmpty() &&
            window.intersects(object.extents())) {
            const QRect at = object.extents();
            unnamed << QStringLiteral("%1 at %2,%3").arg(role).arg(at.x()).arg(at.y());
        }
    }
    return unnamed;
}

QString spokenText(const AccessibleObject& root) {
    QStringList lines;
    for (const AccessibleObject& object : showingDescendants(root)) {
        QStringList said{object.name()};
        said << object.text() << object.description();
        // Qt treats null and empty strings as equal, so this drops both. A field named "Word"
        // holding "apple" with no description gives "Word apple".
        said.removeAll(QString());
        // A description that merely repeats the name is said once.
        said.removeDuplicates();
        if (!said.isEmpty())
            lines << plainQuotes(said.join(u' '));
    }
    return lines.join(u'\n');
}

bool waitForSpokenText(const AccessibleObject& root, const QString& text, QString* seen,
                       std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (true) {
        testing::drainEvents();
        const QString said = spokenText(root);
        if (seen)
            *seen = said;
        // Lines are compared one by one so that a phrase cannot match across two objects. A line
        // break within a field's contents splits it as well, so `text` has to lie within one line.
        for (const QString& line : said.split(u'\n')) {
            if (readsAs(line, text, true))
                return true;
        }
        if (timer.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

// Here the whole text is compared at once, with line breaks read as spaces: "Saving" and "file" on
// neighbouring lines still count as "saving file". A root that no longer shows says nothing, so
// any non-empty `text` is then gone.
bool waitForSpokenTextGone(const AccessibleObject& root, const QString& text,
                           std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (true) {
        testing::drainEvents();
        if (!readsAs(spokenText(root), text, true))
            return true;
        if (timer.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

} // namespace tarvelo::e2e
