#pragma once

#include "host_app/status/status_menu_palette.h"

#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace tarvelo::host_app {

// A shortcut's key caps: one cap per part of its display text split on "+" ("Alt", "R").
class KeyCapView : public QLabel {
    Q_OBJECT
public:
    KeyCapView(const QString& text, const StatusMenuPalette& palette, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusMenuPalette _palette;
};

// A clickable row of the drop-down: filled while the pointer is over it; a release inside
// runs its action, a release outside runs nothing.
class MenuRowView : public QWidget {
    Q_OBJECT
public:
    MenuRowView(const QString& title, const std::optional<QString>& shortcut,
                std::function<void()> action, const StatusMenuPalette& palette,
                QWidget* parent = nullptr);

    QString title() const;
    // The key caps' texts, in order.
    QStringList keyCaps() const;
    // Runs the row's action on a later turn, as assistive technology's press does.
    void activate();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHighlighted(bool highlighted);

    std::function<void()> _action;
    StatusMenuPalette _palette;
    QLabel* _titleLabel;
    QList<KeyCapView*> _caps;
    bool _highlighted = false;
};

// A thin separator line, 11 pixels high.
class MenuDividerView : public QWidget {
    Q_OBJECT
public:
    MenuDividerView(const StatusMenuPalette& palette, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _line;
};

} // namespace tarvelo::host_app
