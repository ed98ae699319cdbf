; The Windows installer: installs the program folder per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\VELTO CAPTURE, with a Start-menu entry, "Open with" for PNG and JPEG and
; an entry in Apps & Features. The uninstaller removes all of that and leaves the user's captures
; (Pictures, Videos) and settings (%APPDATA%) alone. Built by the velto_capture_installer target:
;   makensis -DSOURCE=<program folder> -DVERSION=<x.y.z> -DICON=<.ico> -DOUTFILE=<exe> installer.nsi
; A 64-bit installer: Wine prefixes of the tests (win64) run no 32-bit programs.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define APP "VELTO CAPTURE"
!define EXE "velto_capture.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define APP_KEY "Software\Classes\Applications\${EXE}"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails nevershow

Page instfiles
UninstPage instfiles

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "VELTO"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; "Open with": the program by its file name, offered for PNG and JPEG pictures.
  WriteRegStr HKCU "${APP_KEY}" "FriendlyAppName" "${APP}"
  WriteRegStr HKCU "${APP_KEY}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegStr HKCU "${APP_KEY}\SupportedTypes" ".png" ""
  WriteRegStr HKCU "${APP_KEY}\SupportedTypes" ".jpg" ""
  WriteRegStr HKCU "${APP_KEY}\SupportedTypes" ".jpeg" ""
  WriteRegStr HKCU "Software\Classes\.png\OpenWithList\${EXE}" "" ""
  WriteRegStr HKCU "Software\Classes\.jpg\OpenWithList\${EXE}" "" ""
  WriteRegStr HKCU "Software\Classes\.jpeg\OpenWithList\${EXE}" "" ""
SectionEnd

Section Uninstall
  SetShellVarContext current
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${APP_KEY}"
  DeleteRegKey HKCU "Software\Classes\.png\OpenWithList\${EXE}"
  DeleteRegKey HKCU "Software\Classes\.jpg\OpenWithList\${EXE}"
  DeleteRegKey HKCU "Software\Classes\.jpeg\OpenWithList\${EXE}"
  ; The folder is the installer's own: what it holds came with the program.
  RMDir /r "$INSTDIR"
SectionEnd
