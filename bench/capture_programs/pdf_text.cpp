/*
 * Has pdftotext write a PDF's layout as XML, reads pages, blocks, lines and words from it, and
 * makes paragraphs placed on the screen. The pages from pdfTextLayer go one at a time to
 * pdfParagraphs, which sets the scale and splits headings off, and all together to pdfCompounds,
 * whose set has the form sentenceWords takes to rejoin words broken at a line's end. Nothing is
 * kept between calls.
 */
#include "bench/capture_programs/pdf_text.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <stdexcept>

namespace tarvelo::bench {
namespace {

// Lines of one paragraph differ in height by less than this share.
constexpr double sameHeight = 0.15;
// A line ending before this share of the block's width may be a heading.
constexpr double shortLine = 0.7;

QRectF boxOf(const QXmlStreamAttributes& attributes) {
    const auto at = [&attributes](const char* name) {
        return attributes.value(QString::fromLatin1(name)).toDouble();
    };
    return QRectF(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
}

// The line must hold a word, as back() on an empty vector is undefined. Any last character but a
// letter or digit counts, a bracket or hyphen too.
bool endsInPunctuation(const PdfLine& line) {
    const QString last = line.words.back().text;
    return !last.isEmpty() && !last.back().isLetterOrNumber();
}

} // namespace

std::vector<PdfPage> pdfTextLayer(const QString& file) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("layer.html"));
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), file, out});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        throw std::runtime_error("pdftotext cannot read " + file.toStdString());
    QFile layer(out);
    if (!layer.open(QIODevice::ReadOnly))
        throw std::runtime_error("pdftotext wrote no text layer");
    std::vector<PdfPage> pages;
    QXmlStreamReader xml(&layer);
    // Each element goes into the newest one of the level above, so document order alone gives the
    // nesting. One that comes before any parent is skipped.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("page")) {
            pages.push_back({QSizeF(xml.attributes().value(QLatin1String("width")).toDouble(),
                                    xml.attributes().value(QLatin1String("height")).toDouble()),
                             {}});
        } else if (name == QLatin1String("block") && !pages.empty()) {
            pages.back().blocks.push_back({});
        } else if (name == QLatin1String("line") && !pages.empty() &&
                   !pages.back().blocks.empty()) {
            pages.back().blocks.back().lines.push_back({{}, boxOf(xml.attributes())});
        } else if (name == QLatin1String("word") && !pages.empty() &&
                   !pages.back().blocks.empty() && !pages.back().blocks.back().lines.empty()) {
            // The box is taken first: readElementText moves the reader on to the word's end tag,
            // where its attributes are gone.
            const QRectF box = boxOf(xml.attributes());
            pages.back().blocks.back().lines.back().words.push_back({xml.readElementText(), box});
        }
    }
    return pages;
}

std::vector<Paragraph> pdfParagraphs(const PdfPage& page, QPointF origin, double dotsPerInch) {
    // Points are 1/72 inch: at 144 dots per inch the scale is 2, and a word 100 points from the
    // page's left lands 200 pixels right of the origin.
    const double scale = dotsPerInch / 72;
    const auto onScreen = [&](const QRectF& box) {
        return QRectF(origin + box.topLeft() * scale, box.size() * scale);
    };
    std::vector<Paragraph> paragraphs;
    for (const PdfBlock& block : page.blocks) {
        double left = 1e9, right = 0;
        for (const PdfLine& line : block.lines) {
            left = std::min(left, line.box.left());
            right = std::max(right, line.box.right());
        }
        Paragraph paragraph;
        for (size_t i = 0; i < block.lines.size(); ++i) {
            const PdfLine& line = block.lines[i];
            if (line.words.empty())
                continue;
            if (i > 0 && !paragraph.empty()) {
                const PdfLine& above = block.lines[i - 1];
                const bool otherHeight = std::abs(line.box.height() - above.box.height()) >
                                         sameHeight * above.box.height();
                // In a block from 100 to 500 the line above must end before 380 (100 + 0.7 * 400).
                // The check for words comes first because endsInPunctuation needs one.
                const bool heading = !above.words.empty() && !endsInPunctuation(above) &&
                                     above.box.right() < left + shortLine * (right - left) &&
                                     line.words.front().text.front().isUpper();
                if (otherHeight || heading) {
                    paragraphs.push_back(paragraph);
                    paragraph.clear();
                }
            }
            for (const PdfWord& word : line.words)
                paragraph.push_back({word.text, onScreen(word.box), false});
            // Lets sentenceWords tell a hyphen that breaks a word from one inside a line.
            paragraph.back().endsLine = true;
        }
        if (!paragraph.empty())
            paragraphs.push_back(paragraph);
    }
    return paragraphs;
}

QSet<QString> pdfCompounds(const std::vector<PdfPage>& pages) {
    QString text;
    for (const PdfPage& page : pages) {
        for (const PdfBlock& block : page.blocks) {
            for (const PdfLine& line : block.lines) {
                // The space keeps a word broken over two lines apart: "exam- ple" gives no
                // compound, "well-known" does.
                for (const PdfWord& word : line.words)
                    text += word.text + u' ';
            }
        }
    }
    return hyphenatedWords(text);
}

} // namespace tarvelo::bench
