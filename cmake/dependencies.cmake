# Every outside library, found once; packages link the targets named here.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Svg Concurrent NetworkAuth)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
qcoro_enable_coroutines()
find_package(nlohmann_json 3.11 REQUIRED)
find_package(Qt6Keychain REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-randr xcb-composite xcb-xfixes)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# eSpeak NG gives the lexicon its readings; zlib reads dictzip'd dictionaries and gzip answers.
pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
find_package(ZLIB REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

# The backend's HTTP server (and the fake backend of the tests). Debian ships cpp-httplib
# compiled; its pkg-config flags carry the feature macros the library was built with, which
# the header needs to match its class layout.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(tarvelo::httplib INTERFACE IMPORTED)
set_target_properties(tarvelo::httplib PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::HTTPLIB)
find_package(Threads REQUIRED)

find_library(CLD2_LIBRARY NAMES cld2 REQUIRED)
find_path(CLD2_INCLUDE_DIR NAMES cld2/public/compact_lang_det.h REQUIRED)
add_library(tarvelo::cld2 UNKNOWN IMPORTED)
set_target_properties(tarvelo::cld2 PROPERTIES
  IMPORTED_LOCATION ${CLD2_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${CLD2_INCLUDE_DIR})

# What only the tests and benchmarks need.
if(TARVELO_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # QTest delivers keys through the window's shortcut map, as the window system does.
  find_package(Qt6 REQUIRED COMPONENTS Test)
  # The end-to-end tests read the host's windows as a screen reader does.
  pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
endif()
if(TARVELO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

