/*
 * Runs a script inside the page to find words of prose and converts their places to screen pixels.
 * The script scrolls, waits two animation frames so that the new position is laid out, and walks
 * the text nodes of each block, remembering node and offset for every character it keeps. It cuts
 * that text into sentences and measures each word with a DOM range. What comes back is in CSS
 * pixels, with the pixel ratio and the viewport's origin, and the C++ side does the scaling.
 */
#include "bench/capture_web/dom_words.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace tarvelo::bench {
namespace {

// Collects the words, in CSS pixels of the viewport, with the device pixel ratio.
const char* const wordsScript = R"JS(
(async (blockShare, main) => {
  const blocks = [...document.querySelectorAll(`${main} p, ${main} li`)].filter(
      b => !(b.tagName === 'LI' && b.querySelector('p')) &&
           !b.closest('table, pre, nav, .admonition, .note, .tip, .warning, .caution, ' +
                      '.important, .sidebar, .toc, #toc, .navheader, .navfooter, .listingblock, ' +
                      '.literalblock, #quickview, .toplang, .bottomlang, #footer'));
  if (!blocks.length)
    return {words: [], ratio: devicePixelRatio, left: 0, top: 0};
  const start = blocks[Math.min(blocks.length - 1, Math.floor(blockShare * blocks.length))];
  window.scrollTo(0, start.getBoundingClientRect().top + window.scrollY - 40);
  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  const inside = r => r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
  const terminator = /[.!?\u2026]/, closer = /["'\u2019\u201d)\]]/;
  const abbreviation = /(^|[\s(])(e\.g|i\.e|etc|vs|cf|[A-Za-z])$/;
  const wordShape = /^[\p{L}\p{N}]+(['\u2019][\p{L}\p{N}]+)*$/u;
  const words = [];
  for (const block of blocks) {
    if (!inside(block.getBoundingClientRect()) && block.getBoundingClientRect().top > innerHeight)
      break;
    // The block's text as rendered: white space collapsed, each character with its place.
    const chars = [];
    const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (let node; (node = walker.nextNode());) {
      const code = !!node.parentElement.closest('code, kbd, pre, sup, .pre');
      for (let i = 0; i < node.data.length; ++i) {
        const c = /\s/.test(node.data[i]) ? ' ' : node.data[i];
        if (c === ' ' && (chars.length === 0 || chars[chars.length - 1].c === ' '))
          continue;
        chars.push({c, node, offset: i, code});
      }
    }
    while (chars.length && chars[chars.length - 1].c === ' ')
      chars.pop();
    const text = chars.map(x => x.c).join('');
    const range = (from, to) => {
      const r = document.createRange();
      r.setStart(chars[from].node, chars[from].offset);
      r.setEnd(chars[to - 1].node, chars[to - 1].offset + 1);
      return r;
    };
    let from = 0, doubtful = false;
    for (let i = 0; i < text.length; ++i) {
      if (!terminator.test(text[i]))
        continue;
      let end = i + 1;
      while (end < text.length && closer.test(text[end]))
        ++end;
      if (end < text.length && text[end] !== ' ')
        continue;
      if (end < text.length && abbreviation.test(text.slice(from, i))) {
        doubtful = true;
        continue;
      }
      const sentence = text.slice(from, end);
      const whole = [...range(from, end).getClientRects()].every(inside);
      if (!doubtful && whole && !chars.slice(from, end).some(x => x.code)) {
        for (const m of sentence.matchAll(/[^\s\-\u2010-\u2015]+/g)) {
          const bare = m[0].match(/^[^\p{L}\p{N}]*(.*?)[^\p{L}\p{N}]*$/u)[1];
          if (!wordShape.test(bare))
            continue;
          const at = from + m.index + m[0].indexOf(bare);
          const rects = range(at, at + bare.length).getClientRects();
          if (rects.length !== 1)
            continue;
          const r = rects[0];
          words.push({word: bare, sentence, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2});
        }
      }
      from = end + 1;
      doubtful = false;
      i = end;
    }
  }
  // The viewport's place on the screen: the window's frame, if any, is as wide at the sides
  // as at the bottom, and the rest of it is on top.
  const side = (outerWidth - innerWidth) / 2;
  return {words, ratio: devicePixelRatio, left: screenX + side,
          top: screenY + outerHeight - innerHeight - side};
})
)JS";

// Only colours change, so the layout and the words' places stay as they were. The !important marks
// let the rule win over ordinary rules of the page, however specific.
const char* const darkStyle =
    "(() => { const s = document.createElement('style');"
    " s.textContent = '*{background-color:#1e2024!important;color:#d6d6d2!important;"
    "border-color:#44464c!important}';"
    " document.head.appendChild(s); })()";

} // namespace

// The first block is number floor(blockShare * count), capped at the last: 0.25 of 40 blocks gives
// index 10. An abbreviation before a space makes the running sentence doubtful: in "See e.g. this.
// Then go." the first sentence is dropped and "Then go." is kept.
std::vector<DomWord> visibleProseWords(ChromiumPage& page, double blockShare, const QString& main) {
    // The script is a function in parentheses, and the text appended here calls it. `main` is
    // pasted between single quotes, so it must hold neither a quote nor a backslash. The call
    // yields a promise, which `evaluate` awaits.
    const QJsonObject found = page.evaluate(QString::fromLatin1(wordsScript) +
                                            QStringLiteral("(%1, '%2')").arg(blockShare).arg(main))
                                  .toObject();
    const double ratio = found[QLatin1String("ratio")].toDouble(1);
    const double left = found[QLatin1String("left")].toDouble();
    const double top = found[QLatin1String("top")].toDouble();
    // Stays empty when the page has no matching block or no whole sentence in view; that is no
    // error. A word broken over two lines has two rectangles and is left out, and "well-known"
    // counts as two words.
    std::vector<DomWord> words;
    for (const QJsonValue word : found[QLatin1String("words")].toArray()) {
        // The origin is in CSS pixels too, so it is added before scaling: left 2, x 101 and ratio
        // 1.25 give 128.75, rounded to 129.
        words.push_back(
            {word[QLatin1String("word")].toString(), word[QLatin1String("sentence")].toString(),
             QPoint(int(std::lround((left + word[QLatin1String("x")].toDouble()) * ratio)),
                    int(std::lround((top + word[QLatin1String("y")].toDouble()) * ratio)))});
    }
    return words;
}

void darken(ChromiumPage& page) {
    // The style element belongs to the current document, so loading the page again would lose it.
    page.evaluate(QString::fromLatin1(darkStyle));
}

} // namespace tarvelo::bench
