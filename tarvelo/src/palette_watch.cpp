/*
 * Turns the application object's palette event into the changed() signal, through an event filter
 * installed when the single watcher is created.
 */
#include "tarvelo/src/palette_watch.h"

#include <QCoreApplication>
#include <QEvent>

namespace tarvelo {

PaletteWatch::PaletteWatch()
    : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
}

PaletteWatch& PaletteWatch::instance() {
    // The application object must exist before the first call.
    static PaletteWatch* const watch = new PaletteWatch;
    return *watch;
}

bool PaletteWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() &&
        event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    // Lets the event carry on to its usual handling.
    return false;
}

} // namespace tarvelo
