# Tests of the screen recorder. The flows run against a scripted stand-in for ffmpeg; the real
# recordings need an X display (DISPLAY), a PulseAudio server and ffmpeg, ffprobe and pactl.
velto_test(recorder_args_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder_args_test.cpp
  LIBS app test_main)

velto_test(recorder_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/recorder_test_support.cpp
  LIBS app test_main Qt6::Test)

velto_test(recorder_ffmpeg_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder_ffmpeg_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/recorder_test_support.cpp
  LIBS app test_main Qt6::Test
  LABELS "x11")
