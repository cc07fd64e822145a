/*
 * Turns a card by swapping its two live child widgets for still pictures while it moves. setState
 * decides between a jump and a turn; each animation tick goes through setValue, which schedules a
 * repaint, and paintEvent draws the snapshot the angle calls for. When a turn runs to its end,
 * showRestingFace drops the snapshots and shows one child again, so null snapshots mean the next
 * turn has to take new ones.
 */
#include "tarvelo_app_core/src/design/flip_card.h"

#include "tarvelo_app_core/src/design/flip_geometry.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

constexpr int kTurnMs = 360;

} // namespace

FlipCard::FlipCard(bool flipped, qint64 cardKey, QWidget* front, QWidget* back, QWidget* parent)
    : QWidget(parent)
    , _flipped(flipped)
    , _cardKey(cardKey)
    , _front(front)
    , _back(back)
    , _value(flipped ? 1.0 : 0.0)
    , _animation(new QVariantAnimation(this)) {
    _front->setParent(this);
    _back->setParent(this);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setValue(value.toReal()); });
    connect(_animation, &QVariantAnimation::finished, this, [this] { showRestingFace(); });
    showRestingFace();
}

bool FlipCard::isTurning() const {
    return _animation->state() == QAbstractAnimation::Running;
}

void FlipCard::setState(bool flipped, qint64 cardKey) {
    if (cardKey != _cardKey) {
        _cardKey = cardKey;
        _flipped = flipped;
        _animation->stop();
        setValue(flipped ? 1.0 : 0.0);
        showRestingFace();
        return;
    }
    if (flipped == _flipped)
        return;
    _flipped = flipped;
    const qreal target = flipped ? 1.0 : 0.0;
    _animation->stop();
    // When a turn is reversed before its value has moved, nothing is left to animate, but the
    // faces were hidden at its start and have to come back.
    if (_value == target) {
        showRestingFace();
        return;
    }
    // Stopping a turn midway does not emit finished, so its snapshots are still held and a
    // reversal reuses them.
    if (_frontSnapshot.isNull() || _backSnapshot.isNull())
        takeSnapshots();
    _front->hide();
    _back->hide();
    // Like a controller running forward or back: the rest of the way takes its share of
    // the whole turn's time.
    _animation->setStartValue(_value);
    _animation->setEndValue(target);
    _animation->setDuration(qMax(1, qRound(kTurnMs * qAbs(target - _value))));
    _animation->start();
}

void FlipCard::setValue(qreal value) {
    _value = value;
    update();
}

void FlipCard::showRestingFace() {
    _frontSnapshot = QPixmap();
    _backSnapshot = QPixmap();
    const bool back = flipShowsBack(flipAngle(_value));
    _front->setGeometry(rect());
    _back->setGeometry(rect());
    _front->setVisible(!back);
    _back->setVisible(back);
    update();
}

void FlipCard::takeSnapshots() {
    _front->setGeometry(rect());
    _back->setGeometry(rect());
    _frontSnapshot = _front->grab();
    _backSnapshot = _back->grab();
}

QSize FlipCard::sizeHint() const {
    // The larger extent in each direction: faces of 300 × 200 and 280 × 240 give 300 × 240,
    // whichever side is in view.
    return _front->sizeHint().expandedTo(_back->sizeHint());
}

QSize FlipCard::minimumSizeHint() const {
    return _front->minimumSizeHint().expandedTo(_back->minimumSizeHint());
}

void FlipCard::resizeEvent(QResizeEvent*) {
    _front->setGeometry(rect());
    _back->setGeometry(rect());
    if (isTurning())
        takeSnapshots();
}

void FlipCard::paintEvent(QPaintEvent*) {
    // At rest the visible child paints itself, and the snapshots are null.
    if (!isTurning())
        return;
    const qreal angle = flipAngle(_value);
    const QPixmap& face = flipShowsBack(angle) ? _backSnapshot : _frontSnapshot;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(flipFaceTransform(angle, size()));
    // The source rectangle is in the pixmap's own pixels, which outnumber the card's units on a
    // high-density screen.
    painter.drawPixmap(QRectF(rect()), face, QRectF(face.rect()));
}

} // namespace tarvelo::app_core::design
