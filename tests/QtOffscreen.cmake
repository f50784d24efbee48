# Read by ctest before it runs the tests: the Qt tests draw offscreen unless the caller has
# chosen a platform. (The tests' ENVIRONMENT property carries one variable only: CMake 3.25's
# test discovery splits a list of them into separate arguments.)
if(NOT DEFINED ENV{QT_QPA_PLATFORM})
  set(ENV{QT_QPA_PLATFORM} offscreen)
endif()
