/*
 * Stacks modal dialogs over a root widget and lets the caller co_await each answer. present() puts
 * the dialog in a Barrier, records it in _open and waits on a shared Outcome; close(), cancel(), a
 * press on the barrier and the destructor go through finish(), which removes the entry, gives the
 * focus back and resumes the caller later. The back of _open is the top dialog. While _open is not
 * empty, an application-wide event filter decides which keys get through.
 */
#include "tarvelo/src/surface_hosts/modal_host.h"

#include "tarvelo/src/surface_hosts/close_keys.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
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
        dialog->setParent(this);
        layOut();
    }

    void layOut() {
        setGeometry(parentWidget()->rect());
        if (!_dialog)
            return;
        // An invalid size hint falls back on the current size. The maximum and the barrier's size
        // are applied after the minimums, so they win. With a 1000 x 700 root and a final size of
        // 380 x 240, the dialog lands at (310, 230).
        QSize size = _dialog->sizeHint().isValid() ? _dialog->sizeHint() : _dialog->size();
        size = size.expandedTo(_dialog->minimumSizeHint()).expandedTo(_dialog->minimumSize());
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
        // The dialog is the barrier's child, so its geometry is in the barrier's coordinates. A
        // press that the dialog left unhandled can also arrive here and must not cancel.
        if (_dialog && !_dialog->geometry().contains(event->position().toPoint()))
            _host.finish(_dialog, std::nullopt);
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

struct ModalHost::OutcomeAwaiter {
    std::shared_ptr<Outcome> outcome;

    // True when the dialog closed before the caller got to wait, for instance while present() was
    // still moving the focus; the result is then read without suspending.
    bool await_ready() const noexcept { return outcome->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiting = handle; }
    std::optional<QVariant> await_resume() const { return outcome->result; }
};

ModalHost::ModalHost(QWidget* root)
    : QObject(root)
    , _root(root) {
    root->installEventFilter(this);
}

ModalHost::~ModalHost() {
    // Each pass erases one entry: a dialog already deleted reads as null here and matches a null
    // entry in finish().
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
    const auto outcome = std::make_shared<Outcome>();
    // The focused widget is noted before the calls below move the focus, so finish() can give it
    // back.
    _open.push_back({barrier, dialog, QApplication::focusWidget(), outcome});
    barrier->setDialog(dialog);
    barrier->show();
    barrier->raise();
    dialog->show();
    dialog->installEventFilter(this);
    // When the dialog takes no focus itself, the next widget in the focus chain may lie outside
    // it; the barrier then takes the focus away from the widgets behind.
    QWidget* first = dialog->focusPolicy() != Qt::NoFocus ? dialog : dialog->nextInFocusChain();
    if (first && dialog->isAncestorOf(first))
        first->setFocus(Qt::PopupFocusReason);
    else
        barrier->setFocus(Qt::PopupFocusReason);

    // A named awaiter: this compiler destroys a braced temporary of a co_await expression
    // twice, which would release the outcome early.
    OutcomeAwaiter awaiter{outcome};
    co_return co_await awaiter;
}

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
    const Open closing = *it;
    const bool wasTop = it + 1 == _open.end();
    // Focus goes back where it was only from the dialog: a surface shown meanwhile keeps the
    // focus it took (its keys would otherwise go to a page on its way out).
    QWidget* focused = QApplication::focusWidget();
    const auto holds = [focused](const QWidget* widget) {
        return widget && (widget == focused || widget->isAncestorOf(focused));
    };
    // Worked out before the barrier is hidden, since hiding it can move the focus. No focus at all
    // counts as being in the dialog.
    const bool focusInDialog = !focused || holds(closing.barrier) || holds(closing.dialog);
    // Erased before hide(), setFocus() and the signal, so code they set off finds the dialog
    // closed and a second finish() for it does nothing.
    _open.erase(it);
    if (closing.dialog)
        closing.dialog->removeEventFilter(this);
    if (closing.barrier) {
        closing.barrier->hide();
        closing.barrier->deleteLater();
    }
    if (_open.empty())
        qApp->removeEventFilter(this);
    if (wasTop && focusInDialog && closing.focusBefore)
        closing.focusBefore->setFocus(Qt::PopupFocusReason);
    // A caller that has not suspended yet finds done set in await_ready(). One that has is resumed
    // by a timer that holds the shared outcome and not the host, so it can go on after the host is
    // destroyed.
    closing.outcome->result = result;
    closing.outcome->done = true;
    // The presenter goes on from a later turn, never from inside the host's own event
    // handling or its destructor.
    if (closing.outcome->waiting)
        QTimer::singleShot(0, [outcome = closing.outcome] { outcome->waiting.resume(); });
    Q_EMIT closed(dialog, std::move(result));
}

bool ModalHost::inRootWindow(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && _root && widget->window() == _root->window();
}

bool ModalHost::insideTop(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    const QWidget* barrier = _open.empty() ? nullptr : _open.back().barrier.data();
    return widget && barrier && (widget == barrier || barrier->isAncestorOf(widget));
}

bool ModalHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _root && event->type() == QEvent::Resize) {
        // Every barrier covers the root, so those below the top are resized too.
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
    // Qt sends ShortcutOverride first; accepting it makes the key come back as a KeyPress, and
    // that press cancels. The release is swallowed as well. With kTakesAllKeys set, the close keys
    // skip this branch and follow the rule below.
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
