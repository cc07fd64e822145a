# tarvelo_add_library(NAME [SHARED] SOURCES ... [LINKS ...] [PUBLIC_LINKS ...])
# One library per concern; a package folder holds one or several, and folders inside a package
# add their own with add_subdirectory. Headers are included by their path from the repository
# root ("tarvelo_capture_core/src/geometry.h"). LINKS are what the .cpp files use; PUBLIC_LINKS
# what the library's headers expose to their includers.
function(tarvelo_add_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LINKS;PUBLIC_LINKS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
endfunction()

# Under TARVELO_SANITIZE every report stops its process (also one a test starts: the host,
# the fake backend), so the test fails. AddressSanitizer also writes its reports to
# sanitizer-reports/ in the build folder, which scripts/test empties before the tests and fails
# on when anything is in it afterwards; UBSan too, through cmake/ubsan_report_path.cpp, which
# every program links. Leaks are not checked: Qt, fontconfig and Tesseract keep what they allocate until exit.
if(TARVELO_SANITIZE)
  set(TARVELO_SANITIZER_REPORTS ${CMAKE_BINARY_DIR}/sanitizer-reports)
  file(MAKE_DIRECTORY ${TARVELO_SANITIZER_REPORTS})
  set(TARVELO_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:log_path=${TARVELO_SANITIZER_REPORTS}/asan"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:log_path=${TARVELO_SANITIZER_REPORTS}/ubsan")
endif()

set(TARVELO_NO_SESSION_BUS
  "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tarvelo-test-no-session-bus")

# tarvelo_add_test(NAME SOURCES ... LINKS ... [WIDGETS] [XVFB] [SERIAL] [TIMEOUT seconds]
#                  [LOCK resource] [DEFINES ...] [NEEDS target ...] [WRAPPER command ...]
#                  [OWN_MAIN] [WM])
# A GoogleTest executable registered with CTest, built only with TARVELO_BUILD_TESTS. Tests run
# in a world of their own: the test main points every XDG folder at a fresh temporary folder.
# WIDGETS tests get a QApplication on the offscreen platform; XVFB tests run on the X display
# that scripts/test starts (label "xvfb"). SERIAL runs the test alone (it moves the pointer or
# stacks windows on the shared display); LOCK keeps tests that share a resource (the keyboard,
# the clipboard) apart. NEEDS names programs the test starts; WRAPPER runs the test through a
# command (a private D-Bus session); OWN_MAIN tests bring their own main. WM tests (placement,
# focus) run as XVFB tests do, but on the display with a window manager (openbox) that
# scripts/test starts (label "wm"). WAYLAND tests run as native Wayland clients in a headless
# mutter session of their own (tests/support/on_headless_mutter.sh, label "wayland"), and are
# skipped where its programs are not installed.
function(tarvelo_add_test name)
  if(NOT TARVELO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "WIDGETS;XVFB;SERIAL;OWN_MAIN;WM;WAYLAND" "TIMEOUT;LOCK"
    "SOURCES;LINKS;DEFINES;NEEDS;WRAPPER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Test files each keep their own tables of cases under the same names, so they are never
  # compiled together.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_precompile_headers(${name} REUSE_FROM tarvelo_test_headers)
  if(ARG_WM)
    set(ARG_XVFB TRUE)
    list(PREPEND ARG_WRAPPER ${PROJECT_SOURCE_DIR}/tests/support/on_window_manager.sh)
  endif()
  if(ARG_WAYLAND)
    list(PREPEND ARG_WRAPPER ${PROJECT_SOURCE_DIR}/tests/support/on_headless_mutter.sh)
  endif()
  if(ARG_WIDGETS OR ARG_XVFB OR ARG_WAYLAND)
    target_link_libraries(${name} PRIVATE tarvelo_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE tarvelo_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  if(ARG_DEFINES)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINES})
  endif()
  if(ARG_NEEDS)
    add_dependencies(${name} ${ARG_NEEDS})
  endif()
  add_test(NAME ${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_WAYLAND)
    set_tests_properties(${name} PROPERTIES LABELS wayland SKIP_RETURN_CODE 77)
    set(environment "QT_QPA_PLATFORM=wayland")
  elseif(ARG_WM)
    set_tests_properties(${name} PROPERTIES LABELS wm)
    set(environment "QT_QPA_PLATFORM=xcb")
  elseif(ARG_XVFB)
    set_tests_properties(${name} PROPERTIES LABELS xvfb)
    set(environment "QT_QPA_PLATFORM=xcb")
  else()
    set(environment "QT_QPA_PLATFORM=offscreen")
  endif()
  # No test reaches the desktop's session bus, nor has libdbus start one on the X display
  # that outlives it; a WRAPPER that starts a bus of the test's own sets its address. Nor its
  # Wayland display: the host would capture through the desktop's portal there.
  list(APPEND environment ${TARVELO_NO_SESSION_BUS} "WAYLAND_DISPLAY=")
  if(TARVELO_SANITIZE)
    list(APPEND environment ${TARVELO_SANITIZER_ENVIRONMENT})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
  if(ARG_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(ARG_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${ARG_LOCK})
  endif()
endfunction()

# tarvelo_add_test_program(NAME SOURCES ... LINKS ...): a program that tests start (a child to
# kill, a clipboard owner), built only with TARVELO_BUILD_TESTS.
function(tarvelo_add_test_program name)
  if(NOT TARVELO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

# tarvelo_add_bench(NAME SOURCES ... LINKS ...): a Google Benchmark executable under bench/,
# built with TARVELO_BUILD_BENCHMARKS and run by hand, never as a test.
function(tarvelo_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# tarvelo_add_fuzz_target(NAME SOURCES ... LINKS ...): a libFuzzer target whose seed corpus
# lies in tests/fuzz/corpus/NAME. In the normal build it is a plain program with a main that
# feeds it every corpus file once, registered with CTest (label "fuzz"), so the corpus runs as
# a regression test; with TARVELO_FUZZ (scripts/fuzz, clang) it links libFuzzer instead.
function(tarvelo_add_fuzz_target name)
  if(NOT TARVELO_BUILD_TESTS AND NOT TARVELO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  if(TARVELO_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    return()
  endif()
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus_main.cpp)
  add_test(NAME ${name} COMMAND ${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set(environment "QT_QPA_PLATFORM=offscreen" ${TARVELO_NO_SESSION_BUS})
  if(TARVELO_SANITIZE)
    list(APPEND environment ${TARVELO_SANITIZER_ENVIRONMENT})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120 ENVIRONMENT "${environment}")
endfunction()

# tarvelo_also_on_postgres(TEST): runs the backend test TEST a second time, on a PostgreSQL
# cluster of its own (tests/support/with_postgres.sh) in place of SQLite, as TEST_postgres.
function(tarvelo_also_on_postgres name)
  if(NOT TARVELO_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${name}_postgres
    COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with_postgres.sh $<TARGET_FILE:${name}>)
  get_test_property(${name} ENVIRONMENT environment)
  get_test_property(${name} TIMEOUT timeout)
  set_tests_properties(${name}_postgres PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout}
    LABELS postgres)
endfunction()
