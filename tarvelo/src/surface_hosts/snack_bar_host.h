#pragma once

#include "tarvelo/src/surface_hosts/hide_timer.h"
#include "tarvelo_app_core/src/design/palette.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace tarvelo {

namespace app_core::design {
class ObQuietButton;
}

// Short messages at the bottom of a root widget, one at a time: a new one replaces the one
// on screen. A message with an action shows it as a button; pressing it runs the action and
// takes the message away. Every message goes away by itself and has a close button.
// Main thread only.
class SnackBarHost : public QObject {
    Q_OBJECT
public:
    // How long a message stays when nothing replaces it; one that offers to undo lingers.
    static constexpr std::chrono::milliseconds kAutoHide{4000};
    static constexpr std::chrono::milliseconds kLinger{10000};
    enum class Lifetime { hidesItself, lingers };

    // `keys`, when set, run the action too while the message shows (Ctrl+Z for an undo).
    struct Action {
        QString label;
        std::function<void()> run;
        QKeySequence keys = {};
    };

    // The root outlives the host or takes it with it. Messages go by `hideTimer`, by
    // default a QtHideTimer.
    explicit SnackBarHost(QWidget* root, std::unique_ptr<HideTimer> hideTimer = nullptr);

    // The message's buttons come next in the Tab order after the widget that has the focus,
    // so the keyboard reaches them at once.
    void show(const QString& text, std::optional<Action> action = std::nullopt,
              Lifetime lifetime = Lifetime::hidesItself);
    // Takes away the message on screen, if any.
    void clear();

    // The message on screen, none when nothing shows.
    std::optional<QString> shownText() const;
    // The action button of the message on screen.
    QWidget* actionButton() const;
    // The button that takes the message on screen away.
    QWidget* closeButton() const;
    // How long until the message on screen goes by itself; none when nothing shows.
    std::optional<std::chrono::milliseconds> hidesIn() const;

Q_SIGNALS:
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Bar;
    void place();

    QPointer<QWidget> _root;
    QPointer<Bar> _bar;
    std::unique_ptr<HideTimer> _hideTimer;
};

} // namespace tarvelo
