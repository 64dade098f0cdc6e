# The organ's engine as a library of its own: voices, synthesiser, stealing, the stages after the
# voices, the kernels, and the parameter and preset tables. It uses the headers of JUCE's audio
# basics and core only; the build, not just the includes, keeps it free of the plug-in wrapper,
# the GUI and the hosting code.
#
# JUCE's modules are interface libraries whose sources every program that links them compiles.
# The engine therefore compiles against their headers alone: the plug-in compiles the modules
# with the rest of its framework, and the programs that use the engine without a framework of
# their own (the engine's tests, the preset tests, the benchmark) link ruv_engine_framework
# (below), the two modules compiled once for all of them.
# ruv_use_juce_headers (<target> <module>...): compiles the target against the headers of these
# JUCE modules alone, with the definitions every JUCE user here needs; the program that links the
# target provides the modules' code.
function (ruv_use_juce_headers target)
    foreach (module IN LISTS ARGN)
        target_include_directories (${target} PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions (${target} PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
    target_compile_definitions (${target} PUBLIC ${RUV_JUCE_DEFINITIONS} ${RUV_JUCE_LOGGED_ASSERTIONS})
    target_compile_features (${target} PUBLIC cxx_std_17)
endfunction()

set (engineDir ${PROJECT_SOURCE_DIR}/src/engine)
include (${CMAKE_CURRENT_LIST_DIR}/EngineSources.cmake)
ruv_engine_sources (${PROJECT_SOURCE_DIR})
add_library (ruv_engine STATIC ${RUV_ENGINE_SOURCES})

set (engineModules juce_core juce_audio_basics)
ruv_use_juce_headers (ruv_engine ${engineModules})

# Every file the engine includes lies in src/engine, spelt "engine/..." as every floor above spells
# it (checked before the engine compiles, below), so src is the include root.
target_include_directories (ruv_engine PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries (ruv_engine
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The engine's two modules for the programs without a framework of their own; linking the
# modules privately keeps their sources here, not in every program.
add_library (ruv_engine_framework STATIC)
ruv_use_juce_headers (ruv_engine_framework ${engineModules})
target_link_libraries (ruv_engine_framework
    PRIVATE
        juce::juce_audio_basics
        juce::juce_recommended_config_flags)

# The engine's plain-C face, for the hosts that are no JUCE plug-in wrapper: the LV2 edition with
# control ports (src/lv2) here, and the web module, which builds the same file in its own project.
add_library (ruv_organ_face STATIC ${PROJECT_SOURCE_DIR}/src/face/OrganFace.cpp)
target_include_directories (ruv_organ_face PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries (ruv_organ_face PUBLIC ruv_engine)

# The kernels are compiled for several instruction sets in one file and must round exactly as the
# straightforward code does: no fused multiply-adds but the ones they ask for. They never test
# floating-point exception flags, so selects may evaluate both sides (and be vectorised).
set_source_files_properties (${engineDir}/SimdKernels.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;-fno-trapping-math")

# The include paths alone cannot stop a relative include ("../plugin/...") or a JUCE module beyond
# the two above, so the build checks every engine file's includes first and stops on any other.
file (GLOB engineFiles CONFIGURE_DEPENDS ${engineDir}/*)
set (engineIncludesChecked ${CMAKE_CURRENT_BINARY_DIR}/engine-includes.checked)
string (REPLACE ";" "," engineModuleList "${engineModules}")
add_custom_command (OUTPUT ${engineIncludesChecked}
    COMMAND ${CMAKE_COMMAND} -DDIR=${engineDir} -DMODULES=${engineModuleList}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckEngineIncludes.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${engineIncludesChecked}
    DEPENDS ${engineFiles} ${PROJECT_SOURCE_DIR}/cmake/CheckEngineIncludes.cmake
    COMMENT "Checking that the engine includes nothing above src/engine"
    VERBATIM)
add_custom_target (ruv_engine_includes DEPENDS ${engineIncludesChecked})
add_dependencies (ruv_engine ruv_engine_includes)
