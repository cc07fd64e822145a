#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace tarvelo::host_app {

// Where the drop-down panel of `panelSize` opens, as its top-left corner. Under a tray
// icon at the top of the screen it hangs 4 pixels below the icon with their right edges
// aligned; above one at the bottom it stands 4 pixels over it. Without the icon's geometry
// (trays that do not tell it) it opens beside `pointer`, away from the screen's edges. In
// every case it is kept 4 pixels inside `available`, the visible area of the icon's (or
// the pointer's) screen; a panel wider than that sticks to its right margin. Pure.
QPoint statusPanelPosition(QSize panelSize, std::optional<QRect> iconGeometry, QRect available,
                           QPoint pointer);

} // namespace tarvelo::host_app
