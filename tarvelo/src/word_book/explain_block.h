#pragma once

#include "tarvelo_api/src/context.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace tarvelo::app_core::design {
class ObPrimaryButton;
class ObVeskMark;
} // namespace tarvelo::app_core::design

namespace tarvelo::word_book {

class BarPanel;

// Where the explanation of one saved sentence stands on the word's page.
enum class ExplainPhase { generating, offline, failed };

// What a saved sentence shows of its in-sentence explanation: both meanings in a tinted
// panel when it has them; else the work under way, the missing connection, or the failure
// with "Retry"; else nothing (the block hides). Shows what it is given; main thread.
class ExplainBlock : public QWidget {
    Q_OBJECT
public:
    ExplainBlock(const app_core::design::LivePalette& palette, std::function<void()> onRetry,
                 QWidget* parent = nullptr);

    // `unit` is the word as saved, named while the explanation is worked out.
    void setExplanation(const api::ContextView& context, std::optional<ExplainPhase> phase,
                        const QString& unit);

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void applyPalette();

    app_core::design::OnboardingPalette _palette;
    BarPanel* _gloss;
    QLabel* _dot;
    QLabel* _sentenceHead;
    QLabel* _sentenceMeaning;
    QLabel* _wordHead;
    QLabel* _wordMeaning;
    QWidget* _generating;
    app_core::design::ObVeskMark* _ring;
    QLabel* _generatingText;
    BarPanel* _message;
    QLabel* _messageIcon;
    QLabel* _messageTitle;
    QLabel* _messageText;
    app_core::design::ObPrimaryButton* _retry;
    std::optional<ExplainPhase> _phase;
};

// A panel on the accent tint (or the card colour) with a coloured bar along its left edge.
class BarPanel : public QWidget {
    Q_OBJECT
public:
    explicit BarPanel(QWidget* parent = nullptr);
    void setColors(const QColor& fill, const QColor& bar);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _fill;
    QColor _bar;
};

} // namespace tarvelo::word_book
