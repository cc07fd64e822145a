#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <functional>

namespace tarvelo::settings {

// A compact button in one colour: an outline with text in that colour, or filled with white
// text. Drawn at 45 % opacity while disabled. Main thread.
class OutlinedButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { Outlined, Solid };

    OutlinedButton(const QString& label, QColor color, Look look, std::function<void()> onPressed,
                   QWidget* parent = nullptr);

    void setColor(QColor color);
    void setLabelFont(const QFont& font);
    // Fill the available width with a fixed height.
    void setFullWidth(int height);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    Look _look;
    int _fullHeight = 0;
};

} // namespace tarvelo::settings
