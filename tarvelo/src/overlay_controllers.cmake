# The controllers behind the overlay's explanation and in-sentence meaning, over the backend
# client, the plug-in client and the repository's explanation cache, and the handlers of one
# capture from the overlay to the claim of the saved word. No widgets. Paths are relative to
# tarvelo/, whose CMakeLists.txt includes this file.
tarvelo_add_library(tarvelo_overlay_controllers
  SOURCES
    src/overlay_explanation_update.h src/overlay_explanation_update.cpp
    src/overlay_explanation_controller.h src/overlay_explanation_controller.cpp
    src/overlay_context_preview_controller.h src/overlay_context_preview_controller.cpp
    src/claim_rows.h src/claim_rows.cpp
    src/capture_handlers.h src/capture_handlers.cpp
  LINKS
    tarvelo_shell_core
    tarvelo_capture_native_ui
    tarvelo_capture_core
    tarvelo_local_store
    tarvelo_api
    tarvelo_app_core_auth
    tarvelo_app_core_prefs
    Qt6::Core
    QCoro6::Core)

tarvelo_add_test(tarvelo_overlay_controllers_tests
  SOURCES
    tests/overlay_controllers_fixture.h
    tests/overlay_explanation_controller_test.cpp
    tests/overlay_context_preview_controller_test.cpp
    tests/overlay_capture_handlers_test.cpp
  LINKS tarvelo_overlay_controllers tarvelo_backend tarvelo_fake_backend)
