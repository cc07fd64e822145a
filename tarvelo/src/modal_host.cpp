/*
 * Shows dialogs as layers inside one root widget and lets a coroutine wait for the outcome.
 * present() puts the dialog in a dimming Barrier, records both on the _open stack and awaits the
 * closed signal. Presses outside the dialog, close keys and explicit calls lead to finish(), which
 * takes the entry off the stack, puts focus back and emits closed. An event filter on the root
 * keeps the barriers at its size, and one on the application, in place while a dialog is open,
 * keeps keys from the widgets below the top barrier.
 */
#include "tarvelo/src/modal_host.h"

#include "tarvelo/src/close_keys.h"

#include <QApplication>
#include <QCoroSignal>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tarvelo {

// The dimmed layer under one dialog; a press on it outside the dialog cancels.
class ModalHost::Barrier : public QWidget {
public:
    Barrier(ModalHost& host, QWidget* root)
        : QWidget(root)
        , _host(host) {
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setDialog(QWidget* dialog) {
        _dialog = dialog;
        // The barrier becomes the dialog's parent, so deleting the barrier deletes the dialog too.
        // Reparenting also hides a widget, which is why present() shows the dialog afterwards.
        dialog->setParent(this);
        layOut();
    }

    void layOut() {
        setGeometry(parentWidget()->rect());
        if (!_dialog)
            return;
        // The larger of the two hints is taken, then capped by the dialog's maximum and the
        // barrier. Hints of 400 x 300 and 420 x 200 give 420 x 300. The barrier's cap comes last,
        // so a small window can push the dialog below its minimum hint.
        QSize size = _dialog->sizeHint().expandedTo(_dialog->minimumSizeHint());
        size = size.boundedTo(_dialog->maximumSize()).boundedTo(this->size());
        if (_dialog->hasHeightForWidth())
            size.setHeight(qMin(height(), _dialog->heightForWidth(size.width())));
        _dialog->setGeometry(
            QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.34 * 255)));
    }

    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        // A press the dialog ignored propagates here as well, with its position in barrier
        // coordinates, so the geometry test keeps it from closing anything.
        if (_dialog && !_dialog->geometry().contains(event->position().toPoint()))
            _host.close(_dialog, QVariant());
    }

    bool event(QEvent* event) override {
        // A dialog that grows or shrinks stays centred.
        if (event->type() == QEvent::LayoutRequest)
            layOut();
        return QWidget::event(event);
    }

private:
    ModalHost& _host;
    QPointer<QWidget> _dialog;
};

ModalHost::ModalHost(QWidget* root)
    : QObject(root)
    , _root(root) {
    root->installEventFilter(this);
}

ModalHost::~ModalHost() {
    while (!_open.empty())
        finish(_open.back().dialog, std::nullopt);
}

QWidget* ModalHost::topDialog() const {
    return _open.empty() ? nullptr : _open.back().dialog.data();
}

QCoro::Task<std::optional<QVariant>> ModalHost::present(QWidget* dialog) {
    if (!_root) {
        dialog->deleteLater();
        co_return std::nullopt;
    }
    if (_open.empty())
        qApp->installEventFilter(this);
    auto* barrier = new Barrier(*this, _root);
    // The focus widget must be read before the barrier and dialog take focus, since finish() gives
    // focus back to it.
    _open.push_back({barrier, dialog, QApplication::focusWidget()});
    barrier->setDialog(dialog);
    barrier->show();
    barrier->raise();
    dialog->show();
    dialog->installEventFilter(this);
    // The focus chain can lead out of the dialog. The barrier then takes the focus, so keys do not
    // stay with a widget underneath.
    QWidget* first = dialog->focusPolicy() != Qt::NoFocus ? dialog : dialog->nextInFocusChain();
    if (first && dialog->isAncestorOf(first))
        first->setFocus(Qt::PopupFocusReason);
    else
        barrier->setFocus(Qt::PopupFocusReason);

    // Used for comparison and not dereferenced, because the dialog may be gone when closed
    // arrives. With B open over A, closing B also wakes A's wait, which sees the other pointer and
    // waits again.
    const QWidget* const awaited = dialog;
    while (true) {
        const auto [closedDialog, result] = co_await qCoro(this, &ModalHost::closed);
        if (closedDialog == awaited)
            co_return result;
    }
}

// The awaiting caller gets an engaged optional, even around an invalid QVariant; cancel() gives it
// nullopt.
void ModalHost::close(QWidget* dialog, QVariant result) {
    finish(dialog, std::move(result));
}

void ModalHost::cancel() {
    if (!_open.empty())
        finish(_open.back().dialog, std::nullopt);
}

void ModalHost::finish(QWidget* dialog, std::optional<QVariant> result) {
    const auto it = std::find_if(_open.begin(), _open.end(),
                                 [dialog](const Open& open) { return open.dialog == dialog; });
    if (it == _open.end())
        return;
    // Copied because erase() destroys the entry, and wasTop is likewise worked out while the
    // iterator is still valid.
    const Open closing = *it;
    const bool wasTop = it + 1 == _open.end();
    _open.erase(it);
    if (closing.dialog)
        closing.dialog->removeEventFilter(this);
    if (closing.barrier) {
        closing.barrier->hide();
        // Deletion is deferred because this can run inside the barrier's own mouse handler.
        closing.barrier->deleteLater();
    }
    if (_open.empty())
        qApp->removeEventFilter(this);
    // Closing a lower dialog must not pull the focus out of the one on top.
    if (wasTop && closing.focusBefore)
        closing.focusBefore->setFocus(Qt::PopupFocusReason);
    Q_EMIT closed(dialog, std::move(result));
}

bool ModalHost::inRootWindow(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    // Key events reach a QWindow before its widgets. It fails the cast, so the filter lets it pass
    // and judges the widget that gets the event next.
    return widget && _root && widget->window() == _root->window();
}

bool ModalHost::insideTop(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    const QWidget* barrier = _open.empty() ? nullptr : _open.back().barrier.data();
    return widget && barrier && (widget == barrier || barrier->isAncestorOf(widget));
}

bool ModalHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _root && event->type() == QEvent::Resize) {
        for (const Open& open : _open) {
            if (open.barrier)
                open.barrier->layOut();
        }
        return false;
    }
    if (!_open.empty() && watched == _open.back().dialog &&
        event->type() == QEvent::LayoutRequest) {
        if (_open.back().barrier)
            _open.back().barrier->layOut();
        return false;
    }
    const QEvent::Type type = event->type();
    if (_open.empty() ||
        (type != QEvent::ShortcutOverride && type != QEvent::KeyPress &&
         type != QEvent::KeyRelease) ||
        !inRootWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool topTakesAllKeys =
        _open.back().dialog && _open.back().dialog->property(kTakesAllKeys).toBool();
    // Accepting ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, and that second
    // event does the cancelling. A dialog with kTakesAllKeys set gets these keys itself.
    if (isCloseKey(*key) && !topTakesAllKeys) {
        // Taken here so the window's own Ctrl+W action does not fire first.
        if (type == QEvent::ShortcutOverride)
            key->accept();
        else if (type == QEvent::KeyPress)
            cancel();
        return true;
    }
    // Keys meant for the widgets under the barrier go nowhere while a dialog shows.
    return !insideTop(watched);
}

} // namespace tarvelo
