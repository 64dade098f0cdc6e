# The standalone program on the Linux desktop: its menu entry, its icon at the icon theme's sizes
# and the AppStream metainfo that software centres list it by. Names, version and releases come
# from the plug-in target and CHANGELOG.md. The entry's StartupWMClass is the window's X class,
# which JUCE sets to the program's name (tests/format/StandaloneTest.cpp reads it back), so docks
# group the window with its entry. Included by Packaging.cmake on Linux; sets RUV_DESKTOP_ENTRY,
# RUV_DESKTOP_ICON (the largest) and RUV_METAINFO.
include (cmake/Changelog.cmake)

# The entry and the metainfo from their templates (the names they fill in stay in here).
function (ruv_write_desktop_entries entry metainfo)
    get_target_property (PRODUCT RuvAzozu JUCE_PRODUCT_NAME)
    get_target_property (COMPANY RuvAzozu JUCE_COMPANY_NAME)
    set (APP_ID "${RUV_APP_ID}")
    ruv_metainfo_releases ("${PROJECT_SOURCE_DIR}/CHANGELOG.md" RELEASES)
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/linux/ruv-azozu.desktop.in" "${entry}" @ONLY)
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/linux/metainfo.xml.in" "${metainfo}" @ONLY)
endfunction()

set (desktopDir "${PROJECT_BINARY_DIR}/desktop")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set (RUV_DESKTOP_ENTRY "${desktopDir}/ruv-azozu.desktop")
set (RUV_METAINFO "${desktopDir}/${RUV_APP_ID}.metainfo.xml")
ruv_write_desktop_entries ("${RUV_DESKTOP_ENTRY}" "${RUV_METAINFO}")

# The icon is the Windows program's own: its 256 px image taken out of the .ico when configuring
# (the window icon's binary data below must exist then), and the smaller sizes scaled from that
# while building (ruv_icon_sizes, run under the emulator in a cross build).
set (iconTheme "${desktopDir}/icons/hicolor")
set (largestIcon "${iconTheme}/256x256/apps/ruv-azozu.png")
set (RUV_DESKTOP_ICON "${largestIcon}")
set (ico "${PROJECT_SOURCE_DIR}/packaging/windows/ruv-azozu.ico")
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ico}" "${PROJECT_SOURCE_DIR}/cmake/DesktopIcon.cmake")
file (MAKE_DIRECTORY "${iconTheme}/256x256/apps")
execute_process (COMMAND ${CMAKE_COMMAND} "-DICO=${ico}" "-DPNG=${largestIcon}.new" -P "${PROJECT_SOURCE_DIR}/cmake/DesktopIcon.cmake"
                 COMMAND_ERROR_IS_FATAL ANY)
# Replaced only when it changed: a new file's time would rebuild and relink what includes it.
file (COPY_FILE "${largestIcon}.new" "${largestIcon}" ONLY_IF_DIFFERENT)
file (REMOVE "${largestIcon}.new")

# The standalone program's window shows the same image (src/ui/WindowIcon.cpp), compiled in.
juce_add_binary_data (ruv_window_icon HEADER_NAME RuvWindowIcon.h NAMESPACE RuvWindowIcon SOURCES "${largestIcon}")
target_link_libraries (RuvAzozu PRIVATE ruv_window_icon)

set (icons "")
foreach (size 48 128)
    set (icon "${iconTheme}/${size}x${size}/apps/ruv-azozu.png")
    add_custom_command (OUTPUT "${icon}"
                        COMMAND ${CMAKE_COMMAND} -E make_directory "${iconTheme}/${size}x${size}/apps"
                        COMMAND ruv_icon_sizes "${largestIcon}" ${size} "${icon}"
                        DEPENDS "${largestIcon}" ruv_icon_sizes
                        COMMENT "Scaling the desktop icon to ${size} px")
    list (APPEND icons "${icon}")
endforeach()
add_custom_target (desktop_icon ALL DEPENDS ${icons})

install (FILES "${RUV_DESKTOP_ENTRY}" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT plugins)
install (FILES "${RUV_METAINFO}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT plugins)
install (DIRECTORY "${desktopDir}/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT plugins)
