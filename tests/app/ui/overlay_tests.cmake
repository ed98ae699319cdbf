# The selection overlay: its rectangle maths, and the widget driven by synthetic pointer and key
# events on the offscreen platform whatever display the run has.
velto_test(select_overlay_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/select_overlay_geometry_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/select_overlay_test.cpp
  LIBS app test_main Qt6::Test)
set_tests_properties(select_overlay_test PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
