# Tests of the capture controller against a scripted host (no display needed; the recorder runs
# a scripted stand-in for ffmpeg), and of the shell with the offscreen platform.
velto_test(capture_controller_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_controller_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/controller_geometry_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/controller_host.h ${CMAKE_CURRENT_LIST_DIR}/controller_host.cpp
          ${CMAKE_CURRENT_LIST_DIR}/services/recorder_test_support.cpp
  LIBS app test_main Qt6::Test)

velto_test(shell_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/shell_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/controller_host.h ${CMAKE_CURRENT_LIST_DIR}/controller_host.cpp
          ${CMAKE_CURRENT_LIST_DIR}/services/recorder_test_support.cpp
  LIBS app test_main Qt6::Test)
# Neither needs a display: the shell is tested on the offscreen platform whatever the run chose.
set_tests_properties(capture_controller_test shell_test PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
