# The engine's sources, under src/engine: one list for the plug-in's build (cmake/Engine.cmake) and
# the web module's (web/CMakeLists.txt), which compile the same files. Sets RUV_ENGINE_SOURCES to
# their full paths, given the repository's root.
function (ruv_engine_sources repositoryRoot)
    set (names
        OrganVoice.cpp
        OrganSynth.cpp
        OverdriveStage.cpp
        OutputGainStage.cpp
        OrganEngine.cpp
        SimdKernels.cpp
        StealingSynthesiser.cpp
        Presets.cpp)
    list (TRANSFORM names PREPEND "${repositoryRoot}/src/engine/")
    set (RUV_ENGINE_SOURCES ${names} PARENT_SCOPE)
endfunction()
