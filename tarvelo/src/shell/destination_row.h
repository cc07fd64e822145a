#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QAbstractButton>
#include <QStringList>
#include <QVariantAnimation>

namespace tarvelo::app_core::design {
class ObKeyCombo;
}

namespace tarvelo {

// One of the home's destinations: its title, and its shortcut's key caps at the right.
// The pointer over it turns the title and a faint wash to the accent (90 ms); a click
// anywhere in the row runs it. Exposed to accessibility as a button named by its title.
class DestinationRow : public QAbstractButton {
    Q_OBJECT
public:
    DestinationRow(const app_core::design::LivePalette& palette, const QString& title,
                   QWidget* parent = nullptr);

    void setCaps(const QStringList& caps);
    QStringList caps() const;
    bool hovered() const { return _hovered; }

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void setHovered(bool hovered);

    app_core::design::OnboardingPalette _palette;
    app_core::design::ObKeyCombo* _combo;
    QVariantAnimation _hover;
    bool _hovered = false;
};

} // namespace tarvelo
