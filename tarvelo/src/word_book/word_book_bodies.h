#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QVariantAnimation;

namespace tarvelo::app_core::design {
class ObKeyCombo;
class ObPrimaryButton;
class ObQuietButton;
class ObVeskMark;
} // namespace tarvelo::app_core::design

namespace tarvelo::word_book {

// Three placeholder rows whose bars pulse between 45 % and full opacity while the list
// loads.
class SkeletonList : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonList(const app_core::design::LivePalette& palette, QWidget* parent = nullptr);
    qreal pulseOpacity() const { return _opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    app_core::design::OnboardingPalette _palette;
    QVariantAnimation* _pulse;
    qreal _opacity = 1;
};

// A closed book with a bookmark ribbon over a soft shadow, 200 by 150.
class BookMark : public QWidget {
    Q_OBJECT
public:
    explicit BookMark(const app_core::design::LivePalette& palette, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    app_core::design::OnboardingPalette _palette;
};

// The invitation of an empty Word Book, with the capture shortcut as key caps.
class EmptyInvite : public QWidget {
    Q_OBJECT
public:
    EmptyInvite(const app_core::design::LivePalette& palette, QWidget* parent = nullptr);
    // The shortcut's display text, such as "Alt+E".
    void setShortcutDisplay(const QString& display);
    // Why the book is empty. `waitingToSync`: the account is, while `onDevice` words on this
    // device wait to be synced to it. `keptInAccount`: signed out, with the words in the
    // account left. Either says so rather than invite a first word.
    enum class Reason { firstWord, waitingToSync, keptInAccount };
    void setReason(Reason reason, int onDevice = 0);

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    BookMark* _book;
    QLabel* _title;
    QLabel* _lead;
    app_core::design::ObKeyCombo* _keys;
    QLabel* _hint;
    app_core::design::OnboardingPalette _palette;
};

// A centred message: the three-ring mark, a title, an optional detail and one button. Both
// the load error and the search without matches use it.
class MessageView : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        // A large accent mark and a primary button.
        failure,
        // A small muted mark and a quiet button.
        quiet
    };

    MessageView(const app_core::design::LivePalette& palette, Kind kind, const QString& buttonLabel,
                std::function<void()> onButton, QWidget* parent = nullptr);
    // Both shown as plain text; an empty detail is hidden.
    void setTexts(const QString& title, const QString& detail);

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    Kind _kind;
    app_core::design::OnboardingPalette _palette;
    app_core::design::ObVeskMark* _mark;
    QLabel* _title;
    QLabel* _detail;
    app_core::design::ObPrimaryButton* _primary = nullptr;
    app_core::design::ObQuietButton* _quiet = nullptr;
};

// The key caps of a shortcut's display text: its parts around "+", joined by "+" signs
// ("Alt+E" gives "Alt", "+", "E").
QStringList keyCapParts(const QString& display);

} // namespace tarvelo::word_book
