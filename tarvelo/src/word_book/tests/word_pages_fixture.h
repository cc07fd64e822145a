#pragma once

#include "tarvelo/src/word_book/context_card.h"
#include "tarvelo/src/word_book/recently_deleted_route.h"
#include "tarvelo/src/word_book/row_elements.h"
#include "tarvelo/src/word_book/tests/word_book_screen_fixture.h"
#include "tarvelo/src/word_book/word_detail_route.h"

#include <QPlainTextEdit>

namespace tarvelo::word_book::testing {

// The Word Book surface with its pages pushed above it, driven as a person drives them:
// rows and buttons clicked, keys pressed, transitions waited out.
class WordPagesTest : public WordBookScreenTest {
protected:
    using WordBookScreenTest::WordBookScreenTest;

    // Clicks the listed row of `unit` and waits until its page has slid in and loaded.
    WordDetailRoute* openWord(const QString& unit) {
        WordBookRow* target = nullptr;
        for (WordBookRow* row : screen->findChildren<WordBookRow*>())
            if (row->isVisibleTo(screen.get()) && row->entry()->word.surfaceUnit == unit)
                target = row;
        EXPECT_TRUE(target) << unit.toStdString();
        if (!target)
            return nullptr;
        click(target);
        auto* page = settledTop<WordDetailRoute>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitUntil([&] {
            const app_core::EntryList& listed = screen->controller().listed();
            for (int i = 0; i < listed.size(); ++i) {
                if (listed.at(i)->word.surfaceUnit == unit && listed.at(i)->detailLoaded)
                    return true;
            }
            return false;
        }));
        tarvelo::testing::drainEvents();
        return page;
    }

    // The navigator's top page once it has slid into place.
    template <typename Page> Page* settledTop() {
        Page* page = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            page = qobject_cast<Page*>(navigator->top());
            return page && page->pos().x() == 0 && page->isVisible();
        }));
        return page;
    }

    // Waits until `page` has left the surface and gone.
    void waitGone(QWidget* page) {
        QPointer<QWidget> watched(page);
        // Pages that leave at once are deleted on a later turn of the event loop.
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        }));
        tarvelo::testing::drainEvents();
    }

    // The word page's sentence cards, top to bottom.
    QList<ContextCard*> cards(QWidget* page) const {
        QList<ContextCard*> found;
        for (ContextCard* card : page->findChildren<ContextCard*>())
            if (card->isVisibleTo(page))
                found << card;
        std::sort(found.begin(), found.end(), [](ContextCard* a, ContextCard* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        return found;
    }

    // What a card shows: its sentence, then its labels and buttons, joined by " | ".
    QString shown(ContextCard* card) const {
        QStringList parts;
        for (HighlightedSentence* sentence : card->findChildren<HighlightedSentence*>())
            if (sentence->isVisibleTo(card))
                parts << sentence->text();
        for (QWidget* child : card->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(card))
                continue;
            if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty())
                parts << label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(child))
                parts << QStringLiteral("[%1]").arg(button->text());
        }
        return parts.join(QStringLiteral(" | "));
    }

    static std::string line(const QString& text) { return text.toStdString(); }
};

} // namespace tarvelo::word_book::testing
