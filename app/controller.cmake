# The capture controller and the shell around its pages.
set(_velto_controller_units
  capture_controller capture_toasts detached_flow record_bar_geometry shot_selection
  ui/basic_home_page ui/basic_record_bar ui/basic_title_bar ui/picture_page ui/shell
  ui/select_page ui/toast_strip)
foreach(_unit IN LISTS _velto_controller_units)
  target_sources(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${_unit}.h ${CMAKE_CURRENT_LIST_DIR}/${_unit}.cpp)
endforeach()
target_sources(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/editor_doc.h ${CMAKE_CURRENT_LIST_DIR}/hotkey_table.h)
