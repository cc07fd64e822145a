#pragma once

#include <QFont>

namespace tarvelo::host {

// The card's fonts, sized in device-independent pixels. The serif face is the desktop's
// serif family; where there is none, fontconfig answers the plain system face.
QFont overlaySystemFont(int pixelSize, QFont::Weight weight);
QFont overlaySerifFont(int pixelSize, QFont::Weight weight, bool italic = false);

// A tool tip that shows `text` as written: Qt would otherwise guess it to be HTML.
QString plainToolTip(const QString& text);

} // namespace tarvelo::host
