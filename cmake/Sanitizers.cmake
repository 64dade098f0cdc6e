# Proof variants of the build. scripts/test.sh configures each in its own build tree and builds
# only the targets that variant runs:
#   RUV_SANITIZE=""         the plain build; adds the concurrency test and the RealtimeSanitizer
#                           driver (GCC-built code, linked by clang 22 with -fsanitize=realtime)
#   RUV_SANITIZE=address    GCC AddressSanitizer + UndefinedBehaviorSanitizer over every suite
#   RUV_SANITIZE=thread     GCC ThreadSanitizer over the concurrency test
#   RUV_SANITIZE=fuzzer     clang libFuzzer + ASan + UBSan: the state fuzzer (configure with
#                           CC=clang-14 CXX=clang++-14)
# Included before any target is created, so the flags reach JUCE's modules too.
set (RUV_SANITIZE "" CACHE STRING "Sanitizer variant: empty, address, thread or fuzzer")
set_property (CACHE RUV_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

option (RUV_BUILD_TOOLS "Build the render tool and the benchmark (with RUV_BUILD_TESTS)" ON)
option (RUV_BUILD_PROOFS "Build the concurrency test, RealtimeSanitizer driver and state fuzzer" ON)

if (RUV_SANITIZE STREQUAL "address")
    # Every finding is fatal, so a passing suite means zero reports.
    add_compile_options (-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    add_link_options (-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif (RUV_SANITIZE STREQUAL "thread")
    add_compile_options (-fsanitize=thread -g1)
    add_link_options (-fsanitize=thread)
elseif (RUV_SANITIZE STREQUAL "fuzzer")
    if (NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message (FATAL_ERROR "RUV_SANITIZE=fuzzer needs clang (CC=clang-14 CXX=clang++-14)")
    endif()
    # Everything is instrumented for coverage; only the fuzzer executable links libFuzzer's main.
    add_compile_options (-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    add_link_options (-fsanitize=address,undefined)
elseif (NOT RUV_SANITIZE STREQUAL "")
    message (FATAL_ERROR "Unknown RUV_SANITIZE '${RUV_SANITIZE}': use address, thread or fuzzer")
endif()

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
