#pragma once

#include <QString>
#include <QWidget>

namespace tarvelo {

// Carries the capture shortcut's display text ("Alt+E") down to every screen below it
// that draws its key caps. Holds one child, laid out to fill it. Main thread.
class CaptureShortcutScope : public QWidget {
    Q_OBJECT
public:
    static constexpr char kDefaultDisplay[] = "Alt+E";

    explicit CaptureShortcutScope(QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QString display() const { return _display; }
    // Emits displayChanged() only when the text differs.
    void setDisplay(const QString& display);

    // The nearest scope at or above `context`, or null.
    static CaptureShortcutScope* of(const QWidget* context);
    // The display of the nearest scope above `context`; "Alt+E" when there is none.
    static QString displayOf(const QWidget* context);

Q_SIGNALS:
    void displayChanged(const QString& display);

private:
    QString _display = QString::fromLatin1(kDefaultDisplay);
};

} // namespace tarvelo
