#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QAbstractButton>
#include <QList>
#include <functional>

class QMenu;

namespace tarvelo::onboarding {

// A one-line field framed in its colour that opens a menu of choices under itself. Each
// choice is a value and its label; the checked one carries a check mark.
class LanguageField : public QAbstractButton {
    Q_OBJECT
public:
    struct Choice {
        QString value;
        QString label;
        bool checked = false;
    };

    LanguageField(const app_core::design::OnboardingPalette& palette, QColor frame,
                  const QString& toolTip, std::function<void(const QString&)> onChosen,
                  QWidget* parent);

    void setChoices(const QString& shown, QList<Choice> choices);
    const QList<Choice>& choices() const { return _choices; }
    // Opens the menu; answers it so tests can pick from it.
    QMenu* openMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    QColor _frame;
    std::function<void(const QString&)> _onChosen;
    QList<Choice> _choices;
    QMenu* _menu = nullptr;
};

} // namespace tarvelo::onboarding
