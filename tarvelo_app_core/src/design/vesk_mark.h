#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <array>
#include <memory>

class QPainter;
class QSvgRenderer;

namespace tarvelo::app_core::design {

// Draws the three-ring mark: three nested arcs in one colour, each at its own opacity.
// Keeps the rendered drawing until the colour or an opacity changes.
class VeskPainter {
public:
    VeskPainter();
    ~VeskPainter();

    // Each ring's opacity replaces the colour's own alpha; opacities are clamped to 0..1 and
    // a ring without an entry is drawn at full opacity.
    void setLook(const QColor& color, const QList<qreal>& opacities);
    // The mark scaled into `square`.
    void paint(QPainter& painter, const QRectF& square) const;

    // The stroke opacity each of the three rings gets from `opacities`.
    static std::array<qreal, 3> ringOpacities(const QList<qreal>& opacities);

private:
    QColor _color;
    std::array<qreal, 3> _opacities{-1, -1, -1};
    std::unique_ptr<QSvgRenderer> _renderer;
};

// The three-ring mark as a square widget of the given size.
class ObVeskMark : public QWidget {
    Q_OBJECT
public:
    explicit ObVeskMark(const QColor& color, qreal size, const QList<qreal>& opacities = {1, 1, 1},
                        QWidget* parent = nullptr);

    // Repaints only when the look actually changed.
    void setLook(const QColor& color, const QList<qreal>& opacities);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal _size;
    QColor _color;
    QList<qreal> _opacities;
    VeskPainter _painter;
};

} // namespace tarvelo::app_core::design
