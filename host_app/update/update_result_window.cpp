/*
 * Lays out one wrapped label above a row of buttons, which present() refills each time it is
 * called. The label lives as long as the window, while the buttons are deleted and made anew.
 * buttons() looks them up among the window's children, so no separate list has to be kept in step.
 */
#include "host_app/update/update_result_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvelo::host_app {
namespace {

constexpr int kMinimumTextWidth = 312;

} // namespace

UpdateResultWindow::UpdateResultWindow()
    : QWidget(nullptr, Qt::Dialog) {
    // Closing frees the window, so whoever keeps it needs a QPointer rather than a plain pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // It must not block the tray panel or the main window.
    setWindowModality(Qt::NonModal);
    setWindowTitle(QStringLiteral("Tarvelo Updates"));
    auto* column = new QVBoxLayout(this);
    // The window takes the size its message needs: a window does not take its height from
    // its width, and sized otherwise it cut the wrapped message.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(18);
    _text = new QLabel(this);
    // Markup in a message is shown as written, not rendered.
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _text->setMinimumWidth(kMinimumTextWidth);
    QFont font = _text->font();
    font.setPixelSize(14);
    _text->setFont(font);
    column->addWidget(_text);
    _buttonRow = new QHBoxLayout;
    _buttonRow->setSpacing(8);
    // The stretch stays first and takes the spare width, which pushes the buttons added after it
    // to the right.
    _buttonRow->addStretch(1);
    column->addLayout(_buttonRow);
}

void UpdateResultWindow::present(const QString& text, const QList<Button>& buttons) {
    _text->setText(text);
    setAccessibleDescription(text);
    // Deleted at once, not later, so that buttons() and the row hold only the new set afterwards.
    for (QAbstractButton* old : this->buttons())
        delete old;
    QPushButton* last = nullptr;
    for (const Button& button : buttons) {
        auto* shown = new QPushButton(button.label, this);
        // The action runs before close(), while the window still exists. A button without one,
        // such as "Close", just closes it.
        connect(shown, &QPushButton::clicked, this, [this, onClick = button.onClick] {
            if (onClick)
                onClick();
            close();
        });
        _buttonRow->addWidget(shown);
        last = shown;
    }
    // An empty list leaves `last` null, and the window then has no default button.
    if (last) {
        last->setDefault(true);
        last->setFocus(Qt::OtherFocusReason);
    }
    show();
    raise();
    activateWindow();
}

QString UpdateResultWindow::text() const {
    return _text->text();
}

Qt::TextFormat UpdateResultWindow::textFormat() const {
    return _text->textFormat();
}

QList<QAbstractButton*> UpdateResultWindow::buttons() const {
    return findChildren<QAbstractButton*>();
}

} // namespace tarvelo::host_app
