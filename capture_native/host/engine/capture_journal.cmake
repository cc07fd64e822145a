tarvelo_add_library(tarvelo_capture_journal
  SOURCES
    serial_queue.h serial_queue.cpp
    journal_error.h journal_error.cpp
    journal_fd.h
    journal_syscalls.h journal_syscalls.cpp
    capture_journal.h capture_journal.cpp
  LINKS Qt6::Core nlohmann_json::nlohmann_json tarvelo_platform_app_paths)

add_executable(tarvelo_capture_journal_kill_child tests/capture_journal_kill_child.cpp)
target_link_libraries(tarvelo_capture_journal_kill_child PRIVATE tarvelo_capture_journal)

tarvelo_add_test(tarvelo_capture_journal_tests
  SOURCES
    tests/serial_queue_test.cpp
    tests/capture_journal_test.cpp
    tests/capture_journal_kill_test.cpp
  LINKS tarvelo_capture_journal)
target_compile_definitions(tarvelo_capture_journal_tests PRIVATE
  CAPTURE_JOURNAL_KILL_CHILD="$<TARGET_FILE:tarvelo_capture_journal_kill_child>")
add_dependencies(tarvelo_capture_journal_tests tarvelo_capture_journal_kill_child)
