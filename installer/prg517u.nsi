; Installer of the agent: the agent, its language modules and the vendors' check tool. Built by
; makensis with the folder of the built binaries, the product's names (fw_identity.nsh, which the
; build generates from cmake/identity.txt), the installers' helper DLL and the signing command
; given on its command line:
;   makensis -DFW_BIN=<folder> -DFW_OUT=<setup.exe> -DFW_IDENTITY=<fw_identity.nsh>
;            -DFW_HELPER=<fw_install_helper.dll> -DFW_README=<docs/users.md> -DFW_SIGN=<sign-file.sh>
;            prg517u.nsi
; Only file names go into the installer, never the folders they were taken from.
;
; Command line: /S silent; /AGENTSTOPWAIT=<seconds> how long to wait for a running agent to stop
; (0 to 600, default 30); /LANGUAGE=<code> the language of the setup and of the agent, by the code
; of its module (DEU, ENU, FRA, RUS, JPN, PLK, ESP, ITA, CHS, ROM, CSY, ELL; an unknown code
; changes nothing and ends with exit code 5); /D=<folder> the program folder (last, unquoted),
; which must lie below the machine's program files folder; /ALLOWANYFOLDER lets it lie elsewhere,
; and the setup then gives that folder the rights of the program files folder before it puts a
; file there. Exit codes: 0 installed, 3 a running agent did not stop, 4 the Windows Installer
; package is installed, 5 unknown language, 6 the folder is refused, 7 the folder's rights could
; not be set; nothing is changed for 4, 5 and 6.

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
!ifndef FW_IDENTITY
  !error "FW_IDENTITY (the generated fw_identity.nsh) is not defined"
!endif
!ifndef FW_HELPER
  !error "FW_HELPER (the installers' helper, fw_install_helper.dll) is not defined"
!endif
!ifndef FW_README
  !error "FW_README (the users' manual, installed as README.txt and shown from the finish page) is not defined"
!endif
!include "${FW_IDENTITY}"

; Authenticode: the uninstaller is signed before it is packed into the installer, the installer
; after it is built. The command signs when the build has a certificate and says otherwise.
; FW_UNINSTALLER_COPY: where the build keeps a copy of the uninstaller as packed, to check it.
!ifdef FW_SIGN
  !ifdef FW_UNINSTALLER_COPY
    !uninstfinalize 'bash "${FW_SIGN}" "%1" && cp "%1" "${FW_UNINSTALLER_COPY}"' = 0
  !else
    !uninstfinalize 'bash "${FW_SIGN}" "%1"' = 0
  !endif
  !finalize 'bash "${FW_SIGN}" "%1"' = 0
!endif

!define PRODUCT "${FW_PRODUCT_NAME}"
!define PUBLISHER "${FW_PUBLISHER}"
!define VERSION "${FW_VERSION}"
!define AGENT "prg517u.exe"
!define UNINSTALL_KEY "${FW_UNINSTALL_KEY}"
; The installers' helper; FwStopAgent answers 0 (none ran), 1 (it stopped) or 2 (still there).
!define HELPER "fw_install_helper.dll"
; Exit code when an installation of prg517u.msi is there: nothing is changed.
!define EXIT_MSI_INSTALLED 4
; Exit code of a /LANGUAGE= that names none of the agent's languages: nothing is changed.
!define EXIT_UNKNOWN_LANGUAGE 5
; Exit code of a program folder that is refused (outside the program files folder without
; /ALLOWANYFOLDER, no usable folder, or one that holds other files): nothing is changed.
!define EXIT_FOLDER_REFUSED 6
; Exit code when the rights of a folder chosen with /ALLOWANYFOLDER could not be set: no file is
; put there.
!define EXIT_FOLDER_UNPROTECTED 7
; The machine's automatic start at logon, as the agent's own "regserver" writes it.
!define RUN_KEY "SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "prg517u"
; The user's language selection, as the agent's properties dialog writes it, and the machine's
; default language that the agent takes for a user whose settings name none yet.
!define SELECTION_KEY "${FW_PROFILE_ROOT}\Landessprache"
!define DEFAULT_LANGUAGE_VALUE "DefaultLanguage"

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"
!include "MUI2.nsh"

Var StopWaitText
; 1 when /ALLOWANYFOLDER was given; 1 when the program folder is to be protected by the setup.
Var AllowAnyFolder
Var ProtectFolder
; The language chosen for the setup, as the agent names it: the code of its module ("FRA") and
; the name in its catalogue ("French").
Var LanguageCode
Var LanguageName

Name "${PRODUCT} ${VERSION}"
OutFile "${FW_OUT}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
Icon "${FW_ICON}"
UninstallIcon "${FW_ICON}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${FW_VERSION_MAJOR}.${FW_VERSION_MINOR}.0.0"
VIFileVersion "${FW_VERSION_MAJOR}.${FW_VERSION_MINOR}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "OriginalFilename" "prg517u-setup.exe"

!define MUI_ICON "${FW_ICON}"
!define MUI_UNICON "${FW_ICON}"
!define MUI_ABORTWARNING
; Every language of the agent is offered, whatever the code page of the Windows it runs on.
!define MUI_LANGDLL_ALLLANGUAGES
; Some languages' titles need three lines, or the product's version is cut off.
!define MUI_WELCOMEPAGE_TITLE_3LINES
!define MUI_FINISHPAGE_TITLE_3LINES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartFromFinishPage
; The README is opened by the desktop's shell, as the user, like the agent: whatever opens a
; text file for that user must not get this installer's rights.
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION ShowReadmeFromFinishPage
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeaveDirectoryPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!macro FW_LANGUAGE NSIS_NAME LANGUAGE_ID CODE NAME
  !insertmacro MUI_LANGUAGE "${NSIS_NAME}"
!macroend
!include "${__FILEDIR__}\languages.nsh"
!macroundef FW_LANGUAGE
!insertmacro MUI_RESERVEFILE_LANGDLL

; The setup's language ($LANGUAGE) as the agent names it, in $LanguageCode and $LanguageName.
Function LanguageOfSetup
  StrCpy $LanguageCode "ENU"
  StrCpy $LanguageName "English"
  !macro FW_LANGUAGE NSIS_NAME LANGUAGE_ID CODE NAME
    ${If} $LANGUAGE = ${LANGUAGE_ID}
      StrCpy $LanguageCode "${CODE}"
      StrCpy $LanguageName "${NAME}"
    ${EndIf}
  !macroend
  !include "${__FILEDIR__}\languages.nsh"
  !macroundef FW_LANGUAGE
FunctionEnd

; The language of /LANGUAGE=<code> (any case) becomes the setup's; without the switch the user
; chooses, offered the Windows display language first (a silent setup takes that one). A code
; that names none of the agent's languages ends the setup before anything is changed.
Function ChooseLanguage
  ClearErrors
  ${GetOptions} $CMDLINE "/LANGUAGE=" $R0
  ${If} ${Errors}
    !insertmacro MUI_LANGDLL_DISPLAY
    Return
  ${EndIf}
  StrCpy $R1 ""
  !macro FW_LANGUAGE NSIS_NAME LANGUAGE_ID CODE NAME
    ${If} $R0 == "${CODE}"
      StrCpy $R1 ${LANGUAGE_ID}
    ${EndIf}
  !macroend
  !include "${__FILEDIR__}\languages.nsh"
  !macroundef FW_LANGUAGE
  ${If} $R1 == ""
    MessageBox MB_ICONSTOP "/LANGUAGE=$R0 is none of the languages of ${PRODUCT}: \
        DEU, ENU, FRA, RUS, JPN, PLK, ESP, ITA, CHS, ROM, CSY, ELL." /SD IDOK
    SetErrorLevel ${EXIT_UNKNOWN_LANGUAGE}
    Quit
  ${EndIf}
  StrCpy $LANGUAGE $R1
FunctionEnd

; Stops a running agent of this logon and waits until it has gone, through the installers' helper:
; the agent's stop event at every look, which reaches an agent of any folder; at most as long as
; /AGENTSTOPWAIT says. The installed agent is not run for it: nothing runs with this installer's
; rights from the program folder. The helper is the same code that the Windows Installer package
; runs. Nothing is run from a temporary folder; the helper is loaded from the plug-in folder, as
; NSIS's own plug-ins are.
; Sets the error flag when the agent is still there after the time limit.
!macro FW_STOP_AGENT_FUNCTION un
Function ${un}StopAgent
  InitPluginsDir
  File "/oname=$PLUGINSDIR\${HELPER}" "${FW_HELPER}"
  DetailPrint "Stopping a running agent"
  StrCpy $1 $StopWaitText
  System::Call '$PLUGINSDIR\${HELPER}::FwStopAgent(w r1) i .r2 ?u'
  ClearErrors
  ; Anything but a result (the helper did not load) counts as an agent that did not stop.
  ${If} $2 != 0
  ${AndIf} $2 != 1
    SetErrors
  ${EndIf}
FunctionEnd

; The text of /AGENTSTOPWAIT=<seconds>, for the helper, which reads it as the package
; reads its AGENTSTOPWAIT: 0 to 600 seconds, more counts as 600, anything else as the default.
Function ${un}ReadStopWait
  ClearErrors
  ${GetOptions} $CMDLINE "/AGENTSTOPWAIT=" $StopWaitText
  ${If} ${Errors}
    StrCpy $StopWaitText ""
  ${EndIf}
FunctionEnd
!macroend
!insertmacro FW_STOP_AGENT_FUNCTION ""
!insertmacro FW_STOP_AGENT_FUNCTION "un."

; Starts the installed agent ($0) through the desktop's shell, by the installers' helper: it runs
; as the shell runs, as the logged-on user with the user's normal rights, not with the rights of
; this installer (which Windows elevated) and not as its child. $1: 1 when the shell took it
; over, 0 when there is no shell to ask (then the agent starts at the user's next logon).
Function StartThroughShell
  InitPluginsDir
  File "/oname=$PLUGINSDIR\${HELPER}" "${FW_HELPER}"
  System::Call '$PLUGINSDIR\${HELPER}::FwStartThroughShell(w r0) i .r1 ?u'
FunctionEnd

; The ruling on $INSTDIR, by the installers' helper: below the machine's program files folder,
; which only administrators may change, or, with /ALLOWANYFOLDER, a new or empty folder elsewhere
; or one of an earlier installation, which the setup then protects ($ProtectFolder 1). $INSTDIR
; becomes the folder as judged (long names, no ".."). Says why and sets the error flag when the
; folder is refused.
Function CheckInstallFolder
  InitPluginsDir
  File "/oname=$PLUGINSDIR\${HELPER}" "${FW_HELPER}"
  System::Call '$PLUGINSDIR\${HELPER}::FwCheckInstallFolder(w "$INSTDIR", i $AllowAnyFolder, w .r1) i .r0 ?u'
  StrCpy $ProtectFolder 0
  ClearErrors
  ${If} $0 == 0
  ${OrIf} $0 == 1
    StrCpy $INSTDIR $1
    ${If} $0 == 1
      StrCpy $ProtectFolder 1
    ${EndIf}
    Return
  ${EndIf}
  ${If} $0 == 2
    MessageBox MB_ICONSTOP "$INSTDIR is not below $PROGRAMFILES64, which only administrators may \
        change. Choose a folder below it. An administrator who wants this folder starts the setup \
        with /ALLOWANYFOLDER: the folder then gets the rights of the program files folder." /SD IDOK
  ${ElseIf} $0 == 4
    MessageBox MB_ICONSTOP "$INSTDIR holds other files, a link or other programs, whose rights the \
        setup would replace. Choose a new or empty folder." /SD IDOK
  ${ElseIf} $0 == 5
    MessageBox MB_ICONSTOP "$INSTDIR lies in a folder that a user owns, who could move it away and \
        put another in its place. Choose a folder whose folders above are owned by the \
        administrators." /SD IDOK
  ${Else}
    MessageBox MB_ICONSTOP "$INSTDIR is no full path of a folder on a drive that the files of \
        ${PRODUCT} fit in. Choose another folder." /SD IDOK
  ${EndIf}
  SetErrors
FunctionEnd

Function LeaveDirectoryPage
  Call CheckInstallFolder
  ${If} ${Errors}
    Abort
  ${EndIf}
FunctionEnd

; Opens the installed README through the desktop's shell, as the logged-on user.
Function ShowReadmeFromFinishPage
  StrCpy $0 "$INSTDIR\README.txt"
  Call StartThroughShell
FunctionEnd

Function .onInit
  SetRegView 64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  ; The Windows Installer package installs the same files into the same folder under an entry of
  ; its own: two installers over one folder would remove each other's files.
  System::Call 'msi::MsiEnumRelatedProductsW(w "{${FW_UPGRADE_CODE}}", i 0, i 0, w .r0) i .r1'
  ${If} $1 = 0
    MessageBox MB_ICONSTOP "${PRODUCT} is installed on this machine by its Windows Installer package \
        (product $0). Remove that first (msiexec /x $0), or upgrade it with a newer package." /SD IDOK
    SetErrorLevel ${EXIT_MSI_INSTALLED}
    Quit
  ${EndIf}
  Call ReadStopWait
  Call ChooseLanguage
  StrCpy $AllowAnyFolder 0
  ClearErrors
  ${GetOptions} $CMDLINE "/ALLOWANYFOLDER" $R0
  ${IfNot} ${Errors}
    StrCpy $AllowAnyFolder 1
  ${EndIf}
  ; A silent setup has no folder page: its folder (/D= or the earlier installation's) is judged
  ; here, before anything is stopped or changed.
  ${If} ${Silent}
    Call CheckInstallFolder
    ${If} ${Errors}
      SetErrorLevel ${EXIT_FOLDER_REFUSED}
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function StartFromFinishPage
  StrCpy $0 "$INSTDIR\${AGENT}"
  Call StartThroughShell
FunctionEnd

Function un.onInit
  SetRegView 64
  Call un.ReadStopWait
FunctionEnd

Section "Agent" SecAgent
  SectionIn RO
  ; The folder once more, as it is now, right before it is used.
  Call CheckInstallFolder
  ${If} ${Errors}
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
  ; An agent that runs, from this folder or any other, holds its files: it is stopped first.
  Call StopAgent
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "The running ${PRODUCT} did not stop. Close it and run the setup again." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}

  ; A folder outside the program files folder gets its rights before it holds a file.
  ${If} $ProtectFolder == 1
    System::Call '$PLUGINSDIR\${HELPER}::FwProtectFolder(w "$INSTDIR") i .r0 ?u'
    ${If} $0 != 1
      MessageBox MB_ICONSTOP "The rights of $INSTDIR could not be set to those of the program files \
          folder; nothing was installed there." /SD IDOK
      SetErrorLevel ${EXIT_FOLDER_UNPROTECTED}
      Quit
    ${EndIf}
    DetailPrint "$INSTDIR has the rights of the program files folder."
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
  File "/oname=README.txt" "${FW_README}"
  ; The administrative template of the agent's policies, for an administrator to copy into the
  ; Central Store or a machine's PolicyDefinitions folder.
  SetOutPath "$INSTDIR\PolicyDefinitions"
  File "${FW_POLICIES}\prg517u.admx"
  SetOutPath "$INSTDIR\PolicyDefinitions\de-DE"
  File "${FW_POLICIES}\de-DE\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\en-US"
  File "${FW_POLICIES}\en-US\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\fr-FR"
  File "${FW_POLICIES}\fr-FR\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\ru-RU"
  File "${FW_POLICIES}\ru-RU\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\ja-JP"
  File "${FW_POLICIES}\ja-JP\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\pl-PL"
  File "${FW_POLICIES}\pl-PL\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\es-ES"
  File "${FW_POLICIES}\es-ES\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\it-IT"
  File "${FW_POLICIES}\it-IT\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\zh-CN"
  File "${FW_POLICIES}\zh-CN\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\ro-RO"
  File "${FW_POLICIES}\ro-RO\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\cs-CZ"
  File "${FW_POLICIES}\cs-CZ\prg517u.adml"
  SetOutPath "$INSTDIR\PolicyDefinitions\el-GR"
  File "${FW_POLICIES}\el-GR\prg517u.adml"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The automatic start at logon, exactly as the agent's own "regserver" writes it; written here,
  ; so that nothing of the program folder runs with this installer's rights.
  System::Call '$PLUGINSDIR\${HELPER}::FwAutostartCommand(w "$INSTDIR\${AGENT}", w .r1) i .r0 ?u'
  ${If} $0 == 1
    WriteRegStr HKLM "${RUN_KEY}" "${RUN_VALUE}" $1
  ${Else}
    DetailPrint "No automatic start: the path of the agent is too long."
  ${EndIf}

  ; The setup's language becomes the installing user's, as the properties dialog stores it, but
  ; only for a user whose settings name no language yet: a choice made before stays. Every other
  ; user of the machine gets it from the machine's default, which the agent reads at a start that
  ; finds no language in that user's settings.
  Call LanguageOfSetup
  ReadRegStr $R0 HKCU "${SELECTION_KEY}" "Name"
  ReadRegStr $R1 HKCU "${SELECTION_KEY}" "DLL"
  ${If} $R0 == ""
  ${AndIf} $R1 == ""
    WriteRegStr HKCU "${SELECTION_KEY}" "Name" $LanguageName
    WriteRegStr HKCU "${SELECTION_KEY}" "DLL" "prg517u_$LanguageCode.dll"
    WriteRegStr HKCU "${SELECTION_KEY}" "Hilfe" "prg517u_$LanguageCode.pdf"
    WriteRegStr HKCU "${SELECTION_KEY}" "Guid" "0"
  ${EndIf}
  WriteRegStr HKLM "${FW_REGISTRY_ROOT}" "${DEFAULT_LANGUAGE_VALUE}" $LanguageCode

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
  ; A setup with pages asks on its finish page; a silent one starts the agent as before.
  ${If} ${Silent}
    StrCpy $0 "$INSTDIR\${AGENT}"
    Call StartThroughShell
    ${If} $1 != 1
      DetailPrint "No desktop shell to start the agent: it starts at the next logon."
    ${EndIf}
  ${EndIf}
SectionEnd

Section "Uninstall"
  Call un.StopAgent
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "The running ${PRODUCT} did not stop. Close it and run the uninstaller again." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
  ; The automatic start and this user's settings, as the agent's "unregserver" removes them, by
  ; the helper that un.StopAgent loaded; launcher entries stay, they belong to the applications
  ; that wrote them.
  DeleteRegValue HKLM "${RUN_KEY}" "${RUN_VALUE}"
  System::Call '$PLUGINSDIR\${HELPER}::FwRemoveUserSettings() ?u'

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
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\PolicyDefinitions\de-DE\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\de-DE"
  Delete "$INSTDIR\PolicyDefinitions\en-US\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\en-US"
  Delete "$INSTDIR\PolicyDefinitions\fr-FR\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\fr-FR"
  Delete "$INSTDIR\PolicyDefinitions\ru-RU\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\ru-RU"
  Delete "$INSTDIR\PolicyDefinitions\ja-JP\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\ja-JP"
  Delete "$INSTDIR\PolicyDefinitions\pl-PL\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\pl-PL"
  Delete "$INSTDIR\PolicyDefinitions\es-ES\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\es-ES"
  Delete "$INSTDIR\PolicyDefinitions\it-IT\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\it-IT"
  Delete "$INSTDIR\PolicyDefinitions\zh-CN\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\zh-CN"
  Delete "$INSTDIR\PolicyDefinitions\ro-RO\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\ro-RO"
  Delete "$INSTDIR\PolicyDefinitions\cs-CZ\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\cs-CZ"
  Delete "$INSTDIR\PolicyDefinitions\el-GR\prg517u.adml"
  RMDir "$INSTDIR\PolicyDefinitions\el-GR"
  Delete "$INSTDIR\PolicyDefinitions\prg517u.admx"
  RMDir "$INSTDIR\PolicyDefinitions"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files a user put there stay, and so does their folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The machine's default language, which this setup wrote; the users' own selections belong to
  ; them (and this user's settings went above).
  DeleteRegValue HKLM "${FW_REGISTRY_ROOT}" "${DEFAULT_LANGUAGE_VALUE}"
SectionEnd
