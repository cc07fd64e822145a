#pragma once

#include "tarvelo/src/export/export_flow.h"
#include "tarvelo_app_core/src/design/live_palette.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;

namespace tarvelo {
class ModalHost;
}

namespace tarvelo::app_core::design {
class ObPrimaryButton;
class ObQuietButton;
} // namespace tarvelo::app_core::design

namespace tarvelo::exporting {

class ExportSwitch;
class FormatSegments;

// Exports the signed-in user's Word Book to a file: the format and attribution form, then,
// once the file is saved, which file was written. Shows its flow's state and forwards the
// user's choices to it; "Cancel" and "Done" ask the opener to close it. Main thread.
class ExportDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;

    ExportDialog(const app_core::design::LivePalette& palette,
                 ExportFlow::Dependencies flowDependencies, QWidget* parent = nullptr);

    // Shows `dialog` in `modals` (which takes it) and answers once it has closed, by its own
    // buttons or by the host (a click outside, Escape); from then on its export changes
    // nothing and saves nothing. `modals` outlives the call.
    static QCoro::Task<void> present(ModalHost& modals, ExportDialog* dialog);

    ExportFlow& flow() { return *_flow; }

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    class DoneBadge;
    class DocumentIcon;

    QWidget* buildForm();
    QWidget* buildDone();
    void refresh();

    // Outlives the dialog; the parts made after construction follow it too.
    const app_core::design::LivePalette& _live;
    app_core::design::OnboardingPalette _palette;
    ExportFlow* _flow;

    QWidget* _form;
    QLabel* _title;
    QLabel* _lead;
    QLabel* _formatLabel;
    FormatSegments* _segments;
    QLabel* _note;
    QWidget* _rule;
    QLabel* _attributionTitle;
    QLabel* _attributionNote;
    ExportSwitch* _switch;
    QLabel* _error;
    app_core::design::ObQuietButton* _cancel;
    app_core::design::ObPrimaryButton* _export;

    QWidget* _done;
    DoneBadge* _badge;
    QLabel* _doneTitle;
    QLabel* _doneText;
    QWidget* _chip;
    DocumentIcon* _icon;
    QLabel* _chipName;
    QLabel* _chipKind;
    app_core::design::ObPrimaryButton* _doneButton;
};

} // namespace tarvelo::exporting
