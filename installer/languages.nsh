; The setup program's languages: one line for each of the agent's language modules (a unit test
; holds this list and the agent's catalogue together). The setup program includes this file several
; times, each time with its own FW_LANGUAGE macro:
;   FW_LANGUAGE <NSIS language file> <Windows language id> <module code> <catalogue name>
; English comes first: it is the setup program's language on a Windows whose display language is
; none of these.
!insertmacro FW_LANGUAGE English 1033 ENU English
!insertmacro FW_LANGUAGE German 1031 DEU German
!insertmacro FW_LANGUAGE French 1036 FRA French
!insertmacro FW_LANGUAGE Russian 1049 RUS Russian
!insertmacro FW_LANGUAGE Japanese 1041 JPN Japanese
!insertmacro FW_LANGUAGE Polish 1045 PLK Polish
!insertmacro FW_LANGUAGE Spanish 1034 ESP Spanish
!insertmacro FW_LANGUAGE Italian 1040 ITA Italian
!insertmacro FW_LANGUAGE SimpChinese 2052 CHS Chinese
!insertmacro FW_LANGUAGE Romanian 1048 ROM Romanian
!insertmacro FW_LANGUAGE Czech 1029 CSY Czech
!insertmacro FW_LANGUAGE Greek 1032 ELL Greek
