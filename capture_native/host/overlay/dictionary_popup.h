#pragma once

#include "capture_native/host/overlay/overlay_colours.h"
#include "platform/dictionary/dictionary.h"

#include <QLabel>
#include <QWidget>

namespace tarvelo::host {

// A small window beside the unit with the dictionary's entries for a word: "Looking up…"
// while it asks, "No dictionary installed" when none answers. It closes on a click
// elsewhere and is one of Tarvelo's own windows. It takes its colours from `colours`, which
// must outlive it. Main thread.
class DictionaryPopup : public QWidget {
    Q_OBJECT
public:
    DictionaryPopup(QWidget* parent, OverlayColours& colours);
    ~DictionaryPopup() override;

    // Shows the popup at `anchor` (global) and looks `word` up; a newer look-up replaces
    // an older one whose answer is then dropped. No dictionary: none is installed.
    void lookUp(platform::Dictionary* dictionary, const QString& word, const QPoint& anchor);
    QString shownText() const { return _body->text(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> run(platform::Dictionary* dictionary, QString word, quint64 generation);
    void showBody(const QString& text);

    QLabel* _title;
    QLabel* _body;
    QColor _background;
    QColor _border;
    quint64 _generation = 0;
    quint32 _windowId = 0;
};

// What the popup shows for an answer.
QString dictionaryText(const QString& word, const platform::DictionaryLookup& lookup);

} // namespace tarvelo::host
