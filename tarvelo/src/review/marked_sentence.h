#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QTextDocument>
#include <QWidget>
#include <optional>
#include <utility>

namespace tarvelo::review {

// The part of `text` to mark: [start, end) when both ends are given and
// 0 <= start < end <= the text's length in UTF-16 units; none otherwise.
std::optional<std::pair<int, int>> markedSpan(const QString& text, std::optional<qint64> start,
                                              std::optional<qint64> end);

// A saved sentence with the word marked semi-bold, underlined, on the highlight colour.
// Laid out as plain text with formats, so nothing in the sentence is read as markup.
class MarkedSentence : public QWidget {
    Q_OBJECT
public:
    struct Look {
        qreal size = 21;
        qreal lineHeight = 1.6;
        bool italic = false;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    MarkedSentence(const app_core::design::OnboardingPalette& palette, const QString& text,
                   std::optional<std::pair<int, int>> span, Look look, QWidget* parent = nullptr);

    QString text() const { return _document.toPlainText(); }
    // The marked text, empty when nothing is marked.
    QString markedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextDocument _document;
    std::optional<std::pair<int, int>> _span;
};

} // namespace tarvelo::review
