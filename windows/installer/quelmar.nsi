; SPDX-License-Identifier: MIT
; The Windows installer of Quelmar, made by windows/package.sh with Debian's
; makensis:  makensis -DVERSION=1.4 -DFILES=folder -DOUTFILE=setup.exe quelmar.nsi
; FILES holds what the zip holds: quelmar.exe, quelmar.txt (the manual),
; LICENSE.txt, NEWS.txt. The 64-bit stub: the 32-bit one does not run under
; a 64-bit-only wine, and the program is 64-bit anyway.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

Name "Quelmar ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quelmar"
InstallDirRegKey HKLM "Software\Quelmar" "InstallDir"
RequestExecutionLevel admin
BrandingText "Quelmar ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelmar"

!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\quelmar.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

Section "Quelmar"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${FILES}\quelmar.exe"
  File "${FILES}\quelmar.txt"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\NEWS.txt"
  WriteUninstaller "$INSTDIR\desinstaller.exe"
  CreateDirectory "$SMPROGRAMS\Quelmar"
  CreateShortcut "$SMPROGRAMS\Quelmar\Quelmar.lnk" "$INSTDIR\quelmar.exe"
  CreateShortcut "$SMPROGRAMS\Quelmar\Manuel de Quelmar.lnk" "$INSTDIR\quelmar.txt"
  CreateShortcut "$SMPROGRAMS\Quelmar\Désinstaller Quelmar.lnk" "$INSTDIR\desinstaller.exe"
  WriteRegStr HKLM "Software\Quelmar" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quelmar"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Tobrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quelmar.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\desinstaller.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\desinstaller.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\quelmar.exe"
  Delete "$INSTDIR\quelmar.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\NEWS.txt"
  Delete "$INSTDIR\desinstaller.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quelmar\Quelmar.lnk"
  Delete "$SMPROGRAMS\Quelmar\Manuel de Quelmar.lnk"
  Delete "$SMPROGRAMS\Quelmar\Désinstaller Quelmar.lnk"
  RMDir "$SMPROGRAMS\Quelmar"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Quelmar"
SectionEnd
