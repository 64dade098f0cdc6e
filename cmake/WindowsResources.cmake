# Windows version information in the VST3 module and the standalone program (Explorer's
# properties and hosts' plug-in lists show it), and the program's icon, from one template
# (packaging/windows/version.rc.in) filled in from the plug-in target's product name, company and
# version. Included for WIN32 after juce_add_plugin.
get_target_property (RUV_RC_PRODUCT RuvAzozu JUCE_PRODUCT_NAME)
get_target_property (RUV_RC_COMPANY RuvAzozu JUCE_COMPANY_NAME)
get_target_property (RUV_RC_VERSION RuvAzozu JUCE_VERSION)
# Windows versions have four numbers: 0.1.0 -> 0,1,0,0 (also read by WindowsSetup.cmake).
string (REGEX MATCHALL "[0-9]+" RUV_RC_VERSION_PARTS "${RUV_RC_VERSION}.0.0.0")
list (SUBLIST RUV_RC_VERSION_PARTS 0 4 RUV_RC_VERSION_PARTS)
string (JOIN "," RUV_RC_VERSION_NUMBERS ${RUV_RC_VERSION_PARTS})
set (ruvIcon "${PROJECT_SOURCE_DIR}/packaging/windows/ruv-azozu.ico")

# Writes <build>/windows-resources/<target>.rc and returns its path in RUV_RESOURCE_FILE.
function (ruv_write_version_resource target fileName fileType description icon)
    set (RUV_RC_FILE_NAME "${fileName}")
    set (RUV_RC_FILE_TYPE "${fileType}")
    set (RUV_RC_DESCRIPTION "${description}")
    set (RUV_RC_ICON "")
    if (icon)
        # The first icon in the file is the one Explorer, the taskbar and JUCE's windows show.
        set (RUV_RC_ICON "IDI_ICON1 ICON \"${icon}\"")
    endif()
    set (file "${PROJECT_BINARY_DIR}/windows-resources/${target}.rc")
    configure_file ("${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in" "${file}" @ONLY)
    set (RUV_RESOURCE_FILE "${file}" PARENT_SCOPE)
endfunction()

ruv_write_version_resource (RuvAzozu_VST3 "${RUV_RC_PRODUCT}.vst3" VFT_DLL
                            "${RUV_RC_PRODUCT} tonewheel organ (VST3 plug-in)" "")
target_sources (RuvAzozu_VST3 PRIVATE "${RUV_RESOURCE_FILE}")

# JUCE gives the program a resource script of its own (JuceLibraryCode/resources.rc, with a
# plainer version block and no icon) that includes JUCE_USER_DEFINED_RC_FILE instead when that is
# defined: a second version block beside JUCE's would not link.
ruv_write_version_resource (RuvAzozu_Standalone "${RUV_RC_PRODUCT}.exe" VFT_APP
                            "${RUV_RC_PRODUCT} tonewheel organ" "${ruvIcon}")
# windres hands its definitions to the preprocessor through a shell: the quotes go escaped.
target_compile_definitions (RuvAzozu_Standalone PRIVATE
    "$<$<COMPILE_LANGUAGE:RC>:JUCE_USER_DEFINED_RC_FILE=\\\"${RUV_RESOURCE_FILE}\\\">")
get_target_property (juceGenerated RuvAzozu JUCE_GENERATED_SOURCES_DIRECTORY)
set_property (SOURCE "${juceGenerated}/resources.rc" APPEND PROPERTY OBJECT_DEPENDS "${RUV_RESOURCE_FILE}" "${ruvIcon}")
