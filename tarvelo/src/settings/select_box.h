#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QList>
#include <QPair>
#include <QToolButton>
#include <functional>

namespace tarvelo::settings {

// A 184-wide select box: its label cut with an ellipsis and a "▾" mark; a click opens the
// menu of choices, and picking one reports its value. Main thread.
class SelectBox : public QToolButton {
    Q_OBJECT
public:
    struct Choice {
        QString label;
        QString value;
    };

    SelectBox(const app_core::design::OnboardingPalette& palette, const QString& label,
              const QString& toolTip, const QList<Choice>& choices,
              std::function<void(const QString& value)> onPick, QWidget* parent = nullptr);

    const QString& label() const { return _label; }
    // Picks a value as the menu would; for keyboard use and tests.
    void pick(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    QString _label;
    std::function<void(const QString&)> _onPick;
};

} // namespace tarvelo::settings
