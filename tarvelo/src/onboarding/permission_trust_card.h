#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>

namespace tarvelo::onboarding {

// The permission step's picture of what capture reads: a captured word with a shield tick
// beside a masked private word, and the overlay's actions. Takes no input. 256 wide.
class PermissionTrustCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 256;

    PermissionTrustCard(const app_core::design::LivePalette& palette, bool showEdit,
                        QWidget* parent = nullptr);

    void setShowEdit(bool showEdit);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    app_core::design::OnboardingPalette _palette;
    bool _showEdit;
};

} // namespace tarvelo::onboarding
