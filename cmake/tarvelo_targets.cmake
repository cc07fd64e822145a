# tarvelo_add_library(NAME [SHARED] SOURCES ... LINKS ... [PUBLIC_INCLUDE dir])
# One library per package folder. Headers are included by their path from the
# repository root ("tarvelo_capture_core/src/geometry.h").
function(tarvelo_add_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LINKS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# tarvelo_add_test(NAME SOURCES ... LINKS ... [WIDGETS] [XVFB] [TIMEOUT seconds])
# A GoogleTest executable registered with CTest. Tests run in a world of their own:
# the test main points every XDG folder at a fresh temporary folder. WIDGETS tests get a
# QApplication on the offscreen platform; XVFB tests run on the X display that
# scripts/test starts (label "xvfb").
function(tarvelo_add_test name)
  cmake_parse_arguments(ARG "WIDGETS;XVFB" "TIMEOUT" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_WIDGETS OR ARG_XVFB)
    target_link_libraries(${name} PRIVATE tarvelo_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE tarvelo_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(ARG_XVFB)
    set_tests_properties(${name} PROPERTIES LABELS xvfb TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# tarvelo_add_bench(NAME SOURCES ... LINKS ...): a Google Benchmark executable under bench/,
# built with the tree and run by hand (scripts/bench), never as a test.
function(tarvelo_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
