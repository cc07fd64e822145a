#pragma once

#include "platform/text_recognition/text_recognizer.h"

#include <QImage>
#include <QRect>
#include <vector>

// The parts of a window image that other windows covered when it was taken from the screen.
// Areas are in image pixels, origin top-left; line boxes are fractions of the image, origin
// bottom-left, as the recogniser gives them.
namespace tarvelo::host {

// `image` with `areas` painted in the commonest colour of the rest, its ground, so that
// nothing of what covered the window is read and the text around them ends at their edges.
QImage withAreasMasked(const QImage& image, const std::vector<QRect>& areas);

// The lines as far as the pointer's text reaches without running into a covered area: a line
// that crosses an area becomes its pieces on either side; from the pointer's line (the one
// holding the pointer's height nearest to it) the lines of its text are followed in reading
// order, and the first one that runs into an area (or the last before one that starts at an
// area) ends them, the same upward; the lines of that text beyond are left out, so no sentence
// is joined across what the area hides. Lines of other columns stay. Unchanged without areas
// or without a line at the pointer.
platform::RecognizedLines cutAtCoveredAreas(platform::RecognizedLines lines,
                                            const std::vector<QRect>& areas, QSize imageSize,
                                            double cursorX, double cursorY);

} // namespace tarvelo::host
