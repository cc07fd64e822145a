#pragma once

#include <QObject>

namespace tarvelo {

// Tells when the application palette changed. Qt sends QEvent::ApplicationPaletteChange to
// the application object, but not to every widget inside a window, so screens listen here
// to re-colour. One per process, created on first use; main thread only.
class PaletteWatch : public QObject {
    Q_OBJECT
public:
    static PaletteWatch& instance();

Q_SIGNALS:
    // After the new application palette is in effect.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaletteWatch();
};

} // namespace tarvelo
