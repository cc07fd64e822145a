tarvelo_add_library(tarvelo_capture_journal
  SOURCES
    serial_queue.h serial_queue.cpp
    journal_error.h journal_error.cpp
    journal_fd.h
    journal_syscalls.h journal_syscalls.cpp
    capture_journal.h capture_journal.cpp
  LINKS Qt6::Core nlohmann_json::nlohmann_json tarvelo_platform_app_paths)
