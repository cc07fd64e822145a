#pragma once

#include "tarvelo_api/src/explanation.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QTextDocument>
#include <QWidget>
#include <optional>

namespace tarvelo::app_core::design {

// A word's origin: its core text and the numbered steps of how it evolved. With a section
// label it is a titled section under a hairline (the back of a review card); without one,
// the lines carry their own "Core" and "Evolution" prefixes (the word detail page). All
// text is laid out as plain text, whatever the backend sent.
class OriginBlock : public QWidget {
    Q_OBJECT
public:
    OriginBlock(const LivePalette& palette, const api::WordOrigin& origin, qreal fontSize = 16,
                qreal lineHeight = 1.55, std::optional<QString> sectionLabel = std::nullopt,
                QWidget* parent = nullptr);

    // The laid-out text, one block per line.
    const QTextDocument& document() const { return _document; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void recolour(const OnboardingPalette& palette);
    void rebuild();
    qreal documentTop() const;

    OnboardingPalette _palette;
    api::WordOrigin _origin;
    qreal _fontSize;
    qreal _lineHeight;
    std::optional<QString> _sectionLabel;
    QTextDocument _document;
};

} // namespace tarvelo::app_core::design
