/*
 * Shows the dictionary entries for one word in a popup. A look-up puts up the word with a waiting
 * text at once, then a coroutine asks the dictionary and replaces that text with the formatted
 * answer. A generation counter ties an answer to the look-up that asked for it. The colours come
 * from a palette callback, which stores them for painting, and the window's id stays registered
 * from construction to destruction.
 */
#include "capture_native/host/overlay/dictionary_popup.h"

#include "capture_native/host/capture/own_windows/own_windows.h"
#include "capture_native/host/overlay/overlay_fonts.h"
#include "capture_native/host/overlay/overlay_rows.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvelo::host {

QString dictionaryText(const QString& word, const platform::DictionaryLookup& lookup) {
    using Status = platform::DictionaryLookup::Status;
    if (lookup.status == Status::Unavailable)
        return QStringLiteral("No dictionary installed");
    // An answer with no definitions counts as no entry, whatever its status says.
    if (lookup.status == Status::NotFound || lookup.definitions.isEmpty())
        return QStringLiteral("No entry for “") + word + QStringLiteral("”.");
    QStringList parts;
    // An entry without a description is headed by its database name: entries described "A" and "",
    // the second from database "b", give "A", its text, a blank line, "b", its text.
    for (const platform::DictionaryDefinition& definition : lookup.definitions)
        parts << (definition.description.isEmpty() ? definition.database : definition.description) +
                     QStringLiteral("\n") + definition.text.trimmed();
    return parts.join(QStringLiteral("\n\n"));
}

DictionaryPopup::DictionaryPopup(QWidget* parent, OverlayColours& colours)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("dictionaryPopup"));
    setFixedWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    _title = makePlainLabel(QString(), overlaySerifFont(17, QFont::DemiBold), colours,
                            &OverlayPalette::ink);
    layout->addWidget(_title);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    _body = makePlainLabel(QString(), overlaySystemFont(13, QFont::Normal), colours,
                           &OverlayPalette::ink2, true);
    _body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(_body);
    // The scroll area fills its page with the desktop's window colour, which is black in a
    // dark desktop: the popup paints the whole sheet itself.
    _body->setAutoFillBackground(false);
    scroll->setMaximumHeight(320);
    layout->addWidget(scroll);
    colours.paint(this, [](DictionaryPopup& popup, const OverlayPalette& palette) {
        // No compositor to blend with: the wash is painted opaque.
        popup._background = QColor(palette.tint.red(), palette.tint.green(), palette.tint.blue());
        popup._border = palette.saveEdge;
        popup.update();
    });
    // winId() creates the native window if there is none yet, so the id is registered before the
    // popup is first shown.
    _windowId = quint32(winId());
    registerOwnWindow(_windowId);
}

DictionaryPopup::~DictionaryPopup() {
    unregisterOwnWindow(_windowId);
}

void DictionaryPopup::lookUp(platform::Dictionary* dictionary, const QString& word,
                             const QPoint& anchor) {
    _title->setText(word);
    showBody(QStringLiteral("Looking up…"));
    move(anchor);
    show();
    // Looking up a second word raises the count from 1 to 2, so a late answer to the first, still
    // carrying 1, is dropped.
    run(dictionary, word, ++_generation);
}

// The word is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<> DictionaryPopup::run(platform::Dictionary* dictionary, QString word,
                                   quint64 generation) {
    QPointer<DictionaryPopup> self(this);
    platform::DictionaryLookup lookup;
    if (dictionary)
        lookup = co_await dictionary->define(word);
    // The popup may have been destroyed during the wait, so the pointer is tested before the
    // generation is read through it.
    if (!self || self->_generation != generation)
        co_return;
    self->showBody(dictionaryText(word, lookup));
}

void DictionaryPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _background);
    painter.setPen(_border);
    // A one-pixel pen draws one pixel past the rectangle's width and height; without the shrink
    // the right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DictionaryPopup::showBody(const QString& text) {
    _body->setText(text);
    adjustSize();
}

} // namespace tarvelo::host
