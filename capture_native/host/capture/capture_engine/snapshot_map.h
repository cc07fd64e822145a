#pragma once

#include "capture_native/host/capture/capture_engine/line_geometry.h"
#include "platform/text_recognition/recognized_line.h"

#include <QVariantList>
#include <QVariantMap>
#include <optional>

// The pieces of the snapshot map the host sends to the UI module. Integers are written as
// qint64 and coordinates as double, so each keeps its kind across the channel.
namespace tarvelo::host {

// {"x", "y", "width", "height"}: the box as given, origin bottom-left.
QVariantMap boxMap(const QRectF& box);

// {"start", "end"}.
QVariantMap rangeMap(qint64 start, qint64 end);

// The line's words in order, each boxed by the union of the (split) glyph boxes it
// overlaps, else by the recogniser's box for its characters; words with neither, or with
// a range outside the text, are left out.
std::vector<NativeWordRun> wordRuns(const platform::RecognizedLine& line, qint64 lineIndex,
                                    const std::vector<GlyphMetric>& splitGlyphs);

// One box map per UTF-16 code unit of the line (`utf16Length` of them): a glyph's box
// repeated for each of its code units, zero boxes for any shortfall; none for an empty line.
std::optional<QVariantList> charBoxes(const std::vector<GlyphMetric>& glyphs, qint64 utf16Length);

// {"lineIndex", "runIndex", "range", "text", "fontSize" {"px", "pt"}, "box"}.
QVariantMap runDictionary(const VisualTextRun& run);

// {"lineIndex", "range", "text", "box"}.
QVariantMap wordRunDictionary(const NativeWordRun& word);

} // namespace tarvelo::host
