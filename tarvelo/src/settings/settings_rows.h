#pragma once

#include "tarvelo_app_core/src/design/palette.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace tarvelo::settings {

// One section of the settings screen: its title in capitals over a card whose rows are
// separated by thin rules. Owns the rows added to it.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    SettingsCard(const app_core::design::OnboardingPalette& palette, const QString& title,
                 QWidget* parent = nullptr);

    void addRow(QWidget* row);
    // Removes and deletes every row except `keep`, which is only taken out.
    void clearRows(QWidget* keep = nullptr);

private:
    app_core::design::OnboardingPalette _palette;
    QFrame* _card;
    QVBoxLayout* _rows;
};

// A title (optional), a description and an optional control on the trailing side, with an
// optional line under the control. Drawn at 55 % opacity while dimmed.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    struct Content {
        std::optional<QString> title = std::nullopt;
        QString description = {};
        bool mutedDescription = false;
        std::optional<QColor> titleColor = std::nullopt;
        QWidget* control = nullptr;
        QWidget* underControl = nullptr;
        bool dimmed = false;
    };

    SettingsRow(const app_core::design::OnboardingPalette& palette, Content content,
                QWidget* parent = nullptr);
};

// A notice box: a coloured sign, a bold lead and the rest of the text, all in one colour.
QWidget* makeNotice(const app_core::design::OnboardingPalette& palette, QColor color,
                    const QString& sign, const QString& lead, const QString& rest, QWidget* parent);

// Plain text in `style`, wrapped.
QLabel* wrappedLabel(const QString& text, const app_core::design::TextStyle& style,
                     QWidget* parent);

// "Queued" or "Not saved", or nothing for any other status.
QLabel* makeSavePill(const QString& text, QColor color, QWidget* parent);

// The on/off switch: 42 × 25, its knob slides in 140 ms; a tap reports the opposite value.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    ToggleSwitch(const app_core::design::OnboardingPalette& palette, bool on,
                 std::function<void(bool)> onToggle, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {42, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    qreal _knob;
    QVariantAnimation* _slide;
};

// A row that opens something: title, description, and a trailing arrow or link mark.
class LinkRow : public QAbstractButton {
    Q_OBJECT
public:
    LinkRow(const app_core::design::OnboardingPalette& palette, const QString& title,
            const QString& description, const QString& mark, std::function<void()> onPressed,
            QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    app_core::design::OnboardingPalette _palette;
    QString _description;
    QString _mark;
};

} // namespace tarvelo::settings
