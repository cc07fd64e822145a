#pragma once

#include "host_app/status/status_menu_palette.h"
#include "host_app/status/status_menu_row.h"

#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>

namespace tarvelo::host_app {

// The drop-down's window: a frameless popup 248 pixels wide with rounded corners holding
// the header, a separator and the rows. As a popup it takes the pointer and keyboard while
// open, so a press anywhere outside it, in this app or another, closes it; that press is
// not passed on, so the press on the tray icon that closes it cannot open it again. Esc
// calls `onCancel`.
class StatusMenuPanel : public QWidget {
    Q_OBJECT
public:
    struct Header {
        QString title;
        QString hint;
        QIcon appIcon;
    };

    StatusMenuPanel(const Header& header, const QList<StatusMenuRow>& rows,
                    const StatusMenuPalette& palette);

    std::function<void()> onCancel;
    const StatusMenuPalette& menuPalette() const { return _palette; }

Q_SIGNALS:
    // The panel went off screen, whoever closed it.
    void hidden();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader(const Header& header);

    StatusMenuPalette _palette;
};

} // namespace tarvelo::host_app
