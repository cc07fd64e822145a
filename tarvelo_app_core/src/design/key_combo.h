#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QStringList>
#include <QWidget>

namespace tarvelo::app_core::design {

// A shortcut as a row of key caps ("Alt", "+", "E"). The joining words "+", "then" and "·"
// are drawn as text, every other part as a cap. Given less width than it needs, the row
// scales down to fit; given more, it keeps its natural size.
class ObKeyCombo : public QWidget {
    Q_OBJECT
public:
    ObKeyCombo(const LivePalette& palette, const QStringList& parts, QWidget* parent = nullptr);

    void setParts(const QStringList& parts);
    QStringList parts() const { return _parts; }

    static bool isJoiner(const QString& part);
    // The row's natural size.
    QSizeF naturalSize() const;
    // The factor the row is drawn at in the current width (1 when it fits).
    qreal scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const OnboardingPalette& palette);
    qreal partWidth(const QString& part) const;

    OnboardingPalette _palette;
    QStringList _parts;
};

} // namespace tarvelo::app_core::design
