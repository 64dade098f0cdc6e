# The proof suites of each variant (see cmake/Options.cmake for the variants' flags).
# Adds the proof suites that belong to this variant; call after the plug-in target exists. A
# macro, not a function: enable_testing() must act in the top directory's scope.
macro (ruv_add_proofs)
    if (RUV_BUILD_PROOFS)
        enable_testing()

        # The host side of the host-level tests is the framework's VST3 hosting code, not ours:
        # the AddressSanitizer variant builds it uninstrumented (so it is the plain build's, from
        # ccache) and instruments only what the host loads, the plug-in bundle. The sanitizer's
        # runtime is still linked into the test executables.
        if (RUV_SANITIZE STREQUAL "address" AND TARGET rir_host)
            set_property (TARGET rir_host PROPERTY COMPILE_OPTIONS "")
        endif()

        # The framework's modules inside the plug-in are compiled at -O1 in the sanitizer
        # variants, and with AddressSanitizer alone in its variant: every access and every
        # synchronisation they make is still checked, and they compile in under half the time
        # (measured on juce_gui_basics: 101 s against 258 s with UndefinedBehaviorSanitizer at
        # -O3). Our own code keeps every sanitizer at full optimisation; the state fuzzer's
        # variant still instruments the framework for undefined behaviour as well.
        file (GLOB frameworkModuleSources "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp")
        if (RUV_SANITIZE STREQUAL "address")
            set_source_files_properties (${frameworkModuleSources} PROPERTIES COMPILE_OPTIONS "-O1;-fno-sanitize=undefined")
        elseif (RUV_SANITIZE STREQUAL "thread")
            set_source_files_properties (${frameworkModuleSources} PROPERTIES COMPILE_OPTIONS "-O1")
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
