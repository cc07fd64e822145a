# The overlay and saving behind "showOverlay", "updateExplanation", "updateContextPreview",
# "showNothingFound" and "saveCapture".
tarvelo_add_library(tarvelo_host_overlay_bridge
  SOURCES overlay_bridge.h overlay_bridge.cpp
          overlay_explanation_reader.h overlay_explanation_reader.cpp
          host_capture_saving.h host_capture_saving.cpp
  LINKS tarvelo_host_plugin tarvelo_overlay_controller tarvelo_overlay_widgets
        tarvelo_capture_loading tarvelo_capture_journal)

tarvelo_add_test(tarvelo_host_overlay_bridge_tests WIDGETS
  SOURCES tests/plugin_fixture.h tests/overlay_bridge_fixture.h
          tests/overlay_bridge_test.cpp tests/capture_saving_test.cpp
          tests/overlay_explanation_reader_test.cpp
  LINKS tarvelo_host_overlay_bridge tarvelo_host_capture_run)

tarvelo_add_test(tarvelo_host_overlay_window_tests XVFB
  SOURCES tests/plugin_fixture.h tests/overlay_bridge_fixture.h tests/overlay_bridge_window_test.cpp
  LINKS tarvelo_host_overlay_bridge tarvelo_host_capture_run)
# The card takes the keyboard focus on the shared test display.
set_tests_properties(tarvelo_host_overlay_window_tests PROPERTIES RESOURCE_LOCK x11_keyboard)
