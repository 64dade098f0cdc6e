# The proof suites of each variant (see cmake/Options.cmake for the variants' flags).
# Adds the proof suites that belong to this variant; call after the plug-in target exists. A
# macro, not a function: enable_testing() must act in the top directory's scope.
macro (ruv_add_proofs)
    if (RUV_BUILD_PROOFS)
        enable_testing()

        # The framework's modules (in the plug-in, and in the engine's framework library for its
        # test programs) are compiled at -O1 in the sanitizer variants, and with AddressSanitizer
        # alone in its variant: every access and every synchronisation they make is still
        # checked, and they compile in under half the time that UndefinedBehaviorSanitizer at -O3
        # takes. The state fuzzer's variant
        # treats so only the modules a restored state never passes through (the GUI, graphics,
        # audio devices and file formats, which compile in half the time without clang's coverage
        # and UndefinedBehaviorSanitizer); the state's own path keeps both. The plug-in's
        # and the engine's code keep every sanitizer at their tree's optimisation (the release's
        # -O3; none in the Debug tree of AddressSanitizer).
        if (RUV_SANITIZE STREQUAL "address")
            set_source_files_properties (${RUV_FRAMEWORK_SOURCES} PROPERTIES COMPILE_OPTIONS "-O1;-fno-sanitize=undefined")
        elseif (RUV_SANITIZE STREQUAL "thread")
            set_source_files_properties (${RUV_FRAMEWORK_SOURCES} PROPERTIES COMPILE_OPTIONS "-O1")
        elseif (RUV_SANITIZE STREQUAL "fuzzer")
            set (besideTheState ${RUV_FRAMEWORK_SOURCES})
            list (FILTER besideTheState INCLUDE REGEX "/juce_(gui_basics|gui_extra|graphics|audio_devices|audio_formats|audio_utils)/")
            set_source_files_properties (${besideTheState} PROPERTIES COMPILE_OPTIONS "-O1;-fno-sanitize=undefined,fuzzer-no-link")
        endif()

        if (NOT RUV_SANITIZE STREQUAL "fuzzer")
            find_package (GTest REQUIRED)
            include (GoogleTest)
            add_subdirectory (tests/concurrency)
        endif()

        if (RUV_SANITIZE STREQUAL "")
            add_subdirectory (tests/rtsan)
        endif()

        if (RUV_SANITIZE STREQUAL "" OR RUV_SANITIZE STREQUAL "fuzzer")
            add_subdirectory (tests/fuzz)
        endif()
    endif()
endmacro()
