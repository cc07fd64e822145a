#pragma once

#include "tarvelo/src/word_book/meter.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QColor>
#include <QTextLayout>
#include <QWidget>
#include <optional>

class QLabel;
class QPainter;

namespace tarvelo::app_core::design {
class ObVeskMark;
}

namespace tarvelo::word_book {

// The three-ring mark that draws a meter level (none: the muted, faint mark).
app_core::design::ObVeskMark* meterVesk(const app_core::design::OnboardingPalette& palette,
                                        std::optional<MeterLevel> level, qreal size,
                                        QWidget* parent = nullptr);
void restyleMeterVesk(app_core::design::ObVeskMark* mark,
                      const app_core::design::OnboardingPalette& palette,
                      std::optional<MeterLevel> level);

// A saved sentence in the serif italic body style with the captured word set upright on
// the highlight tint. A span outside the text, empty or reversed shows no highlight. With
// a line clamp the text ends in an ellipsis on its last allowed line. The text is never
// read as markup.
class HighlightedSentence : public QWidget {
    Q_OBJECT
public:
    struct Look {
        qreal fontSize = 14;
        qreal lineHeight = 1.45;
        // The palette's primary ink when none.
        std::optional<QColor> baseColor = std::nullopt;
        // No limit when none.
        std::optional<int> lineClamp = std::nullopt;
    };

    HighlightedSentence(const app_core::design::LivePalette& palette, Look look,
                        QWidget* parent = nullptr);

    void setSentence(const QString& text, std::optional<qint64> start, std::optional<qint64> end);

    const QString& text() const { return _text; }
    // The highlighted range, none when the span does not fit the text.
    std::optional<std::pair<int, int>> highlight() const { return _highlight; }
    // The text as drawn in the current width, with the ellipsis when it was cut.
    QString shownText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    struct Layout {
        QString text;
        int lines = 0;
    };
    // The text that fits the clamp at `width`, and how many lines it takes.
    Layout fit(qreal width) const;
    int lineCount(const QString& text, qreal width) const;
    QList<QTextLayout::FormatRange> formats(int length) const;
    QFont baseFont() const;
    qreal lineStep() const { return _look.fontSize * _look.lineHeight; }

    app_core::design::OnboardingPalette _palette;
    Look _look;
    QString _text;
    std::optional<std::pair<int, int>> _highlight;
};

// The part-of-speech chip and the "phrase" tag, as plain-text labels.
QLabel* chip(const app_core::design::OnboardingPalette& palette, const QString& text,
             QWidget* parent = nullptr);
QLabel* phraseTag(const app_core::design::OnboardingPalette& palette, QWidget* parent = nullptr);
void restyleChip(QLabel* label, const app_core::design::OnboardingPalette& palette);
void restylePhraseTag(QLabel* label, const app_core::design::OnboardingPalette& palette);

// The outline of a row kept only on this computer: `area` with `radius` corners, inset by
// half a pixel, stroked 1 px wide in dashes of 5 px and gaps of 4 px.
void paintDashedOutline(QPainter& painter, const QRectF& area, const QColor& color, qreal radius);

} // namespace tarvelo::word_book
