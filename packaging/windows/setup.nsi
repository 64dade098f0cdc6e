; The Windows setup program: the licence first, then the VST3 bundle into the common VST3 folder,
; the standalone program into Program Files with a Start-menu shortcut, and an uninstaller
; registered with Windows beside the licence (LICENSE) and the VST3 SDK's notice.
; Built by the windows_setup target (cmake/WindowsSetup.cmake), which passes the names, version and
; staged files:
;   makensis -DPRODUCT=.. -DCOMPANY=.. -DVERSION=0.1.0 -DVERSION_QUAD=0.1.0.0 -DSTAGE=<folder>
;            -DFILES=<file lists> -DICON=<.ico> -DOUTFILE=<setup .exe> setup.nsi
; Silent: setup.exe /S [/NOVST3] [/NOSTANDALONE]; uninstall: "<folder>\Uninstall.exe" /S.

!macro RUV_REQUIRE name
    !ifndef ${name}
        !error "makensis needs -D${name}=..."
    !endif
!macroend
!insertmacro RUV_REQUIRE PRODUCT
!insertmacro RUV_REQUIRE COMPANY
!insertmacro RUV_REQUIRE VERSION
!insertmacro RUV_REQUIRE VERSION_QUAD
!insertmacro RUV_REQUIRE STAGE
!insertmacro RUV_REQUIRE FILES
!insertmacro RUV_REQUIRE ICON
!insertmacro RUV_REQUIRE OUTFILE

; A 64-bit (PE32+) setup program: it sees the 64-bit folders and registry without redirection, and
; 64-bit Wine runs it (makensis writes a 32-bit one by default).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include x64.nsh
!include "${FILES}"

!define BUNDLE "${PRODUCT}.vst3"
!define PROGRAM "${PRODUCT}.exe"
!define VST3_FOLDER "$COMMONFILES64\VST3"
!define UNINSTALLER "Uninstall.exe"
!define LICENCE "LICENSE"
!define VST3_SDK_NOTICE "VST3_SDK_LICENSE.txt"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
; An install over an earlier one goes where that one went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${COMPANY}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "(c) ${COMPANY}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
; The GPL asks nothing of those who only play the organ, so the page informs and asks for no
; acceptance: its button is Next, not "I Agree".
!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT} is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You may play it for anything. Passing it on, changed or not, means passing on the same freedoms with the source code. It comes with no warranty. The licence stays in the program's folder as ${LICENCE}."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/${LICENCE}"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "Folder for the standalone program (the VST3 plug-in always goes into ${VST3_FOLDER}, where hosts look for it)."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "VST3 plug-in" SecVst3
    ; The uninstaller removes the VST3 folder only if this install made it (and it is empty then);
    ; a later install over this one keeps the first answer.
    ${IfNot} ${FileExists} "${VST3_FOLDER}\*.*"
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeVst3Folder" 1
    ${EndIf}
    !insertmacro RUV_INSTALL_VST3_FILES
SectionEnd

Section "Standalone program" SecStandalone
    SetOutPath "$INSTDIR"
    File "${STAGE}/${PROGRAM}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0 \
                   SW_SHOWNORMAL "" "${PRODUCT} tonewheel organ"
SectionEnd

Section "-Uninstaller"
    SetOutPath "$INSTDIR"
    File "${STAGE}/${LICENCE}" "${STAGE}/${VST3_SDK_NOTICE}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ; "Installed apps" shows the size in KiB: what is installed now, in both places.
    StrCpy $1 0
    ${If} ${FileExists} "${VST3_FOLDER}\${BUNDLE}\*.*"
        ${GetSize} "${VST3_FOLDER}\${BUNDLE}" "/S=0K" $0 $2 $3
        IntOp $1 $1 + $0
    ${EndIf}
    ${GetSize} "$INSTDIR" "/S=0K" $0 $2 $3
    IntOp $1 $1 + $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3} "The plug-in for your host, in ${VST3_FOLDER}\${BUNDLE}."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecStandalone} "The organ as a program of its own, with a Start-menu entry."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_OK|MB_ICONSTOP "Installing ${PRODUCT} needs administrator rights." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}

    ; Components left out on the command line, for silent installs.
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/NOVST3" $1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecVst3}
    ${EndIf}
    ClearErrors
    ${GetOptions} $0 "/NOSTANDALONE" $1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SecStandalone}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Uninstall"
    !insertmacro RUV_DELETE_VST3_FILES
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeVst3Folder"
    ${If} $0 == 1
        RMDir "${VST3_FOLDER}" ; only when empty: other plug-ins stay
    ${EndIf}

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\${PROGRAM}"
    Delete "$INSTDIR\${LICENCE}"
    Delete "$INSTDIR\${VST3_SDK_NOTICE}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    ; The company's folder too, once empty, when the program went into the default place.
    ${GetParent} "$INSTDIR" $0
    ${GetFileName} "$0" $1
    ${If} $1 == "${COMPANY}"
        RMDir "$0"
    ${EndIf}

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
