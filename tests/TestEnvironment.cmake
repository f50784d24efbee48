# Read by ctest before it runs the tests, to set what every test's environment holds (the
# tests' ENVIRONMENT property carries one variable only: CMake 3.25's test discovery splits a
# list of them into separate arguments). A variable the caller has set is left as it is.
# - The Qt tests draw offscreen.
if(NOT DEFINED ENV{QT_QPA_PLATFORM})
  set(ENV{QT_QPA_PLATFORM} offscreen)
endif()
# - The programs the tests start (udvctl, corvane-lock) work on the emulated host: their own
#   default is the real system's drives.
if(NOT DEFINED ENV{UDV_PLATFORM})
  set(ENV{UDV_PLATFORM} emulated)
endif()
