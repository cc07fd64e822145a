#pragma once

#include "tarvelo/src/shell/home_counts.h"
#include "tarvelo_app_core/src/design/palette.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace tarvelo::app_core::design {
class ObKeyCombo;
class ObVeskMark;
class ObWordmark;
} // namespace tarvelo::app_core::design

namespace tarvelo {

class CaptureShortcutScope;
class DestinationRow;

// What the main window shows once onboarding is done: the mark and tagline, the kept and
// due counts, the capture shortcut, and the rows that open the review, the Word Book and
// the settings. Fetches its counts and the shortcuts when made, and the counts again when
// the signed-in state changes and each time it shows again. Main thread.
class AgentHome : public QWidget {
    Q_OBJECT
public:
    using Shortcuts = std::function<QCoro::Task<QMap<QString, QString>>()>;

    struct Dependencies {
        bool signedIn = false;
        std::function<void(const QString& surface)> openSurface;
        HomeCounts::Count wordCount;
        // Given only while signed in.
        HomeCounts::Count dueCount;
        Shortcuts shortcuts;
    };

    explicit AgentHome(Dependencies dependencies, QWidget* parent = nullptr);

    // The shell built the home with another signed-in state: the counts are fetched anew
    // with the new callbacks; an equal state changes nothing.
    void setSignedIn(bool signedIn, HomeCounts::Count wordCount, HomeCounts::Count dueCount);

    // Fetches the counts again, as after a save or a review; also done whenever the home
    // shows again.
    void refreshCounts();

    // The status line as plain text, "" when there is none.
    QString statusText() const;
    DestinationRow* row(const QString& surface) const;
    QStringList captureCaps() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> fetchShortcuts();
    void showStatus();
    void followScope();
    void applyPalette();

    Dependencies _deps;
    app_core::design::OnboardingPalette _palette;
    HomeCounts _counts;
    QMap<QString, QString> _shortcuts;
    QPointer<CaptureShortcutScope> _scope;
    bool _shownBefore = false;

    app_core::design::ObVeskMark* _mark;
    app_core::design::ObWordmark* _wordmark;
    QLabel* _tagline;
    QLabel* _status;
    QWidget* _hero;
    app_core::design::ObKeyCombo* _heroCaps;
    QLabel* _heroTitle;
    QLabel* _heroHint;
    QMap<QString, DestinationRow*> _rows;
    QList<QWidget*> _rules;
};

} // namespace tarvelo
