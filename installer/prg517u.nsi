; Installer of the Flinkwerk Agent: the agent, its language modules and the vendors' check tool.
; Built by makensis with the folder of the built binaries given on its command line:
;   makensis -DFW_BIN=<folder> -DFW_OUT=<setup.exe> prg517u.nsi
; Only file names go into the installer, never the folders they were taken from.

Unicode true
; The agent is x64 and the installer must start wherever it does.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true

!ifndef FW_BIN
  !error "FW_BIN (the folder of the built binaries) is not defined"
!endif
!ifndef FW_OUT
  !define FW_OUT "prg517u-setup.exe"
!endif

!define PRODUCT "Flinkwerk Agent"
!define PUBLISHER "Flinkwerk"
!define VERSION "2.00"
!define AGENT "prg517u.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\FlinkwerkAgent"
!define AGENT_WINDOW_CLASS "PRG_517_WNDCLASS"
!define AGENT_MUTEX "Steckwart_517_MUTEX_6EFBDED4_601F_11D1_A89A_0060977B4134"
; The agent looks at its stop signal every 1.5 s; a hidden window can take a few seconds more
; under a busy desktop. Beyond this the agent is taken for hung and nothing is replaced.
!define STOP_WAIT_MS 30000

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

Name "${PRODUCT}"
OutFile "${FW_OUT}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
Icon "${FW_ICON}"
UninstallIcon "${FW_ICON}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "2.0.0.0"
VIFileVersion "2.0.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "prg517u-setup.exe"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Stops a running agent of this logon and waits until its window and its single-instance mutex
; are gone (the mutex lives while any agent process holds it). $0: the agent to run with "kill".
; Sets the error flag when the agent is still there after the time limit.
!macro FW_STOP_AGENT_FUNCTION un
Function ${un}StopAgent
  ClearErrors
  IfFileExists "$0" 0 fw_wait
    DetailPrint "Stopping the running agent"
    ExecWait '"$0" kill'
  fw_wait:
  StrCpy $1 0
  fw_loop:
    FindWindow $2 "${AGENT_WINDOW_CLASS}"
    ; SYNCHRONIZE is enough to learn whether the mutex exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${AGENT_MUTEX}") p.r3'
    ${If} $3 P<> 0
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
    ${If} $2 P= 0
    ${AndIf} $3 P= 0
      Return
    ${EndIf}
    ${If} $1 >= ${STOP_WAIT_MS}
      SetErrors
      Return
    ${EndIf}
    Sleep 250
    IntOp $1 $1 + 250
    Goto fw_loop
FunctionEnd
!macroend
!insertmacro FW_STOP_AGENT_FUNCTION ""
!insertmacro FW_STOP_AGENT_FUNCTION "un."

Function .onInit
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Agent" SecAgent
  SectionIn RO
  ; An agent that runs, from this folder or any other, holds its files and would ignore the
  ; registration below: the new agent stops it first, from a temporary copy.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${FW_BIN}\${AGENT}"
  StrCpy $0 "$PLUGINSDIR\${AGENT}"
  Call StopAgent
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "The running ${PRODUCT} did not stop. Close it and run the setup again." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
  Delete "$PLUGINSDIR\${AGENT}"

  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${FW_BIN}\${AGENT}"
  File "${FW_BIN}\prg517u-check.exe"
  File "${FW_BIN}\prg517u_DEU.dll"
  File "${FW_BIN}\prg517u_ENU.dll"
  File "${FW_BIN}\prg517u_FRA.dll"
  File "${FW_BIN}\prg517u_RUS.dll"
  File "${FW_BIN}\prg517u_JPN.dll"
  File "${FW_BIN}\prg517u_PLK.dll"
  File "${FW_BIN}\prg517u_ESP.dll"
  File "${FW_BIN}\prg517u_ITA.dll"
  File "${FW_BIN}\prg517u_CHS.dll"
  File "${FW_BIN}\prg517u_ROM.dll"
  File "${FW_BIN}\prg517u_CSY.dll"
  File "${FW_BIN}\prg517u_ELL.dll"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The automatic start at logon, written by the agent itself so that the value is exactly the
  ; one it looks for.
  ExecWait '"$INSTDIR\${AGENT}" regserver'

  ${GetSize} "$INSTDIR" "/S=0K" $4 $5 $6
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${AGENT},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $4
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; Started as a plain logon start would: a user who switched the automatic start off keeps it
  ; off after an upgrade.
  Exec '"$INSTDIR\${AGENT}"'
SectionEnd

Section "Uninstall"
  StrCpy $0 "$INSTDIR\${AGENT}"
  Call un.StopAgent
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "The running ${PRODUCT} did not stop. Close it and run the uninstaller again." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
  ; Removes the automatic start and this user's settings; launcher entries stay, they belong to
  ; the applications that wrote them.
  ExecWait '"$INSTDIR\${AGENT}" unregserver'

  Delete "$INSTDIR\${AGENT}"
  Delete "$INSTDIR\prg517u-check.exe"
  Delete "$INSTDIR\prg517u_DEU.dll"
  Delete "$INSTDIR\prg517u_ENU.dll"
  Delete "$INSTDIR\prg517u_FRA.dll"
  Delete "$INSTDIR\prg517u_RUS.dll"
  Delete "$INSTDIR\prg517u_JPN.dll"
  Delete "$INSTDIR\prg517u_PLK.dll"
  Delete "$INSTDIR\prg517u_ESP.dll"
  Delete "$INSTDIR\prg517u_ITA.dll"
  Delete "$INSTDIR\prg517u_CHS.dll"
  Delete "$INSTDIR\prg517u_ROM.dll"
  Delete "$INSTDIR\prg517u_CSY.dll"
  Delete "$INSTDIR\prg517u_ELL.dll"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files a user put there stay, and so does their folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
