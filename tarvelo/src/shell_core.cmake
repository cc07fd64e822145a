# The shell's parts without widgets: the capture repository over the local store, the
# plug-in client and the metrics recorder, the signed-out Word Book over it, and capture
# debugging. Paths are relative to tarvelo/, whose CMakeLists.txt includes this file; other
# parts of the shell add their sources to the list.
tarvelo_add_library(tarvelo_shell_core
  SOURCES
    src/explanation_parts.h
    src/capture_repository.h src/capture_repository.cpp
    src/repo_word_book.h src/repo_word_book.cpp
    src/capture_debug.h src/capture_debug.cpp
  LINKS
    tarvelo_local_store
    tarvelo_capture_native_ui
    tarvelo_metrics
    tarvelo_local_word_book
    tarvelo_api
    tarvelo_platform_app_paths
    nlohmann_json::nlohmann_json
    Qt6::Core
    QCoro6::Core)

tarvelo_add_test(tarvelo_shell_core_tests
  SOURCES
    tests/shell_core_fixture.h
    tests/capture_repository_test.cpp
    tests/repo_word_book_test.cpp
    tests/capture_debug_test.cpp
  LINKS tarvelo_shell_core tarvelo_backend tarvelo_fake_backend)
