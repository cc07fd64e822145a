// The detector on whole rendered pages of prose, the way a capture sees a reader's window.
#include "capture_native/host/capture/capture_engine/selection_highlight.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <gtest/gtest.h>

using namespace tarvelo::host;
using tarvelo::testing::ProsePage;
using tarvelo::testing::ProseWindow;

namespace {

const QColor lightBlue(179, 215, 255);
const QColor dimBlue(38, 79, 120);

ProsePage page(const char* family, int pixelSize, bool dark, int columns) {
    const QStringList& all = tarvelo::testing::proseParagraphs();
    QStringList paragraphs;
    for (int k = 0; k < all.size(); ++k)
        paragraphs.append(all[(pixelSize + k) % all.size()]);
    return tarvelo::testing::prosePage(QString::fromLatin1(family), pixelSize, dark, columns,
                                       paragraphs);
}

// A window's image and the detector's raster of it, drawn once for the many pointers a test
// puts on it.
struct Shot {
    explicit Shot(ProseWindow& window)
        : image(window.grab().toImage())
        , raster(rasterizeForHighlight(image, highlightRasterSide).value()) {}
    QImage image;
    HighlightRaster raster;
};

std::optional<QRectF> detectOnWord(const Shot& shot, const ProseWindow::PlacedWord& word) {
    const QPointF centre = QRectF(word.rect).center();
    return detectSelectionHighlight(shot.image, shot.raster, centre.x() / shot.image.width(),
                                    1.0 - centre.y() / shot.image.height());
}

// The band the page drew behind the selected words on the line of `word`, in window pixels.
QRect bandOnLineOf(const ProseWindow& window, const ProseWindow::PlacedWord& word) {
    const ProsePage::Selection& selection = window.page().selection;
    QRect band;
    for (int i = selection.first; i <= selection.last; ++i) {
        const ProseWindow::PlacedWord& selected = window.words()[size_t(i)];
        if (selected.rect.top() == word.rect.top() && selected.column == word.column)
            band = band.united(selected.rect);
    }
    return band;
}

QRectF inWindowPixels(const QRectF& normalised, const QImage& image) {
    return QRectF(normalised.x() * image.width(),
                  (1.0 - normalised.y() - normalised.height()) * image.height(),
                  normalised.width() * image.width(), normalised.height() * image.height());
}

// The first run of `count` words on one line that starts and ends with a word of three letters
// or more, from the word `from` on; -1 when there is none.
int runOnOneLine(const ProseWindow& window, size_t from, int count) {
    const auto& words = window.words();
    for (size_t i = from; i + size_t(count) <= words.size(); ++i) {
        const auto& first = words[i];
        const auto& last = words[i + size_t(count) - 1];
        if (first.rect.top() == last.rect.top() && first.column == last.column &&
            first.word.size() >= 3 && last.word.size() >= 3)
            return int(i);
    }
    return -1;
}

} // namespace

TEST(SelectionHighlightOnPages, PlainPagesHoldNoSelectionUnderTheirWords) {
    // Light text on a dark ground is the hard case: there the antialiased edges of the glyphs
    // can outnumber the ground around the pointer. Light pages are held to the same.
    const char* const families[] = {"DejaVu Sans", "DejaVu Serif", "Liberation Sans",
                                    "Liberation Serif", "Noto Sans"};
    const int sizes[] = {11, 12, 13, 15, 17, 20};
    for (const char* family : families) {
        for (int size : sizes) {
            for (bool dark : {true, false}) {
                ProseWindow window(page(family, size, dark, 1 + size % 2));
                const Shot shot(window);
                const auto& words = window.words();
                int found = 0;
                for (size_t i = size % 3; i < words.size(); i += 6)
                    found += detectOnWord(shot, words[i]).has_value();
                EXPECT_EQ(found, 0) << family << " " << size << " px " << (dark ? "dark" : "light");
            }
        }
    }
}

TEST(SelectionHighlightOnPages, SelectionBandUnderThePointerGivesTheBandOfItsLine) {
    struct Case {
        const char* name;
        ProsePage page;
        QColor band;
        int words; // selected, the first three on one line; 0: into the next line by three
    };
    const Case cases[] = {
        {"light blue on a light page, small sans", page("DejaVu Sans", 11, false, 1), lightBlue, 4},
        {"light blue on a light page, serif", page("Liberation Serif", 15, false, 2), lightBlue, 3},
        {"yellow on a light page, large", page("Noto Sans", 20, false, 1), QColor(255, 240, 120),
         4},
        {"dim blue on a dark page, two columns", page("Liberation Sans", 12, true, 2), dimBlue, 4},
        {"dim blue on a dark page, one column", page("Noto Sans", 12, true, 1), dimBlue, 5},
        {"steel blue on a dark page, serif", page("DejaVu Serif", 17, true, 1),
         QColor(52, 101, 164), 3},
        {"over two lines of a dark page", page("Liberation Sans", 17, true, 2), dimBlue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProsePage selected = c.page;
        {
            const ProseWindow plain(selected);
            const auto& words = plain.words();
            const int first = runOnOneLine(plain, words.size() / 3, 3);
            ASSERT_GE(first, 0);
            int last = first + c.words - 1;
            if (c.words == 0) {
                last = first;
                while (words[size_t(last)].rect.top() == words[size_t(first)].rect.top())
                    ++last;
                last += 2;
            }
            selected.selection = {first, last, c.band, {}, false};
        }
        ProseWindow window(selected);
        const Shot shot(window);
        const auto& words = window.words();
        for (int i = selected.selection.first; i <= selected.selection.last; ++i) {
            const ProseWindow::PlacedWord& word = words[size_t(i)];
            SCOPED_TRACE(word.word.toStdString());
            const QRect band = bandOnLineOf(window, word);
            // Beside a short word at the band's end, the ground shows close to the pointer.
            if (word.word.size() < 3 &&
                (word.rect.left() == band.left() || word.rect.right() == band.right()))
                continue;
            const auto found = detectOnWord(shot, word);
            ASSERT_TRUE(found.has_value());
            const QRectF rect = inWindowPixels(*found, shot.image);
            // One raster pixel is about 1.4 window pixels; the smoothed edge may fall either way.
            EXPECT_NEAR(rect.left(), band.left(), 3);
            EXPECT_NEAR(rect.right(), band.right() + 1, 3);
            EXPECT_NEAR(rect.top(), band.top(), 3);
            EXPECT_NEAR(rect.bottom(), band.bottom() + 1, 3);
        }
        // Words off the band are plain text on the page.
        for (int offset : {-9, -5, 20, 31}) {
            const int i =
                (offset < 0 ? selected.selection.first : selected.selection.last) + offset;
            EXPECT_FALSE(detectOnWord(shot, words[size_t(i)]).has_value()) << i;
        }
    }
}

TEST(SelectionHighlightOnPages, AMarkBehindOneWordIsNoSelection) {
    // The way a page emphasises a term: a peach mark behind it, the text in its usual colour.
    struct Case {
        const char* name;
        ProsePage page;
        QColor mark;
    };
    const Case cases[] = {
        {"peach on a light page", page("DejaVu Sans", 17, false, 1), QColor(0xFF, 0xDF, 0xB5)},
        {"peach on a light page, small serif", page("Liberation Serif", 13, false, 1),
         QColor(0xFF, 0xDF, 0xB5)},
        {"dim peach on a dark page", page("Noto Sans", 15, true, 1), QColor(0x5B, 0x4E, 0x3F)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProsePage marked = c.page;
        {
            const ProseWindow plain(marked);
            const int word = runOnOneLine(plain, plain.words().size() / 2, 1);
            ASSERT_GE(word, 0);
            marked.selection = {word, word, c.mark, {}, false};
        }
        ProseWindow window(marked);
        EXPECT_FALSE(
            detectOnWord(Shot(window), window.words()[size_t(marked.selection.first)]).has_value());
        // Two words on the same mark are a selection.
        marked.selection.last = marked.selection.first + 1;
        ProseWindow two(marked);
        const auto& second = two.words()[size_t(marked.selection.last)];
        if (second.rect.top() == two.words()[size_t(marked.selection.first)].rect.top()) {
            EXPECT_TRUE(detectOnWord(Shot(two), second).has_value());
        }
    }
}
