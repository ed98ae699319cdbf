# Capture services of the app: the capture library, shell operations, the captured frame and
# the image decoders.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/capture_item.h ${CMAKE_CURRENT_LIST_DIR}/capture_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture_listing.h ${CMAKE_CURRENT_LIST_DIR}/capture_listing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_decoder.h ${CMAKE_CURRENT_LIST_DIR}/image_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_scan.h ${CMAKE_CURRENT_LIST_DIR}/jpeg_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library.h ${CMAKE_CURRENT_LIST_DIR}/library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_folders.h ${CMAKE_CURRENT_LIST_DIR}/library_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/monitor.h ${CMAKE_CURRENT_LIST_DIR}/monitor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_probe.h ${CMAKE_CURRENT_LIST_DIR}/path_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reply_fields.h ${CMAKE_CURRENT_LIST_DIR}/reply_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_open.h ${CMAKE_CURRENT_LIST_DIR}/shell_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shot.h ${CMAKE_CURRENT_LIST_DIR}/shot.cpp
)
target_link_libraries(app PRIVATE Qt6::Concurrent Qt6::DBus)
