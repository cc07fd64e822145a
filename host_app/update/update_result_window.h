#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace tarvelo::host_app {

// Tarvelo's own small window for what an update check has to say: the sentence, and its
// buttons in a row at the bottom right, the last one the default. It takes the application
// palette, so it follows the theme. It never blocks other windows and deletes itself when
// closed. Main thread.
class UpdateResultWindow : public QWidget {
public:
    struct Button {
        QString label;
        // Runs on a click; the window closes after every button.
        std::function<void()> onClick = {};
    };

    UpdateResultWindow();

    // Replaces what the window shows and brings it to the front.
    void present(const QString& text, const QList<Button>& buttons);

    QString text() const;
    Qt::TextFormat textFormat() const;
    QList<QAbstractButton*> buttons() const;

private:
    QLabel* _text;
    QHBoxLayout* _buttonRow;
};

} // namespace tarvelo::host_app
