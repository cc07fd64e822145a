#pragma once

#include "tarvelo/src/export/export_flow.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QVariantAnimation;

namespace tarvelo::exporting {

// The two-part format choice "Anki deck" | "CSV". The selected part sits on the surface
// colour with a small shadow in the primary text colour, and slides over in 120 ms when the
// other part is tapped; the other part is transparent in the secondary colour.
class FormatSegments : public QWidget {
    Q_OBJECT
public:
    FormatSegments(const app_core::design::LivePalette& palette, ExportFormat selected,
                   std::function<void(ExportFormat)> onSelect, QWidget* parent = nullptr);

    void setSelected(ExportFormat format);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    class Segment;
    QRectF partRect(qreal position) const;

    app_core::design::OnboardingPalette _palette;
    ExportFormat _selected;
    // 0 on the first part, 1 on the second.
    qreal _position;
    Segment* _anki;
    Segment* _csv;
    QVariantAnimation* _slide;
};

} // namespace tarvelo::exporting
