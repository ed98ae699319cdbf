# Screen recorder of the app: segments recorded by ffmpeg, their assembly into the final video,
# and the microphone listing.
set(_velto_recorder_units
  assembly_args diagnostic_text encoder_process ffmpeg_path ffmpeg_profile ffmpeg_run flow_gate
  linux_ffmpeg_profile microphone_list process_launch recorder recording_assembly stopwatch
  windows_ffmpeg_profile working_folder)
foreach(_unit IN LISTS _velto_recorder_units)
  target_sources(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/${_unit}.h ${CMAKE_CURRENT_LIST_DIR}/${_unit}.cpp)
endforeach()
