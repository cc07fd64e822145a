#pragma once

#include "tarvelo/src/word_book/page_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

namespace tarvelo::word_book {

// A compact button in one colour with an optional line icon before its label: outlined
// ("Explain in this sentence", "Delete word") or bare text ("Edit", "Remove"). Main thread.
class PageButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { outlined, text };

    PageButton(const QString& label, std::optional<PageIcon> icon, Look look,
               std::function<void()> onPressed, QWidget* parent = nullptr);

    // The colour of the outline, the icon and the label, and the label's font.
    void setLook(const QColor& color, const QFont& font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int iconSize() const;
    int padding() const { return _look == Look::outlined ? 14 : 6; }

    std::optional<PageIcon> _icon;
    Look _look;
    QColor _color;
};

} // namespace tarvelo::word_book
