/*
 * Shows the deleted entries the controller holds as a scrolling list and lets the user bring them
 * back one by one. The controller is the source of the list: its changed signal runs refresh,
 * which rebuilds the rows from recentlyDeleted. A row's button calls restore with the word's id,
 * restore hands it to the controller, and once nothing is left the page leaves through _pop.
 * Palette changes restyle the page's own texts and background through applyPalette.
 */
#include "tarvelo/src/word_book/recently_deleted_route.h"

#include "tarvelo/src/surface_hosts/palette_watch.h"
#include "tarvelo/src/word_book/page_scroll.h"
#include "tarvelo/src/word_book/recently_deleted_row.h"
#include "tarvelo_app_core/src/design/surface_header.h"
#include "tarvelo_app_core/src/design/text_label.h"

#include <QDateTime>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvelo::word_book {

using app_core::design::applyTextStyle;
using app_core::design::textLabel;

namespace {

constexpr int kListMaxWidth = 900;

} // namespace

RecentlyDeletedRoute::RecentlyDeletedRoute(Dependencies dependencies, QWidget* parent)
    : NestedPage(parent)
    , _controller(&dependencies.controller)
    , _pop(std::move(dependencies.pop)) {
    _header = new app_core::design::SurfaceHeader(
        PaletteWatch::live(), [this] { _pop(); }, QStringLiteral("Word Book"),
        QStringLiteral("Recently deleted"), nullptr, this);
    auto* column = new QWidget;
    column->setMaximumWidth(kListMaxWidth);
    _note = textLabel(column, true);
    _note->setText(QStringLiteral("Deleted words and phrases stay here so you can bring them "
                                  "back. Restoring one keeps its sentences and starts its "
                                  "review fresh."));
    _nothing = textLabel(column);
    _nothing->setText(QStringLiteral("Nothing here."));
    _nothing->setAlignment(Qt::AlignCenter);
    _rowColumn = new QVBoxLayout(column);
    _rowColumn->setContentsMargins(0, 16, 0, 24);
    _rowColumn->setSpacing(10);
    _rowColumn->addWidget(_note);
    _rowColumn->addSpacing(6);
    _rowColumn->addWidget(_nothing);
    // Keeps a short list at the top; the rows are inserted before it.
    _rowColumn->addStretch(1);

    _scroll = layOutScrollingPage(this, _header, column);

    connect(_controller, &app_core::WordBookController::changed, this,
            &RecentlyDeletedRoute::refresh);
    // Both calls use the labels, the scroll area or the row column, so they come after those are
    // built.
    applyPalette();
    refresh();
}

void RecentlyDeletedRoute::refresh() {
    // _controller is a QPointer and reads null once the controller is destroyed; the rows then
    // stay as they are.
    if (!_controller)
        return;
    const std::vector<app_core::WordBookController::Entry> deleted = _controller->recentlyDeleted();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Rows are built afresh, so each shows its age as of this build. The old ones go on a
    // later turn: this may run inside a row's own "Restore".
    for (RecentlyDeletedRow* row : std::as_const(_rows)) {
        _rowColumn->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    _rows.clear();
    // After the note, its spacing and the empty text.
    int at = 3;
    for (const auto& entry : deleted) {
        // The button's callback outlives `deleted`, so it holds its own copy of the id.
        const QString id = entry->word.id;
        auto* row = new RecentlyDeletedRow(
            PaletteWatch::live(), [this, id] { restore(id); }, _rowColumn->parentWidget());
        row->setEntry(*entry, now);
        // The first row goes in at index 3 and the next at 4, so the rows keep the controller's
        // order.
        _rowColumn->insertWidget(at++, row);
        _rows << row;
    }
    _nothing->setVisible(deleted.empty());
}

void RecentlyDeletedRoute::restore(const QString& wordId) {
    if (!_controller)
        return;
    _controller->restoreEntry(wordId);
    // Asks the controller rather than counting _rows, so the answer doesn't depend on whether
    // refresh has run yet.
    if (_controller->recentlyDeleted().empty())
        _pop();
}

void RecentlyDeletedRoute::closeKeyPressed() {
    _pop();
}

void RecentlyDeletedRoute::paletteChanged() {
    applyPalette();
}

void RecentlyDeletedRoute::applyPalette() {
    const auto& palette = chromePalette();
    paintScrollBackground(_scroll, palette.background);
    applyTextStyle(_note, palette.chrome(13, palette.ink3));
    applyTextStyle(_nothing, palette.body(16, palette.ink3));
}

} // namespace tarvelo::word_book
