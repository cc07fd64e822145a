/*
 * Draws text in named fonts and checks how fixed-width text is handled, from measuring the
 * character cell, through choosing the region around the pointer, to the lines a capture returns.
 * drawn renders the lines and keeps the metrics it used, so that cell can turn a line and column
 * into a pixel to point at. The earlier tests call the grid and region functions on that image
 * directly; the last two put it in a fake window and run CaptureEngine over it. Qt substitutes
 * another face for a missing family, so the expectations need the named fonts installed.
 */
#include "capture_native/host/capture/capture_engine/capture_engine.h"
#include "capture_native/host/capture/capture_engine/character_grid.h"
#include "capture_native/host/capture/capture_engine/recognition_region.h"
#include "platform/window_capture/fake_window_system.h"
#include "tests/support/async_wait.h"
#include "tests/support/qstring_printer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tarvelo::host;
using namespace tarvelo::platform;
using tarvelo::testing::awaitTask;

namespace {

// A paragraph justified as a manual page's formatter sets it in a terminal: double spaces
// where the lines needed them, which here line up through every line after its 18th column.
const QStringList justified{
    QStringLiteral("The  archive  tool  reads every file named on its command line, and"),
    QStringLiteral("writes them in one  stream  after  another,  keeping the owner, the"),
    QStringLiteral("mode  and the time  of each file beside its  contents,  so that the"),
    QStringLiteral("same   tree  comes  back  whole  when  the stream is read again  on"),
    QStringLiteral("another   machine.  Names  longer  than the old limit are kept   in"),
    QStringLiteral("extra headers that  older readers skip with a  warning, so that all"),
    QStringLiteral("archives      open  everywhere."),
};

// An option list: each option's name, and its description in a column of its own.
const QStringList options{
    QStringLiteral("-c      Reads the commands from the first argument that is no option"),
    QStringLiteral("        and runs them before it exits, as a script would be run."),
    QStringLiteral("-i      Makes the shell interactive whatever its input is, so that"),
    QStringLiteral("        it prompts before it reads each command and keeps history."),
    QStringLiteral("-l      Makes the shell act as if it had been started by the login"),
    QStringLiteral("        program, reading the files a login shell reads at start."),
};

struct Text {
    QImage image;
    QFontMetricsF metrics;
    int left;
    int firstBaseline;
    int pitch;

    // The middle of column `column` of line `line`, in image pixels.
    QPoint cell(int line, int column) const {
        // The advance of "M" serves for every column, which holds only in a fixed-width face. The
        // extra half column hits the middle of the cell, and a third of the ascent above the
        // baseline puts the point within the small letters, not between two rows.
        return QPoint(int(left + metrics.horizontalAdvance(QLatin1Char('M')) * (column + 0.5)),
                      firstBaseline + pitch * line - int(metrics.ascent() / 3));
    }
};

Text drawn(const QStringList& lines, const char* family, int pixelSize) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    // Each line adds 20 px plus the font size to the height, more than the pitch it takes up, so
    // the last row still fits. Seven lines at 14 px get 80 + 140 + 98 = 318 px.
    Text text{QImage(900, 80 + 20 * int(lines.size()) + pixelSize * int(lines.size()),
                     QImage::Format_Grayscale8),
              QFontMetricsF(font), 40, 50, int(std::ceil(QFontMetricsF(font).height()))};
    text.image.fill(255);
    QPainter painter(&text.image);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(text.left, text.firstBaseline + text.pitch * i, lines[i]);
    return text;
}

std::vector<TextRow> rowsOf(const QImage& grey) {
    return textRows(inkPerRow(grey, groundLevel(grey), 0, grey.width()));
}

} // namespace

TEST(CharacterGrid, TheCellsOfAFixedWidthFaceAreFoundAndAProportionalFaceHasNone) {
    struct Case {
        const char* family;
        int pixelSize;
        bool fixedWidth;
    };
    const Case cases[] = {
        {"DejaVu Sans Mono", 13, true},  {"DejaVu Sans Mono", 16, true},
        {"Liberation Mono", 14, true},   {"DejaVu Sans", 14, false},
        {"Liberation Serif", 16, false}, {"Noto Sans", 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family + std::to_string(c.pixelSize));
        const Text text = drawn(justified, c.family, c.pixelSize);
        const std::vector<TextRow> rows = rowsOf(text.image);
        ASSERT_EQ(rows.size(), size_t(justified.size()));
        const auto cell = characterCellWidth(text.image, groundLevel(text.image), rows, 0,
                                             text.image.width(), rowSpacing(rows).height);
        EXPECT_EQ(cell.has_value(), c.fixedWidth);
        // A missing cell has already failed above and must not be dereferenced; a proportional
        // face has no single width to compare with.
        if (cell && c.fixedWidth) {
            EXPECT_NEAR(*cell, text.metrics.horizontalAdvance(QLatin1Char('M')), 0.3);
        }
    }
}

TEST(RecognitionRegion, SpacesLinedUpInFixedWidthTextAreNoGutterButAColumnOfItsOwnIsOne) {
    for (const char* family : {"DejaVu Sans Mono", "Liberation Mono"}) {
        SCOPED_TRACE(family);
        const Text paragraph = drawn(justified, family, 14);
        const int lineEnd = int(paragraph.left + paragraph.metrics.horizontalAdvance(justified[0]));
        // Columns 6 and 40 of this line are the "a" of "and" and the "i" of "its", one on each
        // side of the spaces that line up. From both, the region must span the whole line, which
        // shows that those spaces did not split it.
        for (const int column : {6, 40}) {
            const auto region = regionAroundPointer(paragraph.image, paragraph.cell(2, column));
            ASSERT_TRUE(region);
            EXPECT_LE(region->left, paragraph.left);
            EXPECT_GE(region->right, lineEnd);
        }
        // The descriptions' rows have no name beside them: theirs is a column apart.
        const Text list = drawn(options, family, 14);
        const auto region = regionAroundPointer(list.image, list.cell(1, 20));
        ASSERT_TRUE(region);
        // "-c" fills columns 0 and 1 and the description starts at column 8. The left edge must
        // therefore fall in the blank columns between them, or at most half a cell into the
        // description's first letter.
        EXPECT_GE(region->left, list.cell(0, 2).x());
        EXPECT_LE(region->left, list.cell(0, 8).x());
    }
}

namespace {

// An option's name on a row of its own, over its description: a label, not the start of the
// description's first sentence.
TEST(RecognitionRegion, ALabelOnARowOfItsOwnOverTheTextItHangsOverIsAParagraphApart) {
    const QStringList labelled{
        QStringLiteral("--no-recursion"),
        QStringLiteral("        Avoids descending into directories when it reads them, and"),
        QStringLiteral("        reads only the names given on its command line."),
        QStringLiteral("--one-file-system"),
        QStringLiteral("        Stays in the file system of each name given, as a backup"),
        QStringLiteral("        program would, and skips the mounts below it."),
    };
    const Text text = drawn(labelled, "Liberation Mono", 14);
    const auto region = regionAroundPointer(text.image, text.cell(2, 20));
    ASSERT_TRUE(region);
    // The region reports all six rows, while first and last, both inclusive, pick out the
    // pointer's paragraph, rows 1 and 2. The flags make each label, at 0 and 3, a paragraph of its
    // own, with another starting right below it at 1 and 4.
    ASSERT_EQ(region->rows.size(), 6u);
    EXPECT_EQ(region->first, 1u);
    EXPECT_EQ(region->last, 2u);
    EXPECT_EQ(region->startsParagraph, (std::vector<bool>{true, true, false, true, true, false}));
}

// The lines real Tesseract reads around the pointer on `text`, in a window at (100, 100).
QStringList linesRead(const Text& text, QPoint pointer) {
    auto windows = std::make_shared<FakeWindowSystem>();
    windows->pointerAt = QPoint(100, 100) + pointer;
    windows->screenList = {{7, QStringLiteral("Main"), QRect(0, 0, 1920, 1080), true, 1.0}};
    WindowDescription window;
    window.id = 42;
    // The frame has the image's size, so image pixels map one to one to the screen and the pointer
    // only needs the window's corner added.
    window.frame = QRect(QPoint(100, 100), text.image.size());
    window.viewable = true;
    windows->windowList = std::vector<WindowDescription>{window};
    windows->image = text.image.convertToFormat(QImage::Format_RGB32);
    CaptureEngine engine{windows, RecognizerPool::tesseract(2)};
    // A timeout becomes a map with neither lines nor an error, so the check below passes and the
    // caller's comparison of the lines fails instead. That check is an EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    const QVariantMap snapshot =
        awaitTask(engine.captureSnapshot()).value_or(QVariantMap{{"timeout", true}});
    EXPECT_FALSE(snapshot.contains("error")) << snapshot.value("error").toString().toStdString();
    QStringList lines;
    // simplified() folds the double spaces of justified text into single ones, so expected strings
    // have one space between words.
    for (const QVariant& line : snapshot.value("lines").toList())
        lines << line.toMap().value("text").toString().simplified();
    return lines;
}

} // namespace

// Through real Tesseract: the pointer's line is read whole, past the spaces that line up.
TEST(FixedWidthCapture, AJustifiedParagraphOfATerminalIsReadWhole) {
    const Text text = drawn(justified, "Liberation Mono", 14);
    const QStringList lines = linesRead(text, text.cell(2, 8));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("mode and the time of each file beside its contents, so that the")))
        << lines.join(QLatin1Char('\n')).toStdString();
}

// A word a manual's formatter broke at a line's end reads marked as broken, and a quoted
// mail's markers are no part of its lines.
TEST(FixedWidthCapture, AHyphenatedWordIsMarkedBrokenAndQuoteMarkersAreDropped) {
    const QStringList quoted{
        QStringLiteral("> Every name given after the options is a posi-"),
        QStringLiteral("> tional argument, and the shell keeps them in"),
        QStringLiteral("> order for the script that it runs."),
    };
    const Text text = drawn(quoted, "DejaVu Sans Mono", 15);
    // The hyphen drawn after "posi" comes back as U+00AD, a soft hyphen, which simplified() leaves
    // in place. The whole list is compared, so an extra line or a leftover ">" fails too.
    EXPECT_EQ(linesRead(text, text.cell(1, 12)),
              (QStringList{QStringLiteral("Every name given after the options is a posi\u00AD"),
                           QStringLiteral("tional argument, and the shell keeps them in"),
                           QStringLiteral("order for the script that it runs.")}));
}
