#pragma once

#include "host_app/status/status_menu_panel.h"
#include "host_app/status/status_menu_row.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>

namespace tarvelo::host_app {

// Runs the tray icon's drop-down panel: builds it anew at each opening (header, palette
// and the rows set last), places it by the tray icon and closes it. Main thread only.
class StatusMenuController : public QObject {
    Q_OBJECT
public:
    struct Sources {
        // Whether screen capture is permitted now.
        std::function<bool()> captureArmed;
        // The capture shortcut's display text now ("Alt+E").
        std::function<QString()> captureShortcut;
        // Whether the app's appearance is dark now.
        std::function<bool()> darkAppearance;
        QIcon appIcon;
    };

    explicit StatusMenuController(Sources sources, QObject* parent = nullptr);
    ~StatusMenuController() override;

    // The rows below the header; an open panel keeps its own until it next opens.
    void setRows(QList<StatusMenuRow> rows) { _rows = std::move(rows); }
    const QList<StatusMenuRow>& rows() const { return _rows; }

    // Opens the panel by the tray icon at `iconGeometry`, or beside `pointer` where the
    // tray gives no geometry. An open panel is closed first.
    void show(std::optional<QRect> iconGeometry, QPoint pointer);
    // Closes the panel; closing a closed controller does nothing.
    void close();
    bool isOpen() const { return _panel != nullptr; }
    // The open panel, else none.
    StatusMenuPanel* panel() const { return _panel; }

private:
    Sources _sources;
    QList<StatusMenuRow> _rows;
    QPointer<StatusMenuPanel> _panel;
};

} // namespace tarvelo::host_app
