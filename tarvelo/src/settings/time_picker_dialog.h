#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QTime>
#include <QWidget>

class QLabel;
class QTimeEdit;

namespace tarvelo::app_core::design {
class ObPrimaryButton;
class ObQuietButton;
} // namespace tarvelo::app_core::design

namespace tarvelo::settings {

// Picks a time of day in hours and minutes. Shown, it has the hours selected, so typing
// "0730" sets 07:30. Emits picked() then closeRequested() on Set, closeRequested() alone on
// Cancel. Main thread.
class TimePickerDialog : public QWidget {
    Q_OBJECT
public:
    TimePickerDialog(const app_core::design::LivePalette& palette, QTime start,
                     QWidget* parent = nullptr);

    QTime time() const;
    void setTime(QTime time);
    void accept();
    void cancel();
    // The theme changed while the dialog is open.

Q_SIGNALS:
    void picked(QTime time);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    app_core::design::OnboardingPalette _palette;
    QTimeEdit* _edit;
    QLabel* _title;
    app_core::design::ObQuietButton* _cancel;
    app_core::design::ObPrimaryButton* _set;
};

} // namespace tarvelo::settings
