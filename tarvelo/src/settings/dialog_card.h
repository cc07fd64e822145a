#pragma once

#include "tarvelo_app_core/src/design/palette.h"

class QWidget;

namespace tarvelo::settings {

// Paints `dialog`'s whole rectangle as a rounded card of the palette: the dialogs of the
// settings stand over a dimmed page, which must not show through them. Call from the
// dialog's paintEvent.
void paintDialogCard(QWidget& dialog, const app_core::design::OnboardingPalette& palette);

} // namespace tarvelo::settings
