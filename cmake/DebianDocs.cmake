# What Debian wants with the programs, in <prefix>/share/doc/ruv-azozu and share/man: the
# machine-readable copyright (the VST3 SDK's notice in it, as JUCE ships it), the Debian
# changelog and the upstream one (both from CHANGELOG.md) and a manual page for each program
# (ruv_render's from its own --help). Included by Packaging.cmake on Linux after LinuxDesktop.cmake;
# uses RUV_MAINTAINER and RUV_DEBIAN_REVISION, and PRODUCT and COMPANY from there.
set (debianDir "${PROJECT_BINARY_DIR}/debian")
set (changelog "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set (VERSION "${PROJECT_VERSION}")
set (CONTACT "${RUV_MAINTAINER}")
set (JUCE_VERSION "${JUCE_VERSION}")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${RUV_VST3_SDK_NOTICE}")

# The year of the newest release; the notice as a copyright paragraph's text (" " before each
# line, " ." for an empty one).
ruv_changelog_releases ("${changelog}" versions dates)
list (GET dates 0 newest)
string (SUBSTRING "${newest}" 0 4 YEAR)
file (READ "${RUV_VST3_SDK_NOTICE}" VST3_SDK_NOTICE)
string (STRIP "${VST3_SDK_NOTICE}" VST3_SDK_NOTICE)
string (REGEX REPLACE "\n[ \t]*\n" "\n.\n" VST3_SDK_NOTICE "${VST3_SDK_NOTICE}")
string (REGEX REPLACE "\n" "\n " VST3_SDK_NOTICE " ${VST3_SDK_NOTICE}")
configure_file ("${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in" "${debianDir}/copyright" @ONLY)
# The notice as a file of its own too, for the release's .tar.gz (scripts/release.sh).
configure_file ("${RUV_VST3_SDK_NOTICE}" "${debianDir}/VST3_SDK_LICENSE.txt" COPYONLY)

# Compressed as Debian's tools do: at the highest level, without the file's name or time.
function (ruv_gzip text file)
    file (WRITE "${file}.plain" "${text}")
    execute_process (COMMAND gzip -9nc "${file}.plain" OUTPUT_FILE "${file}" COMMAND_ERROR_IS_FATAL ANY)
    file (REMOVE "${file}.plain")
endfunction()
ruv_debian_changelog ("${changelog}" ruv-azozu "${RUV_DEBIAN_REVISION}" "${RUV_MAINTAINER}" debianChangelog)
ruv_gzip ("${debianChangelog}" "${debianDir}/changelog.Debian.gz")
file (READ "${changelog}" upstreamChangelog)
ruv_gzip ("${upstreamChangelog}" "${debianDir}/changelog.gz")

configure_file ("${PROJECT_SOURCE_DIR}/packaging/linux/ruv-azozu.1.in" "${debianDir}/ruv-azozu.1" @ONLY)
file (READ "${debianDir}/ruv-azozu.1" page)
ruv_gzip ("${page}" "${debianDir}/ruv-azozu.1.gz")

install (FILES "${debianDir}/copyright" "${debianDir}/changelog.Debian.gz" "${debianDir}/changelog.gz"
         DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ruv-azozu COMPONENT plugins)
install (FILES "${debianDir}/ruv-azozu.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT plugins)

if (TARGET ruv_render)
    set (page "${debianDir}/ruv_render.1")
    add_custom_command (OUTPUT "${page}.gz"
        COMMAND ruv_render --help > "${page}.help"
        COMMAND ${CMAKE_COMMAND} "-DHELP=${page}.help" -DNAME=ruv_render "-DVERSION=${VERSION}" "-DSOURCE=${PRODUCT}"
                "-DSUMMARY=render the ${PRODUCT} plug-in offline into a WAV file" "-DOUT=${page}"
                -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
        COMMAND gzip -9nf "${page}"
        DEPENDS ruv_render "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
        COMMENT "Writing the manual page of ruv_render from its --help")
    add_custom_target (ruv_render_manual ALL DEPENDS "${page}.gz")
    install (FILES "${page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT plugins)
endif()
