#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QAbstractButton>

namespace tarvelo::exporting {

// The Word Book toolbar's "Export" button: a download arrow and the label on an outlined
// card, muted while disabled.
class ExportButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ExportButton(const app_core::design::LivePalette& palette, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    app_core::design::OnboardingPalette _palette;
};

} // namespace tarvelo::exporting
