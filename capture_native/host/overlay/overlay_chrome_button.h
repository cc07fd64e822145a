#pragma once

#include "capture_native/host/capture/palette/overlay_palette.h"

#include <QAbstractButton>
#include <QFont>
#include <optional>

namespace tarvelo::host {

// One stretch of a button's title in its own font and colour.
struct TitleRun {
    QString text;
    QFont font;
    QColor color;
    double baselineOffset = 0;
};

// The card's bordered, rounded button: a title of runs, padded by `hPad` and `vPad`, a
// border of `borderWidth` in `borderColor` with corner `corner`, and a focus ring of the
// same shape. Main thread.
class OverlayChromeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OverlayChromeButton(QWidget* parent = nullptr);

    void setPadding(double hPad, double vPad);
    void setCorner(double corner) {
        _corner = corner;
        update();
    }
    void setBorder(double width, const QColor& color);
    void setTitleRuns(const QList<TitleRun>& runs, Qt::Alignment alignment = Qt::AlignCenter);
    const QList<TitleRun>& titleRuns() const { return _runs; }
    QString titleText() const;
    QColor borderColor() const { return _borderColor; }
    double hPad() const { return _hPad; }
    double vPad() const { return _vPad; }
    double corner() const { return _corner; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<TitleRun> _runs;
    Qt::Alignment _alignment = Qt::AlignCenter;
    double _hPad = 10;
    double _vPad = 5;
    double _corner = 7;
    double _borderWidth = 1;
    QColor _borderColor = Qt::transparent;
};

// Save: "Save   ⏎" while ready, the same in the faint ink while saving, "●  Saved" once
// saved. Until it has a palette, restyling changes nothing.
class OverlaySaveButton : public OverlayChromeButton {
    Q_OBJECT
public:
    explicit OverlaySaveButton(QWidget* parent = nullptr);

    void applyPalette(const OverlayPalette& palette);
    // Restyles for the enabled state.
    void setButtonEnabled(bool enabled);
    void setSaved(bool saved) { _saved = saved; }
    bool saved() const { return _saved; }
    void restyle();

private:
    std::optional<OverlayPalette> _colors;
    bool _saved = false;
};

// The capture-language button: the language's name and a chevron. Its title shows once it
// has a palette; the border is its owner's.
class OverlayLanguageButton : public OverlayChromeButton {
    Q_OBJECT
public:
    explicit OverlayLanguageButton(QWidget* parent = nullptr);

    void applyPalette(const OverlayPalette& palette);
    void setLanguageTitle(const QString& title);

private:
    std::optional<OverlayPalette> _colors;
    QString _title;
};

// Text colour that reads on `fill`: near-black above a luminance of 0.55, else white.
QColor contrastingTextColor(const QColor& fill);

// The "set as word" capsule: filled, white or near-black text, lighter under the pointer,
// and it acts on the press itself, not on the release.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillButton(QWidget* parent = nullptr);

    void configure(const QColor& fill, const QFont& font);
    QColor textColor() const { return _textColor; }
    bool hovered() const { return _hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor _fill = QColor(0, 122, 255);
    QColor _textColor = Qt::white;
    bool _hovered = false;
};

} // namespace tarvelo::host
