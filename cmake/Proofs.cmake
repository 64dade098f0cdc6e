# The proof suites of each variant (see cmake/Options.cmake for the variants' flags).
# Adds the proof suites that belong to this variant; call after the plug-in target exists. A
# macro, not a function: enable_testing() must act in the top directory's scope.
macro (ruv_add_proofs)
    if (RUV_BUILD_PROOFS)
        enable_testing()

        # The framework's modules (in the plug-in, and in the engine's framework library for its
        # test programs) are compiled at -O1 in the sanitizer variants, and with AddressSanitizer
        # alone in its variant: every access and every synchronisation they make is still
        # checked, and they compile in under half the time (measured on juce_gui_basics: 101 s
        # against 258 s with UndefinedBehaviorSanitizer at -O3). The plug-in's and the engine's
        # code keep every sanitizer at full optimisation (test code is at -O1 in every tree,
        # TestWiring.cmake); the state fuzzer's variant still instruments the framework for
        # undefined behaviour too.
        if (RUV_SANITIZE STREQUAL "address")
            set_source_files_properties (${RUV_FRAMEWORK_SOURCES} PROPERTIES COMPILE_OPTIONS "-O1;-fno-sanitize=undefined")
        elseif (RUV_SANITIZE STREQUAL "thread")
            set_source_files_properties (${RUV_FRAMEWORK_SOURCES} PROPERTIES COMPILE_OPTIONS "-O1")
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
