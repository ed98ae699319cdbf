# Tests of the capture services and of the host's known folders.
velto_test(app_services_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/library_test.cpp ${CMAKE_CURRENT_LIST_DIR}/shot_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/image_decoder_test.cpp
  LIBS app test_main)

# Starts its own D-Bus daemon and points the process's session bus at it.
velto_test(shell_open_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_open_test.cpp
  LIBS app test_main Qt6::DBus)
