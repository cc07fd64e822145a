/*
 * Tests both repair stages against text whose right reading is known. For stage one, drawLine
 * paints a line with Qt and boxes a given reading on the painted glyphs; repairedAsRead then runs
 * the stage on a copy, and the result is compared with the expected text. Some tests move boxes
 * between those two steps, to imitate Tesseract placing them badly. Stage two looks at how lines
 * stand to each other, so its lines come from readLine on a plain grid, without an image. Both
 * stages run as English and share one Tesseract dictionary, started on first use.
 */
#include "platform/text_recognition/repairs/repair_stages.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "tests/support/qstring_printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <tesseract/baseapi.h>

using namespace tarvelo::platform;

namespace {

// A line drawn in a grey image, and the line as Tesseract would give it when it reads `read`
// for it: each symbol of `read` boxed on the ink of the drawn glyph it stands for (drawn
// glyphs `read` leaves out, such as a missing space, are skipped over; glyphs it adds take the
// box of the glyph they sit on).
struct DrawnLine {
    QImage grey;
    InkLine line;
};

DrawnLine drawLine(const QString& drawn, const QString& read, const QString& family, int pixelSize,
                   bool underlined = false) {
    // Two fonts are kept: lineFont, underlined on request, paints the line, while the plain one
    // measures it and paints the single glyphs. Boxed with its underline, a letter would reach
    // down to that stroke and across its whole advance.
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetricsF metrics(font);
    QFont lineFont = font;
    lineFont.setUnderline(underlined);
    const double left = 16, baseline = 2.0 * pixelSize;
    // The canvas leaves room around the text: 16 px on the left, about 24 px on the right, and a
    // baseline two thirds of the way down. At 20 px type the image is 60 px tall with the baseline
    // at 40.
    DrawnLine result{QImage(int(metrics.horizontalAdvance(drawn)) + 40, 3 * pixelSize,
                            QImage::Format_Grayscale8),
                     {}};
    // A new QImage holds undefined pixels, so it is made white before anything is painted on it.
    result.grey.fill(255);
    QPainter painter(&result.grey);
    painter.setFont(lineFont);
    painter.setPen(QColor(24, 24, 24));
    painter.drawText(QPointF(left, baseline), drawn);
    painter.end();

    // Each glyph's box where Tesseract puts it: on its pixels darker than mid-grey.
    std::vector<QRectF> glyphs;
    // Each glyph is painted alone on a blank canvas of the same size, shifted by the advance of
    // the text before it. A neighbour's ink therefore can't widen its box, even where the boxes of
    // two letters overlap in the full line.
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        QImage alone(result.grey.size(), QImage::Format_Grayscale8);
        alone.fill(255);
        QPainter glyphPainter(&alone);
        glyphPainter.setFont(font);
        glyphPainter.setPen(QColor(24, 24, 24));
        glyphPainter.drawText(QPointF(left + metrics.horizontalAdvance(drawn.left(i)), baseline),
                              drawn.mid(i, 1));
        glyphPainter.end();
        // The box starts null and grows by each dark pixel, so a space keeps a null box. Blurred
        // edge pixels of 128 or lighter stay outside, which means a glyph's faint rim can lie just
        // beyond its box.
        QRect box;
        for (int y = 0; y < alone.height(); ++y) {
            for (int x = 0; x < alone.width(); ++x) {
                if (alone.constScanLine(y)[x] < 128)
                    box |= QRect(x, y, 1, 1);
            }
        }
        glyphs.push_back(box);
    }
    InkLine& line = result.line;
    line.text = read;
    // `glyph` walks along `drawn` while the loop goes through `read`. Read "atime" for "a time":
    // the a matches, then the t skips the drawn space and lands on its own glyph.
    qsizetype glyph = 0;
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (read[i] == u' ')
            continue;
        // A letter or digit searches ahead until it finds itself; a mark skips spaces only and
        // then stays on the glyph it meets. A quote read before "The" but not drawn so takes the
        // T's box, and the T still finds its own glyph next. A letter that isn't drawn further on
        // would run to the end and drag the rest of the line with it, so misread letters need
        // expectMisreadingsRepaired instead.
        while (glyph < drawn.size() && drawn[glyph] != read[i] &&
               (drawn[glyph] == u' ' || read[i].isLetterOrNumber()))
            ++glyph;
        // A search that ran off the end falls back to the last glyph, which needs `drawn` not to
        // be empty.
        const QRectF box = glyphs[size_t(std::min(glyph, drawn.size() - 1))];
        line.symbols.push_back({i, i + 1, box, {}});
        line.ink = line.ink.isNull() ? box : line.ink.united(box);
        // Only a match uses a glyph up. In "|/O" read for "I/O" the bar and the slash both sit on
        // the I, and the O then skips past the drawn slash to itself.
        if (glyph < drawn.size() && drawn[glyph] == read[i])
            ++glyph;
    }
    // The last two values are how far the ink rises above and drops below the baseline. They come
    // from the symbols read, not from all that is drawn: with the comma of "in the tutorial," left
    // out of the reading, its tail doesn't count.
    line.row = {baseline, metrics.ascent(), metrics.descent(), baseline - line.ink.top(),
                line.ink.bottom() - baseline};
    return result;
}

// Tesseract's own dictionary, as the recogniser asks it.
const WordCheck& dictionary() {
    // The three statics are set up in this order because each uses the one before. The engine
    // starts once and serves all later calls; should it fail to start, the check calls every word
    // unknown and never queries the engine.
    static tesseract::TessBaseAPI api;
    static const bool started = initTesseract(api, systemTessdataFolder(), QStringLiteral("eng"));
    static const WordCheck isWord = [](const QString& word) {
        return started && api.IsValidWord(word.toUtf8().constData()) != 0;
    };
    return isWord;
}

// The drawn line after the repairs of a line as read.
InkLines repairedAsRead(const DrawnLine& drawn) {
    // The stage changes lines in place, so it works on a copy and the caller's boxes stay
    // available for comparison.
    InkLines lines{drawn.line};
    repairLinesAsRead(lines, drawn.grey, dictionary(),
                      RecognitionLanguage::forLearning(QStringLiteral("en")));
    return lines;
}

// One line to draw, its reading, and the text wanted after stage one. `repaired` may differ from
// `drawn`, as when a bullet is dropped. The last three members have defaults, so a case names a
// face or size only where it matters.
struct Case {
    const char* name;
    const char* drawn;
    const char* read;
    const char* repaired;
    const char* family = "Liberation Sans";
    int pixelSize = 20;
    bool underlined = false; // as a link is
};

void expectRepairs(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnLine drawn = drawLine(QString::fromUtf8(c.drawn), QString::fromUtf8(c.read),
                                         QString::fromLatin1(c.family), c.pixelSize, c.underlined);
        const InkLines repaired = repairedAsRead(drawn);
        // Stage one removes lines that hold nothing but white space, so the count is checked
        // before front() is used. A failed ASSERT leaves this helper and skips the remaining cases
        // of the list.
        ASSERT_EQ(repaired.size(), 1u);
        const InkLine& line = repaired.front();
        EXPECT_EQ(line.text, QString::fromUtf8(c.repaired));
        // Every symbol still stands for its own code unit, in order.
        ASSERT_EQ(qsizetype(line.symbols.size()), line.text.size() - line.text.count(u' '));
        for (size_t i = 0; i < line.symbols.size(); ++i) {
            EXPECT_EQ(line.symbols[i].end - line.symbols[i].start, 1);
            if (i > 0) {
                EXPECT_GT(line.symbols[i].start, line.symbols[i - 1].start);
            }
        }
    }
}

// Lines drawn as `drawn` and read, letter for letter on the glyphs drawn, as `read`: the
// repairs give back what was drawn.
struct Misreading {
    // There is no separate expected text, since the repair must give back `drawn`. Both strings
    // need the same length, because letters are swapped position by position.
    const char* drawn;
    const char* read;
    const char* family;
    int pixelSize;
};

// First reads the line exactly as drawn, so each symbol gets its own glyph's box, and only then
// puts in the misread letters. Passing `read` to drawLine directly would go wrong: a j read for
// the i in "from i to j" would search on and take the real j's box.
void expectMisreadingsRepaired(const std::vector<Misreading>& misreadings) {
    for (const Misreading& m : misreadings) {
        SCOPED_TRACE(m.read);
        const QString drawn = QString::fromUtf8(m.drawn), read = QString::fromUtf8(m.read);
        DrawnLine line = drawLine(drawn, drawn, QString::fromLatin1(m.family), m.pixelSize);
        // Replacing one character by one keeps all offsets valid, so the symbol's start serves as
        // the index into `read` as well.
        for (size_t i = 0; i < line.line.symbols.size(); ++i)
            line.line.setSymbolText(i, read.mid(line.line.symbols[i].start, 1));
        const InkLines repaired = repairedAsRead(line);
        ASSERT_EQ(repaired.size(), 1u);
        EXPECT_EQ(repaired.front().text, drawn);
    }
}

} // namespace

// The joined words are drawn with their space, so the blank is in the pixels though not in the
// reading. The case with two joins also checks that the first split moves the offsets the second
// one uses. "complai nt" is the reverse: the blank is as wide as a word space, but "complaint" is
// a word and has to stay whole.
TEST(RepairLinesAsRead, WordsRunTogetherAreSplitAtAWordWideGap) {
    expectRepairs({
        {"a one-letter word", "for weeks at a time the valley", "for weeks at atime the valley",
         "for weeks at a time the valley"},
        {"a line-initial capital", "A good map tells you", "Agood map tells you",
         "A good map tells you"},
        {"two joins in a line", "a bench in the shade to be seen", "a bench inthe shade tobe seen",
         "a bench in the shade to be seen", "DejaVu Serif", 15},
        {"a small size", "loudly enough to be heard outside", "loudly enough tobe heard outside",
         "loudly enough to be heard outside", "Noto Sans", 13},
        // Some letters stand as wide apart as words now and then.
        {"a word of the language", "carries it without complai nt to the end",
         "carries it without complaint to the end", "carries it without complaint to the end"},
    });
}

TEST(RepairLinesAsRead, AJoinAfterAWordBoxedShortOfItsInkIsSplit) {
    // Tesseract boxes a lone capital a few pixels short of its ink; the gap after it is
    // still where the next word's box says.
    for (const char* family : {"Liberation Sans", "DejaVu Sans"}) {
        SCOPED_TRACE(family);
        DrawnLine drawn = drawLine("how to program in C it is easy to add",
                                   "how to program in C itis easy to add", family, 16);
        // A reference, not a copy: changes to these boxes are what the repair gets to see.
        auto& symbols = drawn.line.symbols;
        const auto capital = std::find_if(symbols.begin(), symbols.end(), [&](const auto& symbol) {
            return drawn.line.text[symbol.start] == u'C';
        });
        ASSERT_NE(capital, symbols.end());
        // Cuts the C's box to its left half, so that what follows the box is first the rest of the
        // C's own ink and only then the real gap.
        capital->ink.setRight(capital->ink.right() - 0.5 * capital->ink.width());
        EXPECT_EQ(repairedAsRead(drawn).front().text, "how to program in C it is easy to add");
    }
}

// With these boxes the blank after the A appears to lie between the s and the p. Trusting them
// would give "As pecial", so the right outcome is to leave the word alone.
TEST(RepairLinesAsRead, AJoinWhoseBoxesSlipOffTheirGlyphsIsNotSplitThere) {
    // Tesseract boxes each letter of the word on the glyph before it, the capital and the s
    // both from the capital's left: its blank after the capital lies after the s's box.
    DrawnLine drawn =
        drawLine("A special problem is the construction of tuples",
                 "Aspecial problem is the construction of tuples", "Liberation Sans", 16);
    auto& symbols = drawn.line.symbols;
    // Goes from the l down to the p, so each letter takes its neighbour's box before that box is
    // overwritten. Counting upwards would copy one box along the whole word.
    for (size_t i = 7; i >= 2; --i)
        symbols[i].ink = symbols[i - 1].ink;
    // The s must take the capital's full box before the next line halves it for the A.
    symbols[1].ink = symbols[0].ink;
    symbols[0].ink.setWidth(symbols[0].ink.width() / 2);
    // The joined words alone: a lone "A" run into its word is split by the dictionary later.
    InkLine line = drawn.line;
    splitJoinedWords(line, LinePixels(drawn.grey, line), dictionary());
    EXPECT_EQ(line.text, "Aspecial problem is the construction of tuples");
}

// The underlined pass matters because the stroke runs on beneath the words and the spaces, so the
// ink no longer breaks off where a word ends.
TEST(RepairLinesAsRead, AWordBoxedOnPartOfItsInkIsBoxedOnAllOfIt) {
    // Tesseract boxes the four first letters of the link on the four last ones.
    for (const bool underlined : {false, true}) {
        SCOPED_TRACE(underlined ? "underlined" : "plain");
        DrawnLine drawn =
            drawLine("support the GNU Readline library.", "support the GNU Readline library.",
                     "Liberation Sans", 16, underlined);
        auto& symbols = drawn.line.symbols;
        const size_t first =
            size_t(std::find_if(symbols.begin(), symbols.end(),
                                [&](const auto& s) { return drawn.line.text[s.start] == u'R'; }) -
                   symbols.begin());
        // Keeps the true boxes for the comparison below, since the next loop overwrites four of
        // them.
        const std::vector<InkLine::Symbol> drawnSymbols = symbols;
        // Puts "Read" on the ink of "line", so the boxes of the word cover just its second half.
        // The source boxes, four further on, are never overwritten by the loop.
        for (size_t k = first; k < first + 4; ++k)
            symbols[k].ink = symbols[k + 4].ink;
        const InkLine repaired = repairedAsRead(drawn).front();
        // Of the four moved letters only the R's left edge is checked, as it is the start of the
        // word's box; where the e, a and d end up is left open. The slack of 1 px allows for edge
        // pixels near mid-grey.
        EXPECT_NEAR(repaired.symbols[first].ink.left(), drawnSymbols[first].ink.left(), 1);
        // Every other word's box stays on its own ink, clear of the spaces.
        for (size_t k = 0; k < symbols.size(); ++k) {
            // The text has nothing to repair, so index k means the same letter before and after.
            // The letters of "line" are checked here too: stretching the word to the left must not
            // disturb its right half.
            if (k < first || k >= first + 4) {
                EXPECT_NEAR(repaired.symbols[k].ink.left(), drawnSymbols[k].ink.left(), 1) << k;
                EXPECT_NEAR(repaired.symbols[k].ink.right(), drawnSymbols[k].ink.right(), 1) << k;
            }
        }
    }
}

// All these lines are read exactly as drawn, so a single added space is a failure. They cover the
// letters most likely to invite one: thin strokes with blank on both sides, and the figure 1,
// which is narrow ink in a digit's full width.
TEST(RepairLinesAsRead, GapsBetweenLettersAreLeftAlone) {
    expectRepairs({
        // Narrow letters stand further apart than others, but not a word space apart.
        {"narrow letters", "ill filling 1111 little lilies", "ill filling 1111 little lilies",
         "ill filling 1111 little lilies"},
        {"narrow serif letters", "ill filling 1111 little lilies", "ill filling 1111 little lilies",
         "ill filling 1111 little lilies", "DejaVu Serif", 17},
        {"kerned capitals", "AVATAR WAVE To Yacht", "AVATAR WAVE To Yacht", "AVATAR WAVE To Yacht"},
        // A figure 1 stands as wide as any digit, in blank.
        {"a year", "The old bridge was built between 1820-1834 from stone",
         "The old bridge was built between 1820-1834 from stone",
         "The old bridge was built between 1820-1834 from stone", "Noto Sans", 17},
        // No word gaps to compare with: the join stays.
        {"one word", "atime", "atime", "atime"},
        {"two words", "at atime", "at atime", "at atime"},
    });
}

// A quote that isn't drawn shares the T's box, because drawLine leaves a mark on the next glyph
// that isn't a space. The real quotes have ink of their own, and that is what tells the two apart.
TEST(RepairLinesAsRead, PhantomOpeningQuotesAreDroppedAndRealOnesKept) {
    expectRepairs({
        {"on a capital's stroke", "The museum opened", "\u2018The museum opened",
         "The museum opened"},
        {"double, on a capital", "The train was late", "\u201cThe train was late",
         "The train was late"},
        {"a real single quote", "\u2018The museum opened\u2019", "\u2018The museum opened\u2019",
         "\u2018The museum opened\u2019"},
        {"a real double quote", "\u201cThe train was late\u201d", "\u201cThe train was late\u201d",
         "\u201cThe train was late\u201d"},
    });
}

// The comma read for a full stop is boxed on the stop's ink, so its shape can be judged. The real
// commas guard the other direction, down to 11 px, where a tail is only a pixel or so long; after
// "guessing" the tail of the g also hangs close by.
TEST(RepairLinesAsRead, FullStopsReadAsCommasArePutBack) {
    expectRepairs({
        {"before a sentence", "slows everything down. Patient bakers",
         "slows everything down, Patient bakers", "slows everything down. Patient bakers"},
        {"at the line's end", "a visible mark.", "a visible mark,", "a visible mark."},
        {"small", "their parents called them home.", "their parents called them home,",
         "their parents called them home.", "Noto Sans", 12},
        {"a real comma", "slows everything down, patient bakers",
         "slows everything down, patient bakers", "slows everything down, patient bakers"},
        {"a real comma, small", "a book is slow, but reading", "a book is slow, but reading",
         "a book is slow, but reading", "DejaVu Sans", 11},
        {"a comma after a descender", "and started guessing, which", "and started guessing, which",
         "and started guessing, which", "DejaVu Sans", 13},
        {"a comma after a descender, larger", "and started guessing, which",
         "and started guessing, which", "and started guessing, which", "Noto Sans", 18},
    });
}

// Both drawings get the same reading and the same kind of wrong box, so nothing but the pixels can
// decide between stop and comma.
TEST(RepairLinesAsRead, ALineEndingCommaBoxedOnTheLetterBeforeIsReadByItsInk) {
    // Tesseract's box of the mark lies on the n before it; the mark's ink is past the line's box.
    for (const char* drawn : {"can be found in the section.", "can be found in the section,"}) {
        SCOPED_TRACE(drawn);
        DrawnLine line = drawLine(drawn, "can be found in the section,", "Liberation Sans", 20);
        auto& symbols = line.line.symbols;
        // Moves the mark onto the n and then pulls the line's right edge back to it, which leaves
        // the mark's ink outside both boxes. A repair that looks no further than the line's box
        // would miss it.
        symbols.back().ink = symbols[symbols.size() - 2].ink;
        line.line.ink.setRight(symbols.back().ink.right());
        EXPECT_EQ(repairedAsRead(line).front().text, QString::fromUtf8(drawn));
    }
}

// The lost mark's ink lies to the right of the last symbol read. A small dot there is added as a
// full stop; a comma, an ellipsis or a whole letter, such as the t missing from "stree", leaves
// the text as it was. A stop that was read must not be added twice.
TEST(RepairLinesAsRead, AFullStopLeftOutAtTheLinesEndIsPutBack) {
    expectRepairs({
        {"lost", "later in the tutorial.", "later in the tutorial", "later in the tutorial."},
        {"lost, small", "for that application.", "for that application", "for that application.",
         "DejaVu Sans", 12},
        {"lost after a digit", "in the year 1820.", "in the year 1820", "in the year 1820."},
        {"lost after a bracket", "to be shifted by one).", "to be shifted by one)",
         "to be shifted by one)."},
        {"a comma is no full stop", "in the tutorial,", "in the tutorial", "in the tutorial"},
        {"an ellipsis is no full stop", "in the tutorial...", "in the tutorial", "in the tutorial"},
        {"a full stop read", "in the tutorial.", "in the tutorial.", "in the tutorial."},
        {"the tail of the last letter", "in the street", "in the stree", "in the stree"},
    });
}

// The restored mark has to match the kind drawn: double, single or straight. The final l missing
// from "hil" is a thin upright stroke much like a straight quote, but it stands on the baseline,
// so it must not become one.
TEST(RepairLinesAsRead, AClosingQuoteLeftOutAtTheLinesEndIsPutBack) {
    expectRepairs({
        {"a double mark", "her father said, \u201cit\u2019s a careful one.\u201d",
         "her father said, \u201cit\u2019s a careful one.",
         "her father said, \u201cit\u2019s a careful one.\u201d"},
        {"a single mark", "about the \u2018quiet move\u2019", "about the \u2018quiet move",
         "about the \u2018quiet move\u2019", "DejaVu Serif", 16},
        {"a straight mark", "and he said \"stop.\"", "and he said \"stop.", "and he said \"stop.\"",
         "DejaVu Sans", 15},
        {"a letter's stem is none", "up on the hill", "up on the hil", "up on the hil"},
    });
}

// Each mark is boxed on the glyph drawn for it, whichever shape was read. Stage one measures the
// marks line by line and then settles the style over all lines; here there is one line, so its own
// ink must be proof enough. Straight marks in several faces and sizes must survive, including
// wedge-shaped ones that taper much as a curly mark does.
TEST(RepairLinesAsRead, CurlyQuotesReadAsStraightOnesAreRestoredAndStraightOnesKept) {
    expectRepairs({
        {"a leaning apostrophe", "Today\u2019s traffic", "Today's traffic", "Today\u2019s traffic",
         "DejaVu Sans", 20},
        {"a leaning apostrophe, serif", "it doesn\u2019t stop", "it doesn't stop",
         "it doesn\u2019t stop", "DejaVu Serif", 17},
        {"an upright apostrophe, a heavy head over a thin tail", "we don\u2019t know",
         "we don't know", "we don\u2019t know", "Liberation Sans", 16},
        // Small: the face's plain l and i tell it is sans, where only a curly mark tapers so.
        {"an upright apostrophe of small sans text", "it still isn\u2019t like this",
         "it still isn't like this", "it still isn\u2019t like this", "Liberation Sans", 18},
        {"a straight apostrophe of small sans text", "it still isn't like this",
         "it still isn't like this", "it still isn't like this", "Liberation Sans", 18},
        {"a straight wedge of small serif text", "it still isn't like this",
         "it still isn't like this", "it still isn't like this", "Liberation Serif", 14},
        {"double quotes open and close", "said \u201cStop,\u201d twice", "said \"Stop,\" twice",
         "said \u201cStop,\u201d twice", "Noto Sans", 18},
        {"single quotes open and close", "the \u2018quiet move\u2019 wins", "the 'quiet move' wins",
         "the \u2018quiet move\u2019 wins", "DejaVu Serif", 17},
        {"a straight apostrophe", "The headmaster's office", "The headmaster's office",
         "The headmaster's office", "DejaVu Sans", 20},
        {"a straight apostrophe, a wedge", "The headmaster's office", "The headmaster's office",
         "The headmaster's office", "Liberation Sans", 20},
        {"a straight apostrophe, serif", "The headmaster's office", "The headmaster's office",
         "The headmaster's office", "Liberation Serif", 18},
        {"a straight apostrophe, small serif", "The headmaster's office", "The headmaster's office",
         "The headmaster's office", "Liberation Serif", 15},
        // Too small to tell: kept as read.
        {"a straight apostrophe, small", "The headmaster's office", "The headmaster's office",
         "The headmaster's office", "Noto Sans", 11},
        {"straight double quotes", "said \"Stop,\" twice", "said \"Stop,\" twice",
         "said \"Stop,\" twice", "Liberation Sans", 15},
    });
}

// The single mark read is boxed on the double one drawn, so the box spans two strokes. The closing
// mark or the apostrophe elsewhere in the line must keep its own count of strokes.
TEST(RepairLinesAsRead, ADoubleMarkReadAsASingleOneIsDouble) {
    expectRepairs({
        {"curly", "said \u201cit\u2019s late\u201d", "said \u2018it's late\u201d",
         "said \u201cit\u2019s late\u201d", "Liberation Sans", 20},
        {"straight", "said \"it is late\"", "said 'it is late\"", "said \"it is late\"",
         "DejaVu Sans", 20},
        {"closing", "it is \u201clate\u201d now", "it is \u201clate\u2019 now",
         "it is \u201clate\u201d now", "DejaVu Serif", 17},
    });
}

TEST(RepairLinesAsRead, ACurlyMarkBoxedOnTheLetterAfterItIsFound) {
    for (const char* family : {"DejaVu Serif", "Noto Sans"}) {
        SCOPED_TRACE(family);
        DrawnLine drawn = drawLine("it doesn\u2019t stop", "it doesn't stop", family, 17);
        auto& symbols = drawn.line.symbols;
        const auto mark = std::find_if(symbols.begin(), symbols.end(), [&](const auto& symbol) {
            return drawn.line.text[symbol.start] == u'\'';
        });
        ASSERT_NE(mark, symbols.end());
        // Puts the apostrophe on the t, as the note on measureQuoteMarks describes. Its search
        // runs from the middle of the n to the middle of the t, so the drawn mark is still within
        // reach.
        mark->ink = std::next(mark)->ink;
        EXPECT_EQ(repairedAsRead(drawn).front().text, "it doesn\u2019t stop");
    }
}

// Hyphen, en dash and em dash are told apart by the bar drawn, whichever of them was read. The
// underlined cases add a second long flat stroke below, which must not be taken for part of the
// dash.
TEST(RepairLinesAsRead, DashesAreReadByTheirLength) {
    expectRepairs({
        {"an en dash read as a hyphen", "between 1820\u20131834 from", "between 1820-1834 from",
         "between 1820\u20131834 from", "DejaVu Sans", 15},
        {"an en dash read as an em dash", "between 1820\u20131834 from",
         "between 1820\u20141834 from", "between 1820\u20131834 from", "Liberation Serif", 18},
        {"an em dash read as a hyphen", "a ledger\u2014some twice", "a ledger-some twice",
         "a ledger\u2014some twice", "Noto Sans", 17},
        {"a hyphen", "a well-known bridge", "a well-known bridge", "a well-known bridge",
         "DejaVu Serif", 13},
        // Its blur meets the next letter's: a column of both is only partly the bar's.
        {"a hyphen against a letter", "as a user-defined function", "as a user-defined function",
         "as a user-defined function", "Liberation Sans", 14},
        // Its blur meets the middle arm of the F, a row higher.
        {"a hyphen after an F", "encoded in UTF-8.", "encoded in UTF-8.", "encoded in UTF-8.",
         "Liberation Serif", 13},
        {"a hyphen of a link", "the Mini-Language", "the Mini-Language", "the Mini-Language",
         "Liberation Sans", 15, true},
        {"an en dash of a link", "in 1820\u20131834", "in 1820-1834", "in 1820\u20131834",
         "DejaVu Sans", 15, true},
    });
}

// The bar takes the I's box, and so does the apostrophe or slash right after it, so the repair has
// to manage with two symbols on one glyph. dropCaretBars runs earlier in the stage and must leave
// these bars for restoreCapitalI to find.
TEST(RepairLinesAsRead, ABarShapedCapitalIIsAnI) {
    expectRepairs({
        {"a word of its own", "so I first have", "so | first have", "so I first have",
         "DejaVu Sans", 17},
        {"before an apostrophe", "and I've stopped", "and |'ve stopped", "and I've stopped",
         "Liberation Sans", 15},
        {"before a slash", "like file I/O, system calls", "like file |/O, system calls",
         "like file I/O, system calls", "Liberation Sans", 15},
        // The bar reaches below the baseline: a separator, not a letter.
        {"a separator", "Home | About", "Home | About", "Home | About", "DejaVu Sans", 17},
    });
}

// Both lines also hold a true j, whose tail drops below the baseline, so changing every lone j to
// an i would fail as well.
TEST(RepairLinesAsRead, AnIReadAsAJIsAnIWhereItsInkStandsOnTheBaseline) {
    expectMisreadingsRepaired({
        {"the slice from i to j consists", "the slice from j to j consists", "Liberation Serif",
         15},
        {"labeled i and j, respectively", "labeled j and j, respectively", "DejaVu Sans", 12},
    });
}

// "May only be available" appears twice with the same reading, face and size but a different
// drawing: once a small m, once a capital. Only the height of the ink can give both answers.
TEST(RepairLinesAsRead, ASmallLetterReadAsACapitalIsSmallAndCapitalsStay) {
    expectMisreadingsRepaired({
        {"may only be available in binary form", "May only be available in binary form",
         "Liberation Sans", 16},
        {"the one saw come over", "the One Saw come over", "DejaVu Serif", 17},
        {"May only be available in binary form", "May only be available in binary form",
         "Liberation Sans", 16},
        {"she met Ann at the Opera", "she met Ann at the Opera", "Noto Sans", 13},
        {"Every new word you meet", "Every new word you meet", "DejaVu Sans", 12},
    });
}

// The em dash is what makes a line count as typeset here: "wait for it..." has none and keeps its
// plain stops. Three stops become one character, so two symbols have to go, which the count in
// expectRepairs checks.
TEST(RepairLinesAsRead, CloseSetFullStopsOfATypesetPageAreAnEllipsis) {
    // Most faces draw an ellipsis as three full stops set close: the page's other marks decide.
    expectRepairs({
        {"at a line's end", "any \u2014 even if it is not used...",
         "any \u2014 even if it is not used...", "any \u2014 even if it is not used\u2026",
         "DejaVu Sans", 15},
        {"between digits", "the indices 0...6 \u2014 and", "the indices 0...6 \u2014 and",
         "the indices 0\u20266 \u2014 and", "Liberation Serif", 17},
        {"on a page of plain marks", "wait for it... and then", "wait for it... and then",
         "wait for it... and then", "DejaVu Sans", 15},
        {"set a monospace cell apart", "x \u2014 ... more", "x \u2014 ... more",
         "x \u2014 ... more", "Liberation Mono", 15},
        {"four of them", "so \u2014 and.... on", "so \u2014 and.... on", "so \u2014 and.... on",
         "DejaVu Sans", 15},
    });
}

// dropListMarker is given the line without its pixels, so it can judge by the marker's text and
// box alone. The space after the marker goes with it, and the text then starts at its first word.
TEST(RepairLinesAsRead, AListItemsBulletIsDroppedAndMarksOfTheTextKept) {
    expectRepairs({
        {"a bullet read as a plus", "\u2022 It can filter mails by their attributes.",
         "+ It can filter mails by their attributes.", "It can filter mails by their attributes."},
        {"a white bullet read as a ring", "\u25e6 the second level", "\u00b0 the second level",
         "the second level", "DejaVu Sans", 22},
        {"a middle dot", "\u00b7 Notes and queries", "\u00b7 Notes and queries",
         "Notes and queries", "DejaVu Serif", 15},
        // Letters sit on the baseline, dashes are flat, quote marks and asterisks sit high.
        {"a one-letter word", "a stray observation", "a stray observation", "a stray observation"},
        {"a letter o", "o the joy of it", "o the joy of it", "o the joy of it", "DejaVu Sans", 16},
        {"a dash", "\u2013 and then none", "\u2013 and then none", "\u2013 and then none"},
        {"a quote mark standing apart", "\u201c Yes,\u201d she said.",
         "\u201c Yes,\u201d she said.", "\u201c Yes,\u201d she said."},
        {"an asterisk", "* Prices include tax.", "* Prices include tax.", "* Prices include tax."},
    });
}

TEST(RepairLinesAsRead, ABulletDrawnJustAboveTheBaselineIsDropped) {
    // A browser draws a list item's disc itself, low: a pixel above the letters' feet.
    DrawnLine drawn = drawLine("\u2022 The directory containing the script",
                               "* The directory containing the script", "DejaVu Sans", 14);
    InkLine::Symbol& bullet = drawn.line.symbols.front();
    QPainter painter(&drawn.grey);
    // Wipes out the font's own bullet, with 1 px more on every side for the blurred rim outside
    // its box.
    painter.fillRect(bullet.ink.adjusted(-1, -1, 1, 1), Qt::white);
    const double size = 0.4 * drawn.line.row.inkAscent;
    // Places the disc's lowest edge 1 px above the baseline. At 14 px type the baseline is at y =
    // 28; were the ink to rise 10 px, the disc would be 4 px across and run from y = 23 to 27. The
    // reading "*" is dropped here because the mark is low, whereas the asterisk that sits high in
    // the test above is kept.
    bullet.ink = QRectF(bullet.ink.left(), drawn.line.row.baseline - 1 - size, size, size);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(24, 24, 24));
    painter.drawEllipse(bullet.ink);
    painter.end();
    EXPECT_EQ(repairedAsRead(drawn).front().text, "The directory containing the script");
}

TEST(RepairLinesAsRead, ACaretBesideALineIsDroppedAndBarLikeLettersAreKept) {
    expectRepairs({
        // A caret is drawn as a bar glyph is: as tall as the row, below the baseline too.
        {"a caret before the line", "|The old lighthouse keeper", "|The old lighthouse keeper",
         "The old lighthouse keeper"},
        {"a caret after the line", "turns out to matter. |", "turns out to matter. |",
         "turns out to matter.", "DejaVu Serif", 17},
        {"a line that starts and ends with thin letters", "I fell ill", "I fell ill", "I fell ill"},
        {"one at the start of a count", "1 in 11", "1 in 11", "1 in 11"},
    });
}

// This local Case hides the one above, as it needs a flag for moving the box.
TEST(RepairLinesAsRead, AnUnderscoreWithoutInkIsDroppedAndARealOneKept) {
    struct Case {
        const char* name;
        const char* drawn;
        const char* read;
        const char* repaired;
        bool inTheSpace; // the underscore's box moved into the blank after the word before it
    };
    const Case cases[] = {
        {"run on to a word", "improves a position.", "improves a_ position.",
         "improves a position.", true},
        {"a word of its own", "and started guessing", "and _ started guessing",
         "and started guessing", true},
        {"a real one", "the file_name here", "the file_name here", "the file_name here", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnLine drawn = drawLine(QString::fromUtf8(c.drawn), QString::fromUtf8(c.read),
                                   QStringLiteral("DejaVu Sans"), 20);
        auto& symbols = drawn.line.symbols;
        const auto mark = std::find_if(symbols.begin(), symbols.end(), [&](const auto& symbol) {
            return drawn.line.text[symbol.start] == u'_';
        });
        ASSERT_NE(mark, symbols.end());
        // drawLine leaves an underscore that isn't drawn on the next letter's ink. The box is
        // moved to start 2 px past the letter before, 2 px wide and from 2 px above the baseline
        // to 1 px below, so that it holds no ink. std::prev needs a symbol before the mark, which
        // these lines have.
        if (c.inTheSpace) {
            const double left = std::prev(mark)->ink.right() + 2;
            mark->ink = QRectF(left, drawn.line.row.baseline - 2, 2, 3);
        }
        EXPECT_EQ(repairedAsRead(drawn).front().text, QString::fromUtf8(c.repaired));
    }
}

namespace {

// A line as read at `top`, each character 10 px wide from `left`, 16 px tall.
InkLine readLine(const QString& text, double top, double left = 20) {
    InkLine line;
    line.text = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u' ')
            continue;
        // Boxes are 8 px wide in 10 px columns, leaving 2 px between letters and 12 px between
        // words. A space gets no box but keeps its column.
        const QRectF box(left + 10 * i, top, 8, 16);
        line.symbols.push_back({i, i + 1, box, {}});
        line.ink = line.ink.isNull() ? box : line.ink.united(box);
    }
    return line;
}

// Stacks the texts 24 px apart, 16 px of letter and 8 px of blank, and runs stage two on them as
// one block. `left` moves the first line alone, so a test can set it in another column than the
// lines below.
QStringList repairedTogether(const QStringList& texts, double left = 20) {
    InkLines lines;
    for (qsizetype i = 0; i < texts.size(); ++i)
        lines.push_back(readLine(texts[i], 20 + 24 * double(i), i == 0 ? left : 20));
    repairLinesReadTogether(lines, RecognitionLanguage::forLearning(QStringLiteral("en")),
                            dictionary());
    QStringList repaired;
    for (const InkLine& line : lines)
        repaired << line.text;
    return repaired;
}

} // namespace

TEST(RepairLinesReadTogether, AQuotesMarkersAreNoTextAndALoneBarIsKeptForAnI) {
    struct Case {
        const char* name;
        QStringList read;
        QStringList repaired;
    };
    const Case cases[] = {
        {"a mail's quote",
         {"> Run it as root,", "> which will delete", "> the old files."},
         {"Run it as root,", "which will delete", "the old files."}},
        {"a deeper quote",
         {">> It was late. > > Then", "> > it rained."},
         {"It was late. > > Then", "it rained."}},
        {"a chat's bars",
         {"| The build failed", "| on the second run."},
         {"The build failed", "on the second run."}},
        {"a plain text's list",
         {"* Some places do not allow it,", "* so it may not apply."},
         {"Some places do not allow it,", "so it may not apply."}},
        {"a bar alone is a capital I misread",
         {"| first have to ask.", "Then we go."},
         {"| first have to ask.", "Then we go."}},
        {"a sign inside the text",
         {"when a > b holds,", "the loop ends."},
         {"when a > b holds,", "the loop ends."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(repairedTogether(c.read), c.repaired);
    }
}

// The soft hyphen marks a broken word for the text built from the lines; a compound's hyphen
// (both parts words, and the dictionary holds the compound with its hyphen) stays.
TEST(RepairLinesReadTogether, AWordBrokenAtALineEndIsMarkedAndACompoundKeepsItsHyphen) {
    struct Case {
        const char* name;
        QStringList read;
        QString firstLine;
        // By default the line starts where the next one does. At 400 it begins far to the right of
        // the second line's 20, so the two can't be parts of one running text.
        double firstLeft = 20;
    };
    const Case cases[] = {
        {"a broken word", {"its posi-", "tional argument"}, QStringLiteral("its posi\u00AD")},
        {"broken where both halves are words",
         {"the com-", "mand line"},
         QStringLiteral("the com\u00AD")},
        {"a typographic hyphen",
         {"the inter\u2010", "preter reads"},
         QStringLiteral("the inter\u00AD")},
        {"a compound", {"a well-", "known name"}, QStringLiteral("a well-")},
        {"another compound", {"a read-", "only file"}, QStringLiteral("a read-")},
        {"a capital after it", {"the pre-", "Unix days"}, QStringLiteral("the pre-")},
        {"capitals after capitals",
         {"the variable POSIXLY_COR-", "RECT is set"},
         QStringLiteral("the variable POSIXLY_COR\u00AD")},
        {"one letter after it", {"a key ESC-", "u turns it off"}, QStringLiteral("a key ESC-")},
        {"a dash apart", {"the end -", "then more"}, QStringLiteral("the end -")},
        {"the next line in another column",
         {"its posi-", "tional argument"},
         QStringLiteral("its posi-"),
         400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first line is compared, because the mark takes the place of its last character:
        // "its posi-" keeps its length and ends in U+00AD. The second half stays on its own line.
        EXPECT_EQ(repairedTogether(c.read, c.firstLeft).front(), c.firstLine);
    }
}

// A plain text's box: its borders start and end the lines at one place.
TEST(RepairLinesReadTogether, ABoxsBordersAreNoText) {
    // Built by hand instead of through repairedTogether, because a box has to be moved before the
    // stage runs.
    InkLines lines{readLine(QStringLiteral("* Some places do not allow it, *"), 20),
                   readLine(QStringLiteral("* so it may not apply. *"), 44)};
    // The second line's border stands under the first's, past its shorter text.
    lines[1].symbols.back().ink.moveLeft(lines[0].symbols.back().ink.left());
    repairLinesReadTogether(lines, RecognitionLanguage::forLearning(QStringLiteral("en")),
                            dictionary());
    EXPECT_EQ(lines[0].text, QStringLiteral("Some places do not allow it,"));
    EXPECT_EQ(lines[1].text, QStringLiteral("so it may not apply."));
}
