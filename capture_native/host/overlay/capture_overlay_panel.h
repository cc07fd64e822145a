#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace tarvelo::host {

// The overlay's window: frameless, above other windows, on every desktop, taking typing
// without becoming the application's main window. Esc calls `onCancel`; a click on the
// background ends editing; dragging the background moves it. It is one of Tarvelo's own
// windows, which a capture never takes. Made once and kept; its content is replaced by
// each card. Main thread.
class CaptureOverlayPanel : public QWidget {
    Q_OBJECT
public:
    CaptureOverlayPanel();
    ~CaptureOverlayPanel() override;

    std::function<void()> onCancel;

    // Takes ownership of `content`, deleting the previous one.
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }
    // The content's height at the card's width.
    int fittingHeight() const;
    // The wash painted under the content, where there is no blurred backdrop to lay it on.
    void setWash(const QColor& wash);
    // The one-pixel line round the card: the wash a step darker, or lighter when the wash is
    // dark, so the card keeps an edge over a window of its own colour.
    static QColor edgeFor(const QColor& wash);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> _content;
    QColor _wash;
    QPoint _dragOffset;
    bool _dragging = false;
    quint32 _windowId = 0;
};

} // namespace tarvelo::host
