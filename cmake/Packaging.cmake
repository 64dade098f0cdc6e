# System-wide install where Linux hosts scan, and a Debian package of the same layout:
#   <prefix>/lib/vst3/RUV AZOZU.vst3   <prefix>/lib/lv2/RUV AZOZU.lv2
#   <prefix>/lib/lv2/ruv-azozu-ports.lv2 (the LV2 edition with control ports, src/lv2)
#   <prefix>/bin/ruv-azozu             <prefix>/bin/ruv_render
#   <prefix>/share/applications/ruv-azozu.desktop, its icons and metainfo, so desktops list the program
#   <prefix>/share/doc/ruv-azozu/ (copyright, changelogs)   <prefix>/share/man/man1/ (manual pages)
# On Windows, a setup program (cmake/WindowsSetup.cmake), and a .zip for those who copy by hand:
#   RUV AZOZU.vst3   RUV AZOZU.exe   INSTALL.txt   LICENSE   VST3_SDK_LICENSE.txt
include (GNUInstallDirs)

# The project's licence, and the notice of the VST3 SDK inside the VST3 plug-in as JUCE 7.0.5
# ships it (Steinberg's licence or the GPL version 3, at the user's choice).
set (RUV_LICENCE "${PROJECT_SOURCE_DIR}/LICENSE")
set (RUV_VST3_SDK_NOTICE "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK/LICENSE.txt")

# Installs a plug-in bundle as it was built, into <destination>/<bundle name>. install (DIRECTORY)
# copies files as they are, so the bundle's binary is stripped here whenever the programs are
# (CPack's CMAKE_INSTALL_DO_STRIP): 12.7 MB of symbols in the Windows module, for one.
function (ruv_install_bundle format destination)
    get_target_property (bundle RuvAzozu_${format} RUV_BUNDLE) # ours (src/lv2), else the framework's
    if (NOT bundle)
        get_target_property (bundle RuvAzozu_${format} JUCE_PLUGIN_ARTEFACT_FILE)
    endif()
    get_filename_component (name "${bundle}" NAME)
    install (DIRECTORY "${bundle}" DESTINATION "${destination}" USE_SOURCE_PERMISSIONS COMPONENT plugins)
    install (CODE "
        if (CMAKE_INSTALL_DO_STRIP)
            file (RELATIVE_PATH inside \"${bundle}\" \"$<TARGET_FILE:RuvAzozu_${format}>\")
            execute_process (COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}/\${inside}\"
                             COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT plugins)
endfunction()

if (WIN32)
    ruv_install_bundle (VST3 .)
    install (TARGETS RuvAzozu_Standalone RUNTIME DESTINATION . COMPONENT plugins)
    install (FILES "${PROJECT_SOURCE_DIR}/docs/windows/INSTALL.txt" "${RUV_LICENCE}" DESTINATION . COMPONENT plugins)
    install (FILES "${RUV_VST3_SDK_NOTICE}" DESTINATION . RENAME VST3_SDK_LICENSE.txt COMPONENT plugins)

    set (CPACK_PACKAGE_NAME "RUV-AZOZU")
    set (CPACK_SYSTEM_NAME "windows-x64")
    set (CPACK_GENERATOR ZIP)
    set (CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set (CPACK_STRIP_FILES TRUE)
    include (CPack)
    include (cmake/WindowsSetup.cmake)
    return()
endif()

foreach (format VST3 LV2)
    string (TOLOWER ${format} folder)
    ruv_install_bundle (${format} lib/${folder})
endforeach()
ruv_install_bundle (LV2Ports lib/lv2)

install (TARGETS RuvAzozu_Standalone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT plugins)
if (TARGET ruv_render) # not in the sanitizer variants, which build without the tools
    install (TARGETS ruv_render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT plugins)
endif()

# The maintainer the Debian package and its changelog name, and the Debian revision of this
# version's package (the upstream version is the project's).
set (RUV_MAINTAINER "DAV Iravo <plugins@daviravo.org>")
set (RUV_DEBIAN_REVISION 1)
include (cmake/LinuxDesktop.cmake)
include (cmake/DebianDocs.cmake)

set (CPACK_PACKAGE_NAME "ruv-azozu")
set (CPACK_PACKAGE_VENDOR "DAV Iravo")
set (CPACK_PACKAGE_CONTACT "${RUV_MAINTAINER}")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "RUV AZOZU tonewheel drawbar organ (VST3, LV2 and standalone)")
# Lines of at most 80 columns, as Debian's tools show them.
set (CPACK_PACKAGE_DESCRIPTION "Nine drawbars, percussion, vibrato, rotary pan and overdrive, with four
factory presets, as VST3 and LV2 plug-ins and a program of its own.")
set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES TRUE)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_RELEASE ${RUV_DEBIAN_REVISION})
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack asks dpkg for the architecture, which is the build machine's.
if (CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set (CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens the X11 libraries with dlopen, so dpkg-shlibdeps cannot see them; JACK is optional.
set (CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrender1, libxrandr2")
set (CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")
include (CPack)
