#include "bench/capture_programs/terminal_text.h"

namespace tarvelo::bench {
namespace {

int indentOf(const QString& row) {
    int i = 0;
    while (i < row.size() && row[i] == u' ')
        ++i;
    return i;
}

bool blank(const QString& row) {
    return row.trimmed().isEmpty();
}

// Options' names are short.
constexpr int longestName = 20;
// A name this many spaces or more before its description, on a row of their own.
constexpr int nameGap = 4;

// Where the description starts on an option's first row: where the next row starts, two
// spaces or more after the name, or after a name and a wide gap.
int descriptionColumn(const QString& row, const QString& next) {
    const int indent = indentOf(row), nextIndent = indentOf(next);
    if (!blank(next) && nextIndent > indent && nextIndent < row.size() &&
        nextIndent - indent <= longestName + 2) {
        const bool apart =
            row.mid(nextIndent - 2, 2) == QLatin1String("  ") && row[nextIndent] != u' ';
        if (apart)
            return nextIndent;
    }
    const int nameEnd = int(row.indexOf(u' ', indent));
    if (nameEnd < 0 || nameEnd - indent > longestName)
        return -1;
    int start = nameEnd;
    while (start < row.size() && row[start] == u' ')
        ++start;
    return start - nameEnd >= nameGap && start < row.size() ? start : -1;
}

} // namespace

FormattedRows overstruckRows(const QString& formatted) {
    FormattedRows rows;
    for (const QString& line : formatted.split(u'\n')) {
        QString plain, escaped;
        bool bold = false, underline = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            QChar c = line[i];
            bool isBold = false, isUnderline = false;
            while (i + 2 < line.size() && line[i + 1] == u'\b') {
                if (c == u'_' && line[i + 2] != u'_')
                    isUnderline = true;
                else
                    isBold = true;
                c = line[i + 2];
                i += 2;
            }
            if (isBold != bold || isUnderline != underline) {
                escaped += QStringLiteral("\033[0m");
                if (isBold)
                    escaped += QStringLiteral("\033[1m");
                if (isUnderline)
                    escaped += QStringLiteral("\033[4m");
                bold = isBold;
                underline = isUnderline;
            }
            plain += c;
            escaped += c;
        }
        if (bold || underline)
            escaped += QStringLiteral("\033[0m");
        rows.plain << plain;
        rows.escaped << escaped;
    }
    return rows;
}

std::vector<Paragraph> gridParagraphs(const QStringList& rows, int top, int count, QRect grid,
                                      int columns) {
    const double cellWidth = double(grid.width()) / columns;
    const double cellHeight = double(grid.height()) / count;
    std::vector<Paragraph> paragraphs;
    const auto row = [&rows](int i) { return i >= 0 && i < rows.size() ? rows[i] : QString(); };
    int i = top;
    while (i < top + count) {
        if (blank(row(i))) {
            ++i;
            continue;
        }
        // The paragraph's rows: from a start, down while they start at the body's column.
        const int first = i;
        int from = indentOf(row(i));
        const int description = descriptionColumn(row(i), row(i + 1));
        if (description > 0)
            from = description;
        // A first-line indent: the rows after it start further out.
        int body = from;
        if (description < 0 && !blank(row(i + 1)) && indentOf(row(i + 1)) < from)
            body = indentOf(row(i + 1));
        int last = i;
        while (!blank(row(last + 1)) && indentOf(row(last + 1)) == body &&
               descriptionColumn(row(last + 1), row(last + 2)) < 0)
            ++last;
        i = last + 1;
        // Whole paragraphs only, on screen and within the text area's width.
        const bool startsAbove = first == top && first > 0 && !blank(row(first - 1)) &&
                                 indentOf(row(first - 1)) <= indentOf(row(first));
        if (startsAbove || last >= top + count - 1)
            continue;
        Paragraph paragraph;
        for (int r = first; r <= last; ++r) {
            const QString text = row(r);
            int c = r == first ? from : indentOf(text);
            if (text.mid(c, 2) == QLatin1String("* "))
                c += 2;
            while (c < text.size() && c < columns) {
                if (text[c] == u' ') {
                    ++c;
                    continue;
                }
                int end = c;
                while (end < text.size() && text[end] != u' ')
                    ++end;
                paragraph.push_back(
                    {text.mid(c, end - c),
                     QRectF(grid.left() + c * cellWidth, grid.top() + (r - top) * cellHeight,
                            (end - c) * cellWidth, cellHeight),
                     false});
                c = end;
            }
            // A box's borders and a list's stars at the row's ends are no text.
            if (!paragraph.empty() && paragraph.back().text == u"*" &&
                paragraph.back().box.top() == grid.top() + (r - top) * cellHeight)
                paragraph.pop_back();
            if (!paragraph.empty())
                paragraph.back().endsLine = true;
        }
        if (!paragraph.empty())
            paragraphs.push_back(paragraph);
    }
    return paragraphs;
}

} // namespace tarvelo::bench
