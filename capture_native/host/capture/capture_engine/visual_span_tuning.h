#pragma once

namespace tarvelo::host {

// The engine's fixed tuning of run segmentation and of the block of text around the pointer.
struct VisualSpanTuning {
    double visualSpanFontToleranceRatio = 0.1;
    double visualSpanLineCadenceToleranceRatio = 0.35;
    double visualSpanMinimumFontTolerancePt = 2.0;
    double visualSpanMinimumLineCadenceTolerancePx = 8.0;
    double visualSpanHorizontalGapToGlyphWidthRatio = 4.0;
    double visualSpanHorizontalGapToLineHeightRatio = 1.5;
    double visualSpanAnchorHorizontalGapToLineHeightRatio = 0.5;
    double visualSpanMinimumRowSeparationRatio = 0.5;
    double visualSpanColumnOverlapRatio = 0.15;
    // Web pages set 1.5 to 1.6 line spacing: rows step up to 2.3 times the letters' height.
    double visualSpanMaxLineCadenceToLineHeightRatio = 2.4;
    double visualSpanBoundElsewhereRatio = 0.75;
    double visualSpanAnchorFontToleranceRatio = 0.35;
};

} // namespace tarvelo::host
