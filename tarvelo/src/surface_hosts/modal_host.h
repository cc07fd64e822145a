#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace tarvelo {

// Shows dialogs over a root widget: each one centred on a black barrier at 34 % opacity
// that covers the root. A click on the barrier outside the dialog, Escape or Ctrl+W
// cancels the topmost dialog; the host takes those keys before any window shortcut sees
// them, and no key reaches the widgets behind the barrier. Main thread only.
class ModalHost : public QObject {
    Q_OBJECT
public:
    // A dialog with this property set to true gets Escape and Ctrl+W like any other key
    // (a key recorder) and closes itself.
    static constexpr char kTakesAllKeys[] = "tarvelo_takesAllKeys";

    // The root outlives the host or takes it with it; the host cancels every open dialog
    // when it goes.
    explicit ModalHost(QWidget* root);
    ~ModalHost() override;

    // Shows `dialog` (the host takes it) over a barrier and answers once it closes: the
    // value given to close(), or none when it was cancelled. The dialog is deleted on a
    // later turn after it closed. Dialogs opened while one shows stack above it.
    QCoro::Task<std::optional<QVariant>> present(QWidget* dialog);
    // Closes `dialog` with `result`; nothing for a dialog that is not shown.
    void close(QWidget* dialog, QVariant result = {});
    // Closes the topmost dialog without a result.
    void cancel();

    bool isPresenting() const { return !_open.empty(); }
    // The dialog on top, none when nothing is shown.
    QWidget* topDialog() const;

Q_SIGNALS:
    // A dialog closed: with its result, or none when it was cancelled.
    void closed(QWidget* dialog, std::optional<QVariant> result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Barrier;
    // What the coroutine of one present() waits for.
    struct Outcome {
        std::optional<QVariant> result;
        bool done = false;
        std::coroutine_handle<> waiting;
    };
    struct OutcomeAwaiter;
    struct Open {
        QPointer<Barrier> barrier;
        QPointer<QWidget> dialog;
        QPointer<QWidget> focusBefore;
        std::shared_ptr<Outcome> outcome;
    };

    void finish(QWidget* dialog, std::optional<QVariant> result);
    // The key belongs to a widget of the root's window.
    bool inRootWindow(QObject* receiver) const;
    bool insideTop(QObject* receiver) const;

    QPointer<QWidget> _root;
    std::vector<Open> _open;
};

} // namespace tarvelo
