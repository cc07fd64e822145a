# The palette of the host's floating surfaces, and the loading indicator drawn with it.
tarvelo_add_library(tarvelo_overlay_palette
  SOURCES overlay_palette.h overlay_palette.cpp
  LINKS Qt6::Gui tarvelo_platform_appearance)

tarvelo_add_library(tarvelo_capture_loading
  SOURCES
    capture_loading_mark.h capture_loading_mark.cpp
    capture_loading_pulse_view.h capture_loading_pulse_view.cpp
    capture_loading_panel.h capture_loading_panel.cpp
    capture_loading_controller.h capture_loading_controller.cpp
  LINKS tarvelo_overlay_palette tarvelo_capture_engine Qt6::Widgets)

tarvelo_add_test(tarvelo_capture_loading_tests XVFB
  SOURCES
    tests/overlay_palette_test.cpp
    tests/capture_loading_mark_test.cpp
    tests/capture_loading_controller_test.cpp
  LINKS tarvelo_capture_loading)
# It stacks windows and clicks on the shared test display: run alone.
set_tests_properties(tarvelo_capture_loading_tests PROPERTIES RUN_SERIAL TRUE)
