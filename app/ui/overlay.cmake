# The selection overlay: the widget, its rectangle maths, shade, size label and floating bars.
set(_velto_overlay_units select_overlay select_overlay_geometry shade_painter size_label pill
  pill_button overlay_style)
foreach(_unit IN LISTS _velto_overlay_units)
  target_sources(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${_unit}.h ${CMAKE_CURRENT_LIST_DIR}/${_unit}.cpp)
endforeach()
