// The detector on whole rendered pages of prose, the way a capture sees a reader's window.
#include "capture_native/host/capture/capture_engine/selection_highlight.h"
#include "tests/support/prose_text.h"
#include "tests/support/prose_window.h"

#include <gtest/gtest.h>

using namespace tarvelo::host;
using tarvelo::testing::ProsePage;
using tarvelo::testing::ProseWindow;

namespace {

ProsePage page(const char* family, int pixelSize, bool dark, int columns) {
    ProsePage page;
    page.family = QString::fromLatin1(family);
    page.pixelSize = pixelSize;
    page.dark = dark;
    page.columns = columns;
    const QStringList& all = tarvelo::testing::proseParagraphs();
    for (int k = 0; k < all.size(); ++k)
        page.paragraphs.append(all[(pixelSize + k) % all.size()]);
    return page;
}

std::optional<QRectF> detectOnWord(const QImage& image, const ProseWindow::PlacedWord& word) {
    const QPointF centre = QRectF(word.rect).center();
    return detectSelectionHighlight(image, centre.x() / image.width(),
                                    1.0 - centre.y() / image.height());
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
                const QImage image = window.grab().toImage();
                const auto& words = window.words();
                int found = 0;
                for (size_t i = size % 3; i < words.size(); i += 6)
                    found += detectOnWord(image, words[i]).has_value();
                EXPECT_EQ(found, 0) << family << " " << size << " px " << (dark ? "dark" : "light");
            }
        }
    }
}
