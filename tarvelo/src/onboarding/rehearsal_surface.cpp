/*
 * Builds the rehearsal card: a title, a speech bubble with the instruction, a sample paragraph
 * with one highlighted word, and a row that shows the shortcut and lets it be changed. The
 * constructor creates the widgets once but leaves the shortcut parts empty, so the owner has to
 * call refresh() to fill them. refresh() passes the capture mode to the bubble, the shortcut to
 * both bubble and row, and the route to the note. The bubble and the card paint their own
 * backgrounds, and their child widgets draw the content on top.
 */
#include "tarvelo/src/onboarding/rehearsal_surface.h"

#include "tarvelo/src/onboarding/capture_key_caps.h"
#include "tarvelo/src/onboarding/onboarding_text.h"
#include "tarvelo_app_core/src/design/contrast.h"
#include "tarvelo_app_core/src/design/key_combo.h"
#include "tarvelo_app_core/src/design/quiet_button.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvelo::onboarding {

using app_core::design::applyTextStyle;

namespace {

using app_core::design::LivePalette;
using app_core::design::ObKeyCombo;
using app_core::design::ObQuietButton;
using app_core::design::OnboardingPalette;

// This sets the arrow's depth, half the width of its base and the extra margin below the bubble's
// content, so a change here moves all three together.
constexpr qreal kArrowHeight = 7;

// Rich text has no alpha: the translucent highlight is laid on the card beforehand.
QColor highlightOnCard(const OnboardingPalette& palette) {
    return app_core::design::composited(palette.highlight, palette.card);
}

// The three-argument arg() fills background, ink and word in one pass. The word goes in unescaped,
// so kRehearsalWord must stay free of markup characters such as "<" and "&".
QString paragraphHtml(const OnboardingPalette& palette) {
    return QStringLiteral("The history of science is studded with moments of "
                          "<span style=\"font-weight:700; background-color:%1; color:%2;\">"
                          "%3</span>"
                          " \u2014 a stray observation, an accident in the lab, a misfiled note "
                          "that turns out to matter.")
        .arg(highlightOnCard(palette).name(QColor::HexRgb),
             palette.highlightInk.name(QColor::HexRgb), RehearsalSurface::kRehearsalWord);
}

} // namespace

RehearsalCoachmark::RehearsalCoachmark(const LivePalette& palette, QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette()) {
    _text = new QLabel(this);
    _text->setTextFormat(Qt::PlainText);
    applyTextStyle(_text, _palette.chrome(13, _palette.onAccent));
    _caps = new ObKeyCombo(palette, {}, this);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 8 + 7 = 15 leaves out the arrow's strip, so the text and caps sit
    // centred in the bubble itself.
    row->setContentsMargins(14, 8, 14, 8 + int(kArrowHeight));
    row->setSpacing(6);
    row->addWidget(_text);
    row->addWidget(_caps, 1);
    // Maximum makes the size hint the widest the bubble may grow, so it hugs its content instead
    // of spanning the card.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Both modes end with the shortcut's caps; clipboard mode puts the copy step in front. Caps of
// Ctrl, Alt and E then read Ctrl, C, then, Ctrl, Alt, E, with the word "then" handed over as a
// part like the keys.
void RehearsalCoachmark::setMode(bool screenCaptureMode, const QString& shortcutDisplay) {
    QStringList caps = captureKeyCaps(shortcutDisplay);
    if (screenCaptureMode) {
        _text->setText(QStringLiteral("Hover a word and press "));
    } else {
        _text->setText(QStringLiteral("Copy a word, then "));
        caps =
            QStringList{QStringLiteral("Ctrl"), QStringLiteral("C"), QStringLiteral("then")} + caps;
    }
    _caps->setParts(caps);
}

// Reads back from the label, as caps() does from the key combo, so the answers match what is
// shown. The text is empty until setMode() has run.
QString RehearsalCoachmark::text() const {
    return _text->text();
}

QStringList RehearsalCoachmark::caps() const {
    return _caps->parts();
}

void RehearsalCoachmark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bubble gives up the lowest 7 to the arrow: in a widget 47 high it ends at 40 and the
    // arrow's tip touches 47.
    const QRectF bubble = QRectF(rect()).adjusted(0, 0, 0, -kArrowHeight);
    QPainterPath path;
    path.addRoundedRect(bubble, 10, 10);
    QPainterPath arrow;
    const qreal middle = bubble.center().x();
    // The base starts 1 above the bubble's edge so that the two shapes overlap and join into one
    // outline.
    arrow.moveTo(middle - kArrowHeight, bubble.bottom() - 1);
    arrow.lineTo(middle, bubble.bottom() + kArrowHeight);
    arrow.lineTo(middle + kArrowHeight, bubble.bottom() - 1);
    arrow.closeSubpath();
    // Filling the united path once avoids a visible seam, or a darker overlap with a translucent
    // accent, where arrow and bubble meet.
    painter.fillPath(path.united(arrow), _palette.accent);
}

RehearsalSurface::RehearsalSurface(const LivePalette& palette, std::function<void()> editShortcut,
                                   QWidget* parent)
    : QWidget(parent)
    , _palette(palette.palette()) {
    setObjectName(QStringLiteral("rehearsal-surface"));
    auto* title = new QLabel(QStringLiteral("Try & Capture"), this);
    title->setTextFormat(Qt::PlainText);
    applyTextStyle(title, _palette.display(_palette.ink, 22));

    _coachmark = new RehearsalCoachmark(palette, this);

    _paragraph = new QLabel(this);
    _paragraph->setObjectName(QStringLiteral("rehearsal-paragraph"));
    // Our own fixed text, never outside input: rich text only for the highlighted word.
    _paragraph->setTextFormat(Qt::RichText);
    _paragraph->setText(paragraphHtml(_palette));
    _paragraph->setWordWrap(true);
    // A QLabel's text cannot be selected by default. Clipboard mode asks the user to copy a word,
    // so selection by mouse has to be on for this paragraph.
    _paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyTextStyle(_paragraph, _palette.body(17, _palette.ink, false, 1.6));

    auto* editor = new QWidget(this);
    editor->setObjectName(QStringLiteral("rehearsal-shortcut-editor"));
    auto* editorTitle = new QLabel(QStringLiteral("Capture shortcut"), editor);
    applyTextStyle(editorTitle, _palette.chrome(13, _palette.ink, 1.3, 0, QFont::DemiBold));
    auto* editorNote = new QLabel(
        QStringLiteral("Press it in any app to capture the word you\u2019re reading \u2014 make it "
                       "yours."),
        editor);
    editorNote->setWordWrap(true);
    applyTextStyle(editorNote, _palette.chrome(12, _palette.ink3));
    _editorCaps = new ObKeyCombo(palette, {}, editor);
    // The callback is moved into the button, so `editShortcut` must not be used after this
    // statement.
    auto* change =
        new ObQuietButton(palette, QStringLiteral("Change\u2026"), std::move(editShortcut), editor);
    change->setObjectName(QStringLiteral("change-shortcut"));
    // This layout starts without a parent and gets one when addLayout() puts it in the row below;
    // the labels in it already belong to `editor`.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(editorTitle);
    texts->addWidget(editorNote);
    auto* editorRow = new QHBoxLayout(editor);
    editorRow->setContentsMargins(14, 12, 10, 12);
    editorRow->addLayout(texts, 1);
    editorRow->addWidget(_editorCaps);
    editorRow->addWidget(change);
    _routeNote = new shortcut_route::ShortcutRouteNote(this);
    applyTextStyle(_routeNote, _palette.chrome(12, _palette.ink2));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(title);
    // Left alignment lets the bubble keep its own width in the column.
    layout->addWidget(_coachmark, 0, Qt::AlignLeft);
    layout->addWidget(_paragraph);
    layout->addSpacing(4);
    layout->addWidget(editor);
    layout->addWidget(_routeNote);
}

// Call this again whenever the mode, shortcut or route changes, as nothing here watches them. The
// shortcut goes to two places, but the copy step is added in the coachmark alone, so editorCaps()
// gives the plain shortcut in both modes.
void RehearsalSurface::refresh(bool screenCaptureMode, const QString& shortcutDisplay,
                               std::optional<shortcut_route::ShortcutRoute> shortcutRoute) {
    _coachmark->setMode(screenCaptureMode, shortcutDisplay);
    _editorCaps->setParts(captureKeyCaps(shortcutDisplay));
    _routeNote->setRoute(shortcutRoute);
}

QStringList RehearsalSurface::editorCaps() const {
    return _editorCaps->parts();
}

void RehearsalSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a unit of inset keeps the 1 wide border inside the widget, where its outer half would
    // otherwise be clipped.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(_palette.line, 1));
    painter.setBrush(_palette.card);
    painter.drawRoundedRect(card, 14, 14);
}

} // namespace tarvelo::onboarding
