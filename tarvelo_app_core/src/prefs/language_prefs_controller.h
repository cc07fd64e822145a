#pragma once

#include "tarvelo_app_core/src/prefs/language_prefs.h"
#include "tarvelo_app_core/src/prefs/language_prefs_store.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace tarvelo::app_core {

// Holds the language preferences for the screens, onboarding and the capture flow. Main
// thread only. Never reports an error: an unreadable store gives the defaults, a failed
// write is ignored and the new value stays in effect.
class LanguagePrefsController : public QObject {
    Q_OBJECT
public:
    // Without a store the preferences live in memory and last until the app quits. The store
    // is shared so that a write still running when the controller goes away can finish.
    explicit LanguagePrefsController(std::shared_ptr<LanguagePrefsStore> store = nullptr,
                                     QObject* parent = nullptr);

    // The defaults until load() has finished.
    const LanguagePrefs& prefs() const { return _prefs; }
    QString effectiveExplanationLanguage() const { return _prefs.effectiveExplanationLanguage(); }

    // Reads the store; emits changed() once when done, whether the read worked or not.
    QCoro::Task<void> load();

    // Each setter emits changed() at once when the value differs, and starts a write without
    // waiting for it; an equal value changes nothing and writes nothing.
    void setAll(const LanguagePrefs& prefs);
    void setLearningLanguage(const QString& code);
    // Also stops the explanation language following the learning language.
    void setExplanationLanguage(const QString& code);
    // The chosen explanation language is kept for when following stops again.
    void setExplanationFollowsLearning();

Q_SIGNALS:
    void changed();

private:
    void update(const LanguagePrefs& next);

    std::shared_ptr<LanguagePrefsStore> _store;
    LanguagePrefs _prefs;
};

} // namespace tarvelo::app_core
