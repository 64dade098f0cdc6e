# The Windows setup program, beside the .zip: <package>-<version>-windows-x64-setup.exe, made by
# Debian's makensis from packaging/windows/setup.nsi (target windows_setup). It packs the files
# the .zip packs, staged by this tree's own install rules with the binaries stripped, and takes
# its names and version from the plug-in target. Included by Packaging.cmake for WIN32.
find_program (RUV_MAKENSIS makensis REQUIRED) # Debian's nsis, from scripts/setup-cross.sh windows

# The names and version the version resources carry (WindowsResources.cmake).
set (setupProduct "${RUV_RC_PRODUCT}")
set (setupCompany "${RUV_RC_COMPANY}")
set (setupVersion "${RUV_RC_VERSION}")
string (JOIN "." setupVersionQuad ${RUV_RC_VERSION_PARTS})

set (RUV_SETUP_PROGRAM "${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_NAME}-${setupVersion}-${CPACK_SYSTEM_NAME}-setup.exe")
# What the setup program installs, as the tests compare the installed files with it.
set (RUV_SETUP_STAGE "${PROJECT_BINARY_DIR}/setup-stage")
set (setupSources "${PROJECT_SOURCE_DIR}/packaging/windows")

add_custom_command (OUTPUT "${RUV_SETUP_PROGRAM}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${RUV_SETUP_STAGE}"
    COMMAND "${CMAKE_COMMAND}" --install "${PROJECT_BINARY_DIR}" --prefix "${RUV_SETUP_STAGE}/files"
            --component plugins --strip
    # The setup program keeps each file's time: with SOURCE_DATE_EPOCH (scripts/release.sh) they
    # all get the commit's, and makensis then writes the same bytes from the same files.
    COMMAND sh -c "test -z \"\$SOURCE_DATE_EPOCH\" || find \"${RUV_SETUP_STAGE}/files\" -exec touch -h -d \"@\$SOURCE_DATE_EPOCH\" {} +"
    COMMAND "${CMAKE_COMMAND}" "-DSTAGE=${RUV_SETUP_STAGE}/files" "-DBUNDLE=${setupProduct}.vst3"
            "-DOUT=${RUV_SETUP_STAGE}/files.nsh" -P "${setupSources}/SetupFileLists.cmake"
    COMMAND "${RUV_MAKENSIS}" -V2 -WX "-DPRODUCT=${setupProduct}" "-DCOMPANY=${setupCompany}"
            "-DVERSION=${setupVersion}" "-DVERSION_QUAD=${setupVersionQuad}"
            "-DSTAGE=${RUV_SETUP_STAGE}/files" "-DFILES=${RUV_SETUP_STAGE}/files.nsh"
            "-DICON=${setupSources}/ruv-azozu.ico" "-DOUTFILE=${RUV_SETUP_PROGRAM}" "${setupSources}/setup.nsi"
    DEPENDS RuvAzozu_VST3 RuvAzozu_Standalone "$<TARGET_FILE:RuvAzozu_VST3>" "$<TARGET_FILE:RuvAzozu_Standalone>"
            "${setupSources}/setup.nsi" "${setupSources}/SetupFileLists.cmake" "${setupSources}/ruv-azozu.ico"
            "${PROJECT_SOURCE_DIR}/docs/windows/INSTALL.txt" "${RUV_LICENCE}" "${RUV_VST3_SDK_NOTICE}"
    COMMENT "Writing the setup program ${RUV_SETUP_PROGRAM}"
    VERBATIM)
add_custom_target (windows_setup DEPENDS "${RUV_SETUP_PROGRAM}")
# Where the tests find the setup program and the files it packs (tests/windows-setup).
set_target_properties (windows_setup PROPERTIES RUV_SETUP_PROGRAM "${RUV_SETUP_PROGRAM}" RUV_SETUP_STAGE "${RUV_SETUP_STAGE}")
