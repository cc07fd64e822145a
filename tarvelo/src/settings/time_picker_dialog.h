#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QTime>
#include <QWidget>

class QTimeEdit;

namespace tarvelo::settings {

// Picks a time of day in hours and minutes. Shown, it has the hours selected, so typing
// "0730" sets 07:30. Emits picked() then closeRequested() on Set, closeRequested() alone on
// Cancel. Main thread.
class TimePickerDialog : public QWidget {
    Q_OBJECT
public:
    TimePickerDialog(const app_core::design::OnboardingPalette& palette, QTime start,
                     QWidget* parent = nullptr);

    QTime time() const;
    void setTime(QTime time);
    void accept();
    void cancel();

Q_SIGNALS:
    void picked(QTime time);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    QTimeEdit* _edit;
};

} // namespace tarvelo::settings
