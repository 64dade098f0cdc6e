# What Debian wants with the programs, in <prefix>/share/doc/ruv-azozu and share/man: the
# machine-readable copyright (the VST3 SDK's notice in it, as JUCE ships it), the Debian
# changelog and the upstream one (both from CHANGELOG.md) and a manual page for each program
# (ruv_render's from its own --help). Included by Packaging.cmake on Linux after Changelog.cmake;
# uses RUV_MAINTAINER, RUV_DEBIAN_REVISION and RUV_VST3_SDK_NOTICE.
# The copyright file and the program's manual page from their templates, and the changelogs (the
# names the templates fill in stay in here).
function (ruv_write_debian_docs debianDir changelog)
    get_target_property (PRODUCT RuvAzozu JUCE_PRODUCT_NAME)
    get_target_property (COMPANY RuvAzozu JUCE_COMPANY_NAME)
    set (VERSION "${PROJECT_VERSION}")
    set (CONTACT "${RUV_MAINTAINER}")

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

    ruv_debian_changelog ("${changelog}" ruv-azozu "${RUV_DEBIAN_REVISION}" "${RUV_MAINTAINER}" debianChangelog)
    ruv_gzip ("${debianChangelog}" "${debianDir}/changelog.Debian.gz")
    file (READ "${changelog}" upstreamChangelog)
    ruv_gzip ("${upstreamChangelog}" "${debianDir}/changelog.gz")

    configure_file ("${PROJECT_SOURCE_DIR}/packaging/linux/ruv-azozu.1.in" "${debianDir}/ruv-azozu.1" @ONLY)
    file (READ "${debianDir}/ruv-azozu.1" page)
    ruv_gzip ("${page}" "${debianDir}/ruv-azozu.1.gz")
endfunction()

# Compressed as Debian's tools do: at the highest level, without the file's name or time.
function (ruv_gzip text file)
    file (WRITE "${file}.plain" "${text}")
    execute_process (COMMAND gzip -9nc "${file}.plain" OUTPUT_FILE "${file}" COMMAND_ERROR_IS_FATAL ANY)
    file (REMOVE "${file}.plain")
endfunction()

set (debianDir "${PROJECT_BINARY_DIR}/debian")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${RUV_VST3_SDK_NOTICE}")
ruv_write_debian_docs ("${debianDir}" "${PROJECT_SOURCE_DIR}/CHANGELOG.md")

install (FILES "${debianDir}/copyright" "${debianDir}/changelog.Debian.gz" "${debianDir}/changelog.gz"
         DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ruv-azozu COMPONENT plugins)
install (FILES "${debianDir}/ruv-azozu.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT plugins)

if (TARGET ruv_render)
    get_target_property (product RuvAzozu JUCE_PRODUCT_NAME)
    set (page "${debianDir}/ruv_render.1")
    add_custom_command (OUTPUT "${page}.gz"
        COMMAND ruv_render --help > "${page}.help"
        COMMAND ${CMAKE_COMMAND} "-DHELP=${page}.help" -DNAME=ruv_render "-DVERSION=${PROJECT_VERSION}" "-DSOURCE=${product}"
                "-DSUMMARY=render the ${product} plug-in offline into a WAV file" "-DOUT=${page}"
                -P "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
        COMMAND gzip -9nf "${page}"
        DEPENDS ruv_render "${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake"
        COMMENT "Writing the manual page of ruv_render from its --help")
    add_custom_target (ruv_render_manual ALL DEPENDS "${page}.gz")
    install (FILES "${page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT plugins)
endif()
