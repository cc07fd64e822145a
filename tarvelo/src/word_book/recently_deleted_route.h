#pragma once

#include "tarvelo/src/word_book/nested_page.h"
#include "tarvelo_app_core/src/word_book/word_book_controller.h"

#include <QList>
#include <QPointer>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarvelo::app_core::design {
class SurfaceHeader;
}

namespace tarvelo::word_book {

class RecentlyDeletedRow;

// The words deleted while the Word Book is open, newest first, each with "Restore"; pushed
// above the Word Book, whose controller it is handed and never owns. Restoring the last one
// goes back. Escape and Ctrl+W go back. Main thread.
class RecentlyDeletedRoute : public NestedPage {
    Q_OBJECT
public:
    struct Dependencies {
        app_core::WordBookController& controller;
        // Takes this page off the surface.
        std::function<void()> pop;
    };

    explicit RecentlyDeletedRoute(Dependencies dependencies, QWidget* parent = nullptr);

    // The rows, top to bottom.
    const QList<RecentlyDeletedRow*>& rows() const { return _rows; }

protected:
    void closeKeyPressed() override;
    void paletteChanged() override;

private:
    void refresh();
    void restore(const QString& wordId);
    void applyPalette();

    QPointer<app_core::WordBookController> _controller;
    std::function<void()> _pop;
    QList<RecentlyDeletedRow*> _rows;

    app_core::design::SurfaceHeader* _header;
    QLabel* _note;
    QLabel* _nothing;
    QScrollArea* _scroll;
    QVBoxLayout* _rowColumn;
};

} // namespace tarvelo::word_book
