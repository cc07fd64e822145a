/*
 * Holds two views, a form and a done page, and shows one of them according to the phase of the
 * export flow. Controls write the user's choices to the flow, and its change signal runs a refresh
 * that copies the state back into the widgets. Colours take a separate path: the dialog restyles
 * its labels on a palette change, while the badge and the document icon follow the palette
 * themselves. Closing is only requested by signal; the modal host carries it out, and its answer
 * closes the flow.
 */
#include "tarvelo/src/export/export_dialog.h"

#include "tarvelo/src/export/export_switch.h"
#include "tarvelo/src/export/export_texts.h"
#include "tarvelo/src/export/format_segments.h"
#include "tarvelo/src/surface_hosts/modal_host.h"
#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo_app_core/src/design/accessible_control.h"
#include "tarvelo_app_core/src/design/primary_button.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace tarvelo::exporting {
namespace {

using app_core::design::applyTextStyle;
using app_core::design::LivePalette;
using app_core::design::OnboardingPalette;
using app_core::design::textLabel;
using app_core::design::TextStyle;

constexpr qreal kRadius = 11;

} // namespace

// The done view's mark: an accent dot on a tinted disc.
class ExportDialog::DoneBadge : public QWidget {
public:
    DoneBadge(const LivePalette& palette, QWidget* parent)
        : QWidget(parent)
        , _palette(palette.palette()) {
        setFixedSize(44, 44);
        palette.follow(this, [this](const OnboardingPalette& now) {
            _palette = now;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_palette.tint);
        painter.drawEllipse(QRectF(rect()));
        painter.setBrush(_palette.accent);
        // The two sevens are radii: the dot is 14 px across on a 44 px disc.
        painter.drawEllipse(QRectF(rect()).center(), 7, 7);
    }

private:
    OnboardingPalette _palette;
};

// A page with a folded corner, in the secondary text colour.
class ExportDialog::DocumentIcon : public QWidget {
public:
    DocumentIcon(const LivePalette& palette, QWidget* parent)
        : QWidget(parent)
        , _palette(palette.palette()) {
        // The page spans x 2 to 20 and y 1 to 25, which leaves room on each side for half of the
        // 1.4 px stroke.
        setFixedSize(22, 26);
        palette.follow(this, [this](const OnboardingPalette& now) {
            _palette = now;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(_palette.ink2, 1.4);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath page;
        page.moveTo(2, 1);
        page.lineTo(14, 1);
        page.lineTo(20, 7);
        page.lineTo(20, 25);
        page.lineTo(2, 25);
        page.closeSubpath();
        // A second, open subpath draws the fold. Its slanted side is already there as the page
        // edge from (14, 1) to (20, 7).
        page.moveTo(14, 1);
        page.lineTo(14, 7);
        page.lineTo(20, 7);
        painter.drawPath(page);
    }

private:
    OnboardingPalette _palette;
};

// The flow is a child of the dialog and is destroyed with it. It has to exist before the views are
// built, because the builders read its count and format.
ExportDialog::ExportDialog(const LivePalette& palette, ExportFlow::Dependencies flowDependencies,
                           QWidget* parent)
    : QWidget(parent)
    , _live(palette)
    , _palette(palette.palette())
    , _flow(new ExportFlow(std::move(flowDependencies), this)) {
    app_core::design::makeAccessibleControl(this, QAccessible::Dialog, {});
    setFixedWidth(kWidth);
    setAccessibleName(QStringLiteral("Export Word Book"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Both views are built before the first restyling and refresh, which touch widgets of each
    // whatever the phase.
    _form = buildForm();
    _done = buildDone();
    column->addWidget(_form);
    column->addWidget(_done);
    connect(_flow, &ExportFlow::changed, this, &ExportDialog::refresh);
    // The builders set neither text styles nor visibility, so both passes run once by hand before
    // any signal arrives.
    recolour(palette.palette());
    refresh();
    palette.follow(this, [this](const OnboardingPalette& now) { recolour(now); });
}

// Creates the widgets first and arranges them afterwards. Creation order also sets Qt's default
// tab order: segments, switch, Cancel, Export.
QWidget* ExportDialog::buildForm() {
    auto* form = new QWidget(this);
    _title = textLabel(QStringLiteral("Export Word Book"), form, true);
    _lead = textLabel(exportLead(_flow->count()), form, true);
    _formatLabel = textLabel(QStringLiteral("FORMAT"), form, true);
    // The choice goes to the flow only; the selected segment, like the Export label, is set again
    // from the flow in refresh.
    _segments = new FormatSegments(
        _live, _flow->format(), [this](ExportFormat format) { _flow->setFormat(format); }, form);
    // Our own words, so the bold runs may be markup.
    _note = new QLabel(form);
    _note->setTextFormat(Qt::RichText);
    _note->setWordWrap(true);
    _note->setText(QStringLiteral(
        "Emits <b>one card per saved word or phrase</b> — the word or phrase, its "
        "<b>most-recent context</b> sentence, the explanation, and a <b>language</b> column so "
        "multi-language decks don’t collide."));
    _rule = new QWidget(form);
    _rule->setFixedHeight(1);
    // A bare widget paints no background unless told to. With this it fills itself with its
    // palette's Window colour, which recolour sets to the line colour.
    _rule->setAutoFillBackground(true);
    _attributionTitle = textLabel(QStringLiteral("Add “captured with Tarvelo”"), form, true);
    _attributionNote =
        textLabel(QStringLiteral("A subtle footer + re-entry link on each card. Off by default."),
                  form, true);
    _switch = new ExportSwitch(_live, form);
    // The switch stands apart from its visible title, so it takes that text as its name for screen
    // readers.
    _switch->setAccessibleName(_attributionTitle->text());
    connect(_switch, &QAbstractButton::toggled, this,
            [this](bool on) { _flow->setAttribution(on); });
    // Starts empty; refresh fills it and shows it only while the flow reports an error.
    _error = textLabel(form, true);
    // Only asks to be closed. The dialog neither hides nor deletes itself, so Cancel, like Done,
    // relies on the connection made in present.
    _cancel = new app_core::design::ObQuietButton(
        _live, QStringLiteral("Cancel"), [this] { Q_EMIT closeRequested(); }, form);
    _export = new app_core::design::ObPrimaryButton(
        _live, exportActionLabel(_flow->format()), [this] { _flow->start(); }, form);

    auto* attribution = new QHBoxLayout;
    attribution->setSpacing(16);
    auto* attributionTexts = new QVBoxLayout;
    attributionTexts->setSpacing(2);
    attributionTexts->addWidget(_attributionTitle);
    attributionTexts->addWidget(_attributionNote);
    // The stretch gives the texts the spare width and holds the switch at the right edge.
    attribution->addLayout(attributionTexts, 1);
    attribution->addWidget(_switch, 0, Qt::AlignVCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(_cancel);
    buttons->addWidget(_export);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(28, 26, 28, 22);
    layout->setSpacing(10);
    layout->addWidget(_title);
    layout->addWidget(_lead);
    layout->addSpacing(8);
    layout->addWidget(_formatLabel);
    layout->addWidget(_segments);
    layout->addWidget(_note);
    layout->addSpacing(6);
    layout->addWidget(_rule);
    layout->addSpacing(6);
    layout->addLayout(attribution);
    layout->addWidget(_error);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    return form;
}

// The done text, file name and file kind stay empty here, because nothing is known about them
// until an export is done; refresh fills them in then.
QWidget* ExportDialog::buildDone() {
    auto* done = new QWidget(this);
    _badge = new DoneBadge(_live, done);
    _doneTitle = textLabel(QStringLiteral("Word Book exported"), done, true);
    _doneTitle->setAlignment(Qt::AlignHCenter);
    _doneText = textLabel(done, true);
    _doneText->setAlignment(Qt::AlignHCenter);

    _chip = new QFrame(done);
    // Has to match the selector in recolour's style sheet. The id limits the background and border
    // to this frame, so its child labels do not get them.
    _chip->setObjectName(QStringLiteral("exportFileChip"));
    _icon = new DocumentIcon(_live, _chip);
    _chipName = textLabel(_chip);
    // A long file name must not widen the dialog.
    _chipName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _chipKind = textLabel(_chip);
    auto* chipTexts = new QVBoxLayout;
    chipTexts->setSpacing(2);
    chipTexts->addWidget(_chipName);
    chipTexts->addWidget(_chipKind);
    auto* chipRow = new QHBoxLayout(_chip);
    chipRow->setContentsMargins(14, 10, 14, 10);
    chipRow->setSpacing(12);
    chipRow->addWidget(_icon, 0, Qt::AlignVCenter);
    chipRow->addLayout(chipTexts, 1);

    _doneButton = new app_core::design::ObPrimaryButton(
        _live, QStringLiteral("Done"), [this] { Q_EMIT closeRequested(); }, done);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(_doneButton);

    auto* layout = new QVBoxLayout(done);
    layout->setContentsMargins(28, 28, 28, 22);
    layout->setSpacing(10);
    layout->addWidget(_badge, 0, Qt::AlignHCenter);
    layout->addWidget(_doneTitle);
    layout->addWidget(_doneText);
    layout->addSpacing(6);
    layout->addWidget(_chip);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    return done;
}

// Wires both directions before handing the dialog over: a close request goes to the host, and the
// host's closed signal ends the flow. Nothing touches the dialog after the await, so it need not
// exist any more by then.
QCoro::Task<void> ExportDialog::present(ModalHost& modals, ExportDialog* dialog) {
    QPointer<ModalHost> host(&modals);
    connect(dialog, &ExportDialog::closeRequested, host, [host, dialog] {
        if (host)
            host->close(dialog);
    });
    // The host decides when the dialog has gone, whichever way it closed.
    connect(host, &ModalHost::closed, dialog, [dialog](QWidget* closed) {
        // The signal names the widget that closed, so the closing of another one in the same host
        // does not end this flow.
        if (closed == dialog)
            dialog->flow().close();
    });
    co_await host->present(dialog);
}

void ExportDialog::recolour(const OnboardingPalette& palette) {
    // The copy serves paintEvent, which draws the card and its border later, outside this call.
    _palette = palette;
    applyTextStyle(_title, palette.display(palette.ink, 21));
    applyTextStyle(_lead, palette.body(15, palette.ink2, false, 1.45));
    TextStyle caps = palette.chrome(11, palette.ink3, 1.3, 0.8, QFont::DemiBold);
    caps.font.setCapitalization(QFont::AllUppercase);
    applyTextStyle(_formatLabel, caps);
    applyTextStyle(_note, palette.chrome(12.5, palette.ink2, 1.45, 0, QFont::Normal));
    // Changing one role in a copy of the widget's own palette leaves its other roles as they were.
    QPalette line = _rule->palette();
    line.setColor(QPalette::Window, palette.line);
    _rule->setPalette(line);
    applyTextStyle(_attributionTitle, palette.chrome(14, palette.ink, 1.3, 0, QFont::DemiBold));
    applyTextStyle(_attributionNote, palette.chrome(12, palette.ink3, 1.35, 0, QFont::Normal));
    applyTextStyle(_error, palette.chrome(13, palette.danger, 1.35));

    applyTextStyle(_doneTitle, palette.display(palette.ink, 21));
    applyTextStyle(_doneText, palette.body(15, palette.ink2, false, 1.45));
    // Colours are written into the sheet as text, so it has to be built again for each palette.
    // QColor::name() gives #rrggbb, which drops any alpha.
    _chip->setStyleSheet(QStringLiteral("#exportFileChip { background: %1; border: 1px solid %2; "
                                        "border-radius: 8px; }")
                             .arg(palette.background.name(), palette.line.name()));
    applyTextStyle(_chipName, palette.mono(palette.ink, 13));
    applyTextStyle(_chipKind, palette.chrome(12, palette.ink3, 1.3, 0, QFont::Normal));
    update();
}

// The one path from the flow's state to the widgets. It rewrites everything each time, so it does
// not matter which part of the flow changed.
void ExportDialog::refresh() {
    const bool done = _flow->phase() == ExportPhase::done;
    _form->setVisible(!done);
    _done->setVisible(done);
    _segments->setSelected(_flow->format());
    // QAbstractButton emits toggled only when the state really changes. Writing back the value
    // that the switch has just sent therefore ends the round trip here.
    _switch->setChecked(_flow->attribution());
    _export->setText(exportActionLabel(_flow->format()));
    _export->updateGeometry();
    _error->setText(_flow->error().value_or(QString()));
    // A hidden label takes no room in the layout, so the form has no blank row while there is no
    // error.
    _error->setVisible(_flow->error().has_value());
    if (done) {
        _doneText->setText(
            exportDoneText(_flow->savedFormat(), _flow->count(), _flow->savedRevealed()));
        _chipName->setText(_flow->savedName());
        _chipKind->setText(exportFileKind(_flow->savedFormat(), _flow->count()));
        // Hiding the form takes the focus away from whichever of its controls had it. Moving it to
        // Done keeps the keyboard in the dialog; the checks skip a dialog not yet on screen and a
        // button that already has focus.
        if (!_doneButton->hasFocus() && isVisible())
            _doneButton->setFocus(Qt::OtherFocusReason);
    }
}

void ExportDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so that the 1 px border is not clipped at the edges. The corners
    // outside the curve are left unpainted.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, _palette.card);
    painter.setPen(QPen(_palette.line, 1));
    painter.drawPath(shape);
}

} // namespace tarvelo::exporting
