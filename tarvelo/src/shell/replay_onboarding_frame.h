#pragma once

#include <QWidget>
#include <functional>

namespace tarvelo {

// Holds a replayed onboarding flow: takes the focus when shown, and Escape or Ctrl+W
// anywhere inside it runs `close` instead of reaching the flow or a window shortcut.
class ReplayOnboardingFrame : public QWidget {
    Q_OBJECT
public:
    ReplayOnboardingFrame(QWidget* flow, std::function<void()> close, QWidget* parent = nullptr);
    ~ReplayOnboardingFrame() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> _close;
};

} // namespace tarvelo
