tarvelo_add_library(tarvelo_capture_engine
  SOURCES
    capture_error.h
    line_text.h line_text.cpp
    unit_script.h unit_script.cpp
    language_detection.h language_detection.cpp
    word_segments.h word_segments.cpp
    unit_range.h unit_range.cpp
    visual_span_tuning.h
    line_geometry.h
    glyph_metrics.h glyph_metrics.cpp
    visual_runs.h visual_runs.cpp
    snapshot_map.h snapshot_map.cpp
    recognition_stage.h recognition_stage.cpp
  LINKS Qt6::Core Qt6::Gui tarvelo_platform_text_recognition tarvelo::cld2 PkgConfig::ICU)

tarvelo_add_test(tarvelo_capture_engine_tests
  SOURCES
    tests/text_helpers_test.cpp
    tests/line_geometry_test.cpp
    tests/snapshot_map_test.cpp
  LINKS tarvelo_capture_engine tarvelo_engine)
