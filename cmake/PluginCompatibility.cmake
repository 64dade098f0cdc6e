# The VST3 module's third factory class (plug-in compatibility), added around JUCE's factory.
# Written for JUCE 7, whose client registers just two classes; JUCE 8 reworked its VST3 client
# and entry point, so the patch is not applied there. JUCE's GetPluginFactory is renamed in the
# one framework file that defines it, our src/plugin/vst3/PluginCompatibility.cpp exports the real entry
# point. On ELF a GNU version script keeps the renamed one (and everything else but the VST3
# entry points) out of the export table. On Windows (PE) only what the sources mark dllexport is
# exported, which includes the renamed entry point: hosts look up GetPluginFactory by name, so the
# extra name is harmless (GNU ld's --exclude-symbols does not remove dllexport symbols).
if (JUCE_VERSION VERSION_GREATER_EQUAL 8.0 OR NOT (CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" OR WIN32))
    message (STATUS "VST3 factory: JUCE ${JUCE_VERSION}'s own (no compatibility patch here)")
    return()
endif()

get_target_property (juceModules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)

set_property (SOURCE "${juceModules}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
              TARGET_DIRECTORY RuvAzozu_VST3
              APPEND PROPERTY COMPILE_DEFINITIONS GetPluginFactory=ruvJuceGetPluginFactory)

target_sources (RuvAzozu_VST3 PRIVATE "${PROJECT_SOURCE_DIR}/src/plugin/vst3/PluginCompatibility.cpp")

if (WIN32)
    return()
endif()

set (vst3ExportsMap "${PROJECT_SOURCE_DIR}/src/plugin/vst3/PluginExports.map")
target_link_options (RuvAzozu_VST3 PRIVATE "LINKER:--version-script=${vst3ExportsMap}")
set_property (TARGET RuvAzozu_VST3 APPEND PROPERTY LINK_DEPENDS "${vst3ExportsMap}")
