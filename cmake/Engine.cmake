# The organ's engine as a library of its own: voices, synthesiser, stealing, the stages after the
# voices, the kernels, and the parameter and preset tables. It uses the headers of JUCE's audio
# basics and core only; the build, not just the includes, keeps it free of the plug-in wrapper,
# the GUI and the hosting code.
#
# JUCE's modules are interface libraries whose sources every program that links them compiles.
# The engine therefore compiles against their headers alone and passes the module on: the
# program that links the engine (the plug-in, the engine tests) compiles it once, with
# everything else it links.
add_library (ruv_engine STATIC
    src/OrganVoice.cpp
    src/OrganSynth.cpp
    src/OverdriveStage.cpp
    src/OutputGainStage.cpp
    src/OrganEngine.cpp
    src/SimdKernels.cpp
    src/StealingSynthesiser.cpp
    src/Presets.cpp)

set (engineModules juce_core juce_audio_basics)
foreach (module IN LISTS engineModules)
    target_include_directories (ruv_engine PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions (ruv_engine PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

target_include_directories (ruv_engine PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions (ruv_engine PUBLIC ${RUV_JUCE_DEFINITIONS})
target_compile_features (ruv_engine PUBLIC cxx_std_17)
target_link_libraries (ruv_engine
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
    INTERFACE
        juce::juce_audio_basics)

# The kernels are compiled for several instruction sets in one file and must round exactly as the
# straightforward code does: no fused multiply-adds but the ones they ask for. They never test
# floating-point exception flags, so selects may evaluate both sides (and be vectorised).
set_source_files_properties (src/SimdKernels.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off;-fno-trapping-math")
