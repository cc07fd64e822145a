# Compile-time defaults of the settings; ~/.config/Tarvelo/Tarvelo.conf and TARVELO_*
# environment variables override them at run time.
# Empty: the host runs the bundled tarvelo-backend on this computer. A deployment sets its URL.
set(TARVELO_API_BASE_URL "" CACHE STRING "Backend base URL (empty: the bundled backend)")
# Build folders configured before the backend was bundled cached the old public default.
if(TARVELO_API_BASE_URL STREQUAL "https://api.tarvelo.org")
  set(TARVELO_API_BASE_URL "" CACHE STRING "Backend base URL (empty: the bundled backend)" FORCE)
endif()
set(TARVELO_GOOGLE_CLIENT_ID "" CACHE STRING "Google OAuth client identifier")
set(TARVELO_GOOGLE_SERVER_CLIENT_ID "" CACHE STRING "Google OAuth server client identifier")
set(TARVELO_GOOGLE_CLIENT_SECRET "" CACHE STRING "Google OAuth client secret")
set(TARVELO_PRIVACY_URL "https://tarvelo.org/privacy" CACHE STRING "Privacy page")
set(TARVELO_SITE_URL "https://tarvelo.org" CACHE STRING "Product web site (About links)")
set(TARVELO_UPDATE_FEED_URL "https://tarvelo.org/releases/latest.json" CACHE STRING "Update feed")
set(TARVELO_DICTIONARY_SERVER "127.0.0.1:2628" CACHE STRING "DICT protocol server")
set(TARVELO_SCREEN_CAPTURE_HELP_URL "https://tarvelo.org/help/screen-capture" CACHE STRING "Screen-capture help page")
set(TARVELO_RECOGNITION_REGION "pointer" CACHE STRING "Recognised part of a captured window: pointer (the text block around it) or window")
