#pragma once

#include "capture_native/host/capture/loading_indicator/capture_loading_mark.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace tarvelo::host {

// The loading indicator's mark, its three arcs pulsing one after another while animating
// and resting at a faint opacity otherwise. Main thread.
class VeskPulseView : public QWidget {
    Q_OBJECT
public:
    explicit VeskPulseView(QWidget* parent = nullptr);

    // The stroke colour; none strokes in the palette's placeholder colour. Recolours at once.
    void setAccent(std::optional<QColor> accent);
    QColor strokeColor() const;

    // Refits the arcs and starts the pulse from its beginning.
    void startAnimating();
    // Stops the pulse; every arc rests at the faint opacity.
    void stopAnimating();
    bool isAnimating() const { return _pulse.isActive(); }
    double arcOpacity(int arc) const;
    // The arcs as drawn now, in the view's coordinates.
    const FittedMark& mark() const { return _mark; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildArcs();

    std::optional<QColor> _accent;
    FittedMark _mark;
    QTimer _pulse;
    QElapsedTimer _clock;
};

} // namespace tarvelo::host
