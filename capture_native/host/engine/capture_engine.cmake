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
    visual_span.h visual_span.cpp
    selection_highlight.h selection_highlight.cpp
    recognition_stage.h recognition_stage.cpp
    own_windows.h own_windows.cpp
    window_under_cursor.h window_under_cursor.cpp
    capture_engine.h capture_engine.cpp
  LINKS Qt6::Core Qt6::Gui Qt6::Concurrent QCoro6::Core tarvelo::cld2 PkgConfig::ICU
    tarvelo_platform_text_recognition tarvelo_platform_text_recognition_tesseract
    tarvelo_platform_window_capture)

tarvelo_add_test(tarvelo_capture_engine_tests
  SOURCES
    tests/text_helpers_test.cpp
    tests/line_geometry_test.cpp
    tests/snapshot_map_test.cpp
    tests/window_under_cursor_test.cpp
    tests/capture_engine_test.cpp
    tests/visual_span_test.cpp
    tests/selection_highlight_test.cpp
  LINKS tarvelo_capture_engine tarvelo_engine)

tarvelo_add_test(tarvelo_capture_engine_x11_tests XVFB TIMEOUT 180
  SOURCES tests/capture_engine_x11_test.cpp
  LINKS tarvelo_capture_engine tarvelo_test_text_window Qt6::Widgets PkgConfig::XCB)
# It moves the pointer and stacks windows on the shared test display: run alone.
set_tests_properties(tarvelo_capture_engine_x11_tests PROPERTIES RUN_SERIAL TRUE)
