# The program folder as a Windows user receives it, and as the installer packs it: the program,
# the toolkit's, the libraries' and the compiler's DLLs, the toolkit's plugins in their folders,
# and the fonts the program shows (Windows may lack them; Wine has neither Segoe UI nor Noto).
# Target velto_capture_folder; the folder is "VELTO CAPTURE" in the build folder.
set(VELTO_FOLDER "${CMAKE_BINARY_DIR}/VELTO CAPTURE")
# The SDK holding the toolkit: Qt6_DIR is its lib/cmake/Qt6.
cmake_path(ABSOLUTE_PATH Qt6_DIR NORMALIZE OUTPUT_VARIABLE sdk)
cmake_path(GET sdk PARENT_PATH sdk)
cmake_path(GET sdk PARENT_PATH sdk)
cmake_path(GET sdk PARENT_PATH sdk)
set(dlls Qt6Core Qt6Gui Qt6Widgets Qt6Network Qt6Concurrent libpng16 libjpeg-62 libdeflate zlib1
  libstdc++-6 libgcc_s_seh-1 libwinpthread-1)
list(TRANSFORM dlls PREPEND "${sdk}/bin/")
list(TRANSFORM dlls APPEND ".dll")
set(fonts
  /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
  /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
  /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)

add_custom_target(velto_capture_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VELTO_FOLDER}/platforms" "${VELTO_FOLDER}/styles"
    "${VELTO_FOLDER}/tls" "${VELTO_FOLDER}/imageformats" "${VELTO_FOLDER}/fonts"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:velto_capture> ${dlls}
    "${VELTO_FOLDER}/"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${sdk}/plugins/platforms/qwindows.dll"
    "${VELTO_FOLDER}/platforms/"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${sdk}/plugins/styles/qwindowsvistastyle.dll"
    "${VELTO_FOLDER}/styles/"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${sdk}/plugins/tls/qschannelbackend.dll"
    "${VELTO_FOLDER}/tls/"
  # Pictures opened in the editor are read through the toolkit: JPEG needs its plugin.
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${sdk}/plugins/imageformats/qjpeg.dll"
    "${VELTO_FOLDER}/imageformats/"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fonts} "${VELTO_FOLDER}/fonts/"
  DEPENDS velto_capture
  COMMENT "Laying out the program folder"
  VERBATIM)

# The installer of that folder, VELTO-CAPTURE-Installation.exe (the name the update check offers),
# when NSIS is there (Debian package nsis).
find_program(VELTO_MAKENSIS makensis)
if(VELTO_MAKENSIS)
  set(VELTO_INSTALLER "${CMAKE_BINARY_DIR}/VELTO-CAPTURE-Installation.exe")
  add_custom_target(velto_capture_installer
    COMMAND ${VELTO_MAKENSIS} -V2 "-DSOURCE=${VELTO_FOLDER}" "-DVERSION=${PROJECT_VERSION}"
      "-DICON=${PROJECT_SOURCE_DIR}/assets/icon/velto-capture.ico" "-DOUTFILE=${VELTO_INSTALLER}"
      "${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi"
    DEPENDS velto_capture_folder
    COMMENT "Packing the Windows installer"
    VERBATIM)
endif()
