add_executable(library_listing_bench ${CMAKE_CURRENT_LIST_DIR}/library_listing_bench.cpp)
target_link_libraries(library_listing_bench PRIVATE app)

add_executable(shot_bench ${CMAKE_CURRENT_LIST_DIR}/shot_bench.cpp)
target_link_libraries(shot_bench PRIVATE app)
