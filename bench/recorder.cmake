# Recording benchmark: needs an X display (DISPLAY) and ffmpeg/ffprobe on the search path.
add_executable(recorder_bench recorder_bench.cpp)
target_link_libraries(recorder_bench PRIVATE app Qt6::Widgets)
