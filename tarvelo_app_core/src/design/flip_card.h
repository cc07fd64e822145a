#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace tarvelo::app_core::design {

// The review card: a front and a back face that turn about the vertical axis. At rest the
// face in view is the live widget; during the 360 ms turn both are drawn from snapshots
// through a perspective transform. Takes ownership of both faces. Main thread.
class FlipCard : public QWidget {
    Q_OBJECT
public:
    FlipCard(bool flipped, qint64 cardKey, QWidget* front, QWidget* back,
             QWidget* parent = nullptr);

    // The same card turns towards the new side, from wherever a running turn has got to;
    // another card shows its side at once, without a turn.
    void setState(bool flipped, qint64 cardKey);

    bool flipped() const { return _flipped; }
    qint64 cardKey() const { return _cardKey; }
    // 0 shows the front, 1 the back.
    qreal animationValue() const { return _value; }
    bool isTurning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setValue(qreal value);
    void showRestingFace();
    void takeSnapshots();

    bool _flipped;
    qint64 _cardKey;
    QWidget* _front;
    QWidget* _back;
    qreal _value;
    QVariantAnimation* _animation;
    QPixmap _frontSnapshot;
    QPixmap _backSnapshot;
};

} // namespace tarvelo::app_core::design
