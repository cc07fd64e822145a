/*
 * Builds a fresh panel at each opening from the state its sources report at that moment, and tears
 * it down on closing. Row clicks, Esc and the panel hiding itself all lead to close(), which may
 * therefore be entered again while it is at work. _panel marks the one open panel and is cleared
 * first.
 */
#include "host_app/status/status_menu_controller.h"

#include "host_app/status/status_menu_palette.h"
#include "host_app/status/status_menu_panel.h"
#include "host_app/status/status_panel_placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarvelo::host_app {
namespace {

StatusMenuPanel::Header headerFor(bool armed, const QString& shortcut, const QIcon& icon) {
    if (armed) {
        return {QStringLiteral("OCR capture armed"),
                QStringLiteral("Press %1 near a word to capture").arg(shortcut), icon};
    }
    return {QStringLiteral("Clipboard mode"),
            QStringLiteral("Copy text, then %1 · OCR off").arg(shortcut), icon};
}

} // namespace

StatusMenuController::StatusMenuController(Sources sources, QObject* parent)
    : QObject(parent)
    , _sources(std::move(sources)) {}

StatusMenuController::~StatusMenuController() {
    // The panel has no parent widget, so nothing else would delete it. It is deleted directly,
    // since the event loop may no longer run a deferred deletion.
    delete _panel.data();
}

void StatusMenuController::show(std::optional<QRect> iconGeometry, QPoint pointer) {
    close();
    const StatusMenuPalette& palette = StatusMenuPalette::resolve(_sources.darkAppearance());
    QList<StatusMenuRow> rows;
    const QPointer<StatusMenuController> self(this);
    for (const StatusMenuRow& row : _rows) {
        if (row.separator) {
            rows << row;
            continue;
        }
        // Closing first releases the popup's hold on pointer and keyboard before the action runs.
        // The action is copied, so setRows() can replace the rows meanwhile, and the guarded
        // pointer covers a controller that is already gone.
        rows << StatusMenuRow::item(row.title, row.shortcut, [self, action = row.action] {
            if (self)
                self->close();
            if (action)
                action();
        });
    }
    auto* panel = new StatusMenuPanel(
        headerFor(_sources.captureArmed(), _sources.captureShortcut(), _sources.appIcon), rows,
        palette);
    panel->onCancel = [self] {
        if (self)
            self->close();
    };
    connect(panel, &StatusMenuPanel::hidden, this, [this, panel] {
        // Catches a panel that Qt closed itself, such as after a press outside. When close() did
        // the hiding, _panel is already null and this does nothing.
        if (_panel == panel)
            close();
    });
    _panel = panel;
    // The placement below works from the panel's size, so the size must be settled first.
    panel->adjustSize();

    const QPoint reference = iconGeometry ? iconGeometry->center() : pointer;
    const QScreen* screen = QGuiApplication::screenAt(reference);
    // No screen contains the reference point when it lies outside all of them.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        panel->move(
            statusPanelPosition(panel->size(), iconGeometry, screen->availableGeometry(), pointer));
    }
    panel->show();
    panel->activateWindow();
}

void StatusMenuController::close() {
    StatusMenuPanel* panel = _panel;
    if (!panel)
        return;
    // Hiding emits hidden() before it returns, so the pointer must be cleared by then.
    _panel = nullptr;
    panel->hide();
    // It may be closing from inside one of its own rows' event handlers.
    panel->deleteLater();
}

} // namespace tarvelo::host_app
