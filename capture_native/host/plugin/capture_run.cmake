# The capture run behind "triggerCapture" and the capture shortcut: the capture engine, the
# loading indicator and the clipboard candidate.
tarvelo_add_library(tarvelo_host_capture_run
  SOURCES host_capture_run.h host_capture_run.cpp
  LINKS tarvelo_host_plugin tarvelo_capture_engine tarvelo_capture_loading
        tarvelo_platform_pasteboard QCoro6::Core)

tarvelo_add_test(tarvelo_host_capture_run_tests WIDGETS
  SOURCES tests/plugin_fixture.h tests/host_capture_run_test.cpp
  LINKS tarvelo_host_capture_run)
