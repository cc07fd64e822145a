#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QAbstractButton>
#include <functional>

class QVariantAnimation;

namespace tarvelo::app_core::design {

// The main call to action: accent fill with a hard shadow that the button sinks into while
// pressed, or, with `primary` off, a card-coloured secondary button. It reacts only when it
// has an action and is not busy; busy shows a spinner in place of the label. Main thread.
class ObPrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void()>;

    ObPrimaryButton(const LivePalette& palette, const QString& label, Action onPressed = {},
                    QWidget* parent = nullptr);

    // An empty action leaves the button inert.
    void setAction(Action onPressed);
    void setBusy(bool busy);
    // Fill the available width, content centred.
    void setExpand(bool expand);
    void setPrimary(bool primary);

    bool isBusy() const { return _busy; }
    // 0 at rest, 1 fully pressed; animates between the two.
    qreal pressProgress() const { return _press; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshEnabled();
    void animatePress(bool down);
    QSize contentSize() const;

    OnboardingPalette _palette;
    Action _action;
    bool _busy = false;
    bool _expand = false;
    bool _primary = true;
    qreal _press = 0;
    qreal _spin = 0;
    QVariantAnimation* _pressAnimation;
    QVariantAnimation* _spinner;
};

} // namespace tarvelo::app_core::design
