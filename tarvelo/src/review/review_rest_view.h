#pragma once

#include "tarvelo_app_core/src/design/live_palette.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace tarvelo::app_core::design {
class ObKeyCap;
class ObPrimaryButton;
class ObQuietButton;
class ObVeskMark;
} // namespace tarvelo::app_core::design

namespace tarvelo::review {

// The review screen's still states (loading, the set done, nothing due, an error): a
// centred column of the mark, a title, an optional body, footnote and action, and the
// close hint after an "Esc" key cap. Main thread.
class ReviewRestView : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;
        // A primary button; otherwise a quiet one.
        bool primary = false;
        std::function<void()> run;
    };
    struct Content {
        bool mutedMark = false;
        QString title;
        std::optional<QString> body = std::nullopt;
        std::optional<QString> footnote = std::nullopt;
        std::optional<Action> action = std::nullopt;
        // "Esc to close": shown after the key cap without its first "Esc ".
        QString closeHint;
    };

    explicit ReviewRestView(const app_core::design::LivePalette& palette,
                            QWidget* parent = nullptr);

    void setContent(Content content);

private:
    void recolour(const app_core::design::OnboardingPalette& palette);
    void applyPalette();

    app_core::design::OnboardingPalette _palette;
    Content _content;
    app_core::design::ObVeskMark* _mark;
    QLabel* _title;
    QLabel* _body;
    QLabel* _footnote;
    app_core::design::ObPrimaryButton* _primary;
    app_core::design::ObQuietButton* _quiet;
    app_core::design::ObKeyCap* _escCap;
    QLabel* _hint;
};

} // namespace tarvelo::review
