/*
 * Builds the light and dark colour sets, blends between them and makes the text styles. Each set
 * is made once, on first use, and handed out by reference; its status colours are adjusted for
 * contrast after the grounds they are measured against have been filled in. The text styles share
 * makeFont and differ in families, default colour and spacing.
 */
#include "tarvelo_app_core/src/design/palette.h"

#include "tarvelo_app_core/src/design/contrast.h"

#include <QFontDatabase>
#include <QtMath>

namespace tarvelo::app_core::design {
namespace {

// fromRgba keeps the top byte as alpha; constructing a QColor directly from a QRgb would make it
// opaque.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

// Status colours are also text: each keeps its hue, moved just far enough to read on both
// of the set's grounds.
void makeStatusReadable(OnboardingPalette& p) {
    // The card is handled first and its result is then checked on the background. Both grounds of
    // a set are light, or both dark, so the second step moves a colour further the same way and
    // does not undo the first.
    for (QColor* status : {&p.success, &p.caution, &p.danger, &p.calm})
        *status = readableOn(readableOn(*status, p.card), p.background);
}

OnboardingPalette makeLight() {
    OnboardingPalette p;
    p.isDark = false;
    p.background = argb(0xFFF6F3EF);
    p.card = argb(0xFFFFFFFF);
    p.ink = argb(0xFF2B2320);
    p.ink2 = argb(0xFF6B5D54);
    p.ink3 = argb(0xFF786B61);
    p.line = argb(0xFFECE5DC);
    p.edge = argb(0xFF2B2320);
    p.accent = argb(0xFF644A40);
    p.onAccent = argb(0xFFFFFFFF);
    // The accent colour with alpha 0x21, 33 of 255 or about 13 %, so what lies beneath shows
    // through.
    p.tint = argb(0x21644A40);
    p.highlight = argb(0xFFFFDFB5);
    p.highlightInk = argb(0xFF582D1D);
    p.success = argb(0xFF5A6A48);
    p.caution = argb(0xFFA8741E);
    p.danger = argb(0xFF8A2A1E);
    p.calm = argb(0xFF4A5A6A);
    p.overlayTint = argb(0xB8F6F2EC);
    p.overlayEdge = argb(0x94FFFBF5);
    p.overlayInk = argb(0xFF241C17);
    p.overlayRule = argb(0x573E2D22);
    // Has to come last: it reads card and background and rewrites the four status colours.
    makeStatusReadable(p);
    return p;
}

OnboardingPalette makeDark() {
    OnboardingPalette p;
    p.isDark = true;
    p.background = argb(0xFF221B17);
    p.card = argb(0xFF2C241F);
    p.ink = argb(0xFFF0E9E0);
    p.ink2 = argb(0xFFC3B4A6);
    p.ink3 = argb(0xFF9A8B7E);
    p.line = argb(0xFF3A302A);
    p.edge = argb(0xFF100C0A);
    p.accent = argb(0xFFE6C49B);
    p.onAccent = argb(0xFF2B1F18);
    p.tint = argb(0x2EE6C49B);
    p.highlight = argb(0x29E6C49B);
    p.highlightInk = argb(0xFFE6C49B);
    // The four status colours start from the same values as in the light set; makeStatusReadable
    // lightens those that are too dim on these dark grounds.
    p.success = argb(0xFF5A6A48);
    p.caution = argb(0xFFA8741E);
    p.danger = argb(0xFF8A2A1E);
    p.calm = argb(0xFF4A5A6A);
    p.overlayTint = argb(0xB3221A15);
    p.overlayEdge = argb(0x29FFF8F0);
    p.overlayInk = argb(0xFFF1EAE0);
    p.overlayRule = argb(0x66F0E9E0);
    makeStatusReadable(p);
    return p;
}

// Straight interpolation of each channel, alpha included: from 0.2 to 0.6 at t = 0.25 gives 0.3.
// Expects t within 0 to 1, which blend ensures, as fromRgbF needs channels in that range.
QColor mix(const QColor& from, const QColor& to, qreal t) {
    const auto channel = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

QFont makeFont(const QStringList& families, QFont::StyleHint hint, qreal size, int weight,
               qreal letterSpacing) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    // Pixel sizes are whole and must be above zero: 12.6 becomes 13, and 0.3 becomes 1 rather than
    // 0.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

} // namespace

const OnboardingPalette& OnboardingPalette::light() {
    static const OnboardingPalette palette = makeLight();
    return palette;
}

const OnboardingPalette& OnboardingPalette::dark() {
    static const OnboardingPalette palette = makeDark();
    return palette;
}

const OnboardingPalette& OnboardingPalette::of(const QPalette& qtPalette) {
    // The window colour decides: lightness 127 counts as dark, 128 as light.
    return qtPalette.color(QPalette::Window).lightness() < 128 ? dark() : light();
}

OnboardingPalette OnboardingPalette::blend(const OnboardingPalette& from,
                                           const OnboardingPalette& to, qreal t) {
    t = qBound(0.0, t, 1.0);
    // The copy supplies isDark, which cannot be mixed; at exactly 0.5 it is already that of `to`.
    OnboardingPalette p = t < 0.5 ? from : to;
    // Every colour field is listed by hand. One added to the struct but not here would not fade;
    // it would jump at the halfway point with the copy above.
    for (QColor OnboardingPalette::*colour :
         {&OnboardingPalette::background,  &OnboardingPalette::card,
          &OnboardingPalette::ink,         &OnboardingPalette::ink2,
          &OnboardingPalette::ink3,        &OnboardingPalette::line,
          &OnboardingPalette::edge,        &OnboardingPalette::accent,
          &OnboardingPalette::onAccent,    &OnboardingPalette::tint,
          &OnboardingPalette::highlight,   &OnboardingPalette::highlightInk,
          &OnboardingPalette::success,     &OnboardingPalette::caution,
          &OnboardingPalette::danger,      &OnboardingPalette::calm,
          &OnboardingPalette::overlayTint, &OnboardingPalette::overlayEdge,
          &OnboardingPalette::overlayInk,  &OnboardingPalette::overlayRule})
        p.*colour = mix(from.*colour, to.*colour, t);
    return p;
}

TextStyle OnboardingPalette::body(qreal size, std::optional<QColor> color, bool italic,
                                  qreal lineHeight) const {
    QFont font = makeFont({QStringLiteral("Charter"), QStringLiteral("Georgia")}, QFont::Serif,
                          size, QFont::Normal, 0);
    font.setItalic(italic);
    // Without a colour, reading text takes the secondary ink2, whereas chrome() falls back to ink.
    return {font, color.value_or(ink2), lineHeight};
}

TextStyle OnboardingPalette::chrome(qreal size, std::optional<QColor> color, qreal lineHeight,
                                    qreal letterSpacing, int weight) const {
    // Asked for on each call, so a style made after the system font has changed uses the new
    // family.
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return {makeFont({system}, QFont::SansSerif, size, weight, letterSpacing), color.value_or(ink),
            lineHeight};
}

TextStyle OnboardingPalette::display(QColor color, qreal size, qreal lineHeight,
                                     qreal letterSpacing, int weight) const {
    return {
        makeFont({QStringLiteral("Fraunces"), QStringLiteral("Charter"), QStringLiteral("Georgia")},
                 QFont::Serif, size, weight, letterSpacing),
        color, lineHeight};
}

// Takes no weight or spacing; the line height of 1.0 adds no extra leading, which suits
// single-line labels such as those on key caps.
TextStyle OnboardingPalette::mono(QColor color, qreal size) const {
    return {makeFont({QStringLiteral("JetBrains Mono"), QStringLiteral("Menlo"),
                      QStringLiteral("monospace")},
                     QFont::Monospace, size, QFont::Normal, 0),
            color, 1.0};
}

} // namespace tarvelo::app_core::design
