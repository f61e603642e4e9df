; Installer of the Flinkwerk Agent: the agent, its language modules and the vendors' check tool.
; Built by makensis with the folder of the built binaries and the upgrade code of the Windows
; Installer package given on its command line:
;   makensis -DFW_BIN=<folder> -DFW_OUT=<setup.exe> -DFW_MSI_UPGRADE_CODE=<guid> prg517u.nsi
; Only file names go into the installer, never the folders they were taken from.
;
; Command line: /S silent; /AGENTSTOPWAIT=<seconds> how long to wait for a running agent to stop
; (0 to 600, default 30); /D=<folder> the program folder (last, unquoted).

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
!ifndef FW_MSI_UPGRADE_CODE
  !error "FW_MSI_UPGRADE_CODE (the upgrade code of prg517u.msi) is not defined"
!endif

!define PRODUCT "Flinkwerk Agent"
!define PUBLISHER "Flinkwerk"
!define VERSION "2.00"
!define AGENT "prg517u.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\FlinkwerkAgent"
!define AGENT_WINDOW_CLASS "PRG_517_WNDCLASS"
!define AGENT_MUTEX "Steckwart_517_MUTEX_6EFBDED4_601F_11D1_A89A_0060977B4134"
!define AGENT_STOP_EVENT "KillVazezoze-433994B5-4650-46de-934A-734EF578BD08"
; The agent looks at its stop signal every 1.5 s; a hidden window can take a few seconds more
; under a busy desktop. Beyond this the agent is taken for hung and nothing is replaced.
; /AGENTSTOPWAIT=<seconds> sets another limit.
!define STOP_WAIT_SECONDS 30
!define STOP_WAIT_MAX_SECONDS 600
; Exit code when an installation of prg517u.msi is there: nothing is changed.
!define EXIT_MSI_INSTALLED 4

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

Var StopWaitMs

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
; are gone (the mutex lives while any agent process holds it), at most $StopWaitMs. $0: the
; installed agent, if any: its own "kill" is asked first, since it knows how its version stops.
; The agent's stop event is then set directly at every look: that reaches an agent of another
; folder (an installation that was moved, a first install while another copy runs) and one that
; was still starting (it creates its event after its mutex). Nothing is run from a temporary
; folder. Sets the error flag when the agent is still there after the time limit.
!macro FW_STOP_AGENT_FUNCTION un
Function ${un}AgentPresent  ; $2: 1 when the agent's window or mutex is there
  FindWindow $2 "${AGENT_WINDOW_CLASS}"
  ${If} $2 P<> 0
    StrCpy $2 1
    Return
  ${EndIf}
  ; SYNCHRONIZE is enough to learn whether the mutex exists.
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${AGENT_MUTEX}") p.r3'
  ${If} $3 P<> 0
    System::Call 'kernel32::CloseHandle(p r3)'
    StrCpy $2 1
  ${Else}
    StrCpy $2 0
  ${EndIf}
FunctionEnd

Function ${un}StopAgent
  ClearErrors
  Call ${un}AgentPresent
  ${If} $2 = 0
    Return
  ${EndIf}
  DetailPrint "Stopping the running agent"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0"
    ExecWait '"$0" kill'
  ${EndIf}
  StrCpy $1 0
  fw_loop:
    Call ${un}AgentPresent
    ${If} $2 = 0
      ClearErrors
      Return
    ${EndIf}
    ; EVENT_MODIFY_STATE
    System::Call 'kernel32::OpenEventW(i 0x0002, i 0, w "${AGENT_STOP_EVENT}") p.r3'
    ${If} $3 P<> 0
      System::Call 'kernel32::SetEvent(p r3)'
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
    ${If} $1 >= $StopWaitMs
      SetErrors
      Return
    ${EndIf}
    Sleep 250
    IntOp $1 $1 + 250
    Goto fw_loop
FunctionEnd

; The stop wait from /AGENTSTOPWAIT=<seconds>: decimal digits only (more than the maximum count
; as the maximum); anything else gives the default. Counted digit by digit: NSIS reads a number
; with a leading zero as octal.
Function ${un}ReadStopWait
  StrCpy $StopWaitMs ${STOP_WAIT_SECONDS}
  ClearErrors
  ${GetOptions} $CMDLINE "/AGENTSTOPWAIT=" $R0
  ${If} ${Errors}
  ${OrIf} $R0 == ""
    Goto fw_done
  ${EndIf}
  StrCpy $R1 0
  StrCpy $R4 0
  fw_digit:
    StrCpy $R2 $R0 1 $R1
    ${If} $R2 != ""
      IntOp $R3 $R2 + 0
      StrCmp "$R3" "$R2" 0 fw_done
      IntOp $R4 $R4 * 10
      IntOp $R4 $R4 + $R3
      ${If} $R4 > ${STOP_WAIT_MAX_SECONDS}
        StrCpy $R4 ${STOP_WAIT_MAX_SECONDS}
      ${EndIf}
      IntOp $R1 $R1 + 1
      Goto fw_digit
    ${EndIf}
  StrCpy $StopWaitMs $R4
  fw_done:
  IntOp $StopWaitMs $StopWaitMs * 1000
FunctionEnd
!macroend
!insertmacro FW_STOP_AGENT_FUNCTION ""
!insertmacro FW_STOP_AGENT_FUNCTION "un."

; Starts the installed agent through the desktop's shell, so that it runs as the shell runs:
; as the logged-on user with the user's normal rights, not with the rights of this installer
; (which Windows elevated) and not as its child. The shell's own way: its desktop window through
; IShellWindows, the desktop's folder view, and IShellDispatch2::ShellExecute of its shell
; object. $0: the program. $1: 1 when the shell took it over, 0 when there is no shell to ask
; (then the agent starts at the user's next logon).
Function StartThroughShell
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  StrCpy $1 0
  System::Call 'ole32::CoInitializeEx(p 0, i 2) i .r9'  ; COINIT_APARTMENTTHREADED
  ; CLSID_ShellWindows, IID_IShellWindows
  System::Call 'ole32::CoCreateInstance(g "{9BA05972-F6A8-11CF-A442-00A0C90A8F39}", p 0, i 4, \
      g "{85CB6900-4D95-11CF-960C-0080C7F4EE85}", *p .r2) i .r9'
  ${If} $9 = 0
    System::Call '*(i 3, i 0, l 0, l 0) p .r3'  ; VARIANT VT_I4 CSIDL_DESKTOP
    System::Call '*(l 0, l 0, l 0) p .r4'       ; VARIANT VT_EMPTY
    ; IShellWindows::FindWindowSW(SWC_DESKTOP, SWFO_NEEDDISPATCH)
    System::Call '$2->15(p r3, p r4, i 8, *i .r5, i 1, *p .r6) i .r9'
    System::Free $3
    System::Free $4
    System::Call '$2->2()'
    ${If} $9 = 0
    ${AndIf} $6 P<> 0
      ; IServiceProvider, then QueryService(SID_STopLevelBrowser, IID_IShellBrowser)
      System::Call '$6->0(g "{6D5140C1-7436-11CE-8034-00AA006009FA}", *p .r7) i .r9'
      System::Call '$6->2()'
      ${If} $9 = 0
        System::Call '$7->3(g "{4C96BE40-915C-11CF-99D3-00AA004AE837}", \
            g "{000214E2-0000-0000-C000-000000000046}", *p .r8) i .r9'
        System::Call '$7->2()'
        ${If} $9 = 0
          ; IShellBrowser::QueryActiveShellView
          System::Call '$8->15(*p .r7) i .r9'
          System::Call '$8->2()'
          ${If} $9 = 0
            ; IShellView::GetItemObject(SVGIO_BACKGROUND, IID_IDispatch)
            System::Call '$7->15(i 0, g "{00020400-0000-0000-C000-000000000046}", *p .r8) i .r9'
            System::Call '$7->2()'
            ${If} $9 = 0
              ; IShellFolderViewDual, then its get_Application: the shell object
              System::Call '$8->0(g "{E7A1AF80-4D96-11CF-960C-0080C7F4EE85}", *p .r7) i .r9'
              System::Call '$8->2()'
              ${If} $9 = 0
                System::Call '$7->7(*p .r8) i .r9'
                System::Call '$7->2()'
                ${If} $9 = 0
                  ; IShellDispatch2::ShellExecute(file, args, folder, verb, show); the four
                  ; VARIANTs go by reference, as the x64 calling convention passes them.
                  System::Call '$8->0(g "{A4C6892C-3BA9-11D2-9DEA-00C04FB16162}", *p .r7) i .r9'
                  System::Call '$8->2()'
                  ${If} $9 = 0
                    System::Call 'oleaut32::SysAllocString(w r0) p .r8'
                    System::Call '*(l 0, l 0, l 0) p .r3'
                    System::Call '*(l 0, l 0, l 0) p .r4'
                    System::Call '*(l 0, l 0, l 0) p .r5'
                    System::Call '*(i 3, i 0, l 1, l 0) p .r6'  ; VT_I4 SW_SHOWNORMAL
                    System::Call '$7->31(p r8, p r3, p r4, p r5, p r6) i .r9'
                    ${If} $9 = 0
                      StrCpy $1 1
                    ${EndIf}
                    System::Free $3
                    System::Free $4
                    System::Free $5
                    System::Free $6
                    System::Call 'oleaut32::SysFreeString(p r8)'
                    System::Call '$7->2()'
                  ${EndIf}
                ${EndIf}
              ${EndIf}
            ${EndIf}
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

Function .onInit
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  ; The Windows Installer package installs the same files into the same folder under an entry of
  ; its own: two installers over one folder would remove each other's files.
  System::Call 'msi::MsiEnumRelatedProductsW(w "{${FW_MSI_UPGRADE_CODE}}", i 0, i 0, w .r0) i .r1'
  ${If} $1 = 0
    MessageBox MB_ICONSTOP "${PRODUCT} is installed on this machine by its Windows Installer package \
        (product $0). Remove that first (msiexec /x $0), or upgrade it with a newer package." /SD IDOK
    SetErrorLevel ${EXIT_MSI_INSTALLED}
    Quit
  ${EndIf}
  Call ReadStopWait
FunctionEnd

Function un.onInit
  SetRegView 64
  Call un.ReadStopWait
FunctionEnd

Section "Agent" SecAgent
  SectionIn RO
  ; An agent that runs, from this folder or any other, holds its files and would ignore the
  ; registration below: it is stopped first, through the installed agent when there is one.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $0 "$0\${AGENT}"
  ${EndIf}
  Call StopAgent
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "The running ${PRODUCT} did not stop. Close it and run the setup again." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}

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

  ; Started as a plain logon start would (a user who switched the automatic start off keeps it
  ; off after an upgrade), by the desktop's shell, never as a child of this elevated installer.
  StrCpy $0 "$INSTDIR\${AGENT}"
  Call StartThroughShell
  ${If} $1 != 1
    DetailPrint "No desktop shell to start the agent: it starts at the next logon."
  ${EndIf}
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
