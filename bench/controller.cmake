# Screenshot flow benchmark: needs an X display (DISPLAY) with a window manager.
add_executable(controller_bench ${CMAKE_CURRENT_LIST_DIR}/controller_bench.cpp)
target_link_libraries(controller_bench PRIVATE host_core app Qt6::Test PkgConfig::XCB)
