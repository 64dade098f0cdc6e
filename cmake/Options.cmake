# Every build option of the project, and the settings each variant derives from them. The
# variants themselves (Release, AddressSanitizer + UBSan in Debug, ThreadSanitizer, fuzzing) are
# named in CMakePresets.json.
option (RUV_INSTALL_PLUGIN "Copy the built bundles into ~/.vst3 and ~/.lv2" ON)
option (RUV_BUILD_TESTS "Build the test suite and the benchmark" ON)
option (RUV_BUILD_TOOLS "Build the render tool and the benchmark (with RUV_BUILD_TESTS)" ON)
option (RUV_BUILD_PROOFS "Build the concurrency test, RealtimeSanitizer driver and state fuzzer" ON)
set (RUV_SANITIZE "" CACHE STRING "Sanitizer variant: empty, address, thread or fuzzer")
set_property (CACHE RUV_SANITIZE PROPERTY STRINGS "" address thread fuzzer)
set (RUV_FUZZ_SECONDS 60 CACHE STRING "How long ctest's state fuzz run lasts, in seconds")

# The LV2 plug-in's identity: every saved LV2 session stores it, so it never changes.
set (RUV_LV2_URI "https://daviravo.org/plugins/ruv-azozu")
# The LV2 edition with control ports (src/lv2): a plug-in of its own, so its own URI, and a name
# that tells the two apart in a host's list.
set (RUV_LV2_PORTS_URI "https://daviravo.org/plugins/ruv-azozu-ports")
set (RUV_LV2_PORTS_NAME "RUV AZOZU (control ports)")

# The standalone program's identity for software centres (AppStream component id).
set (RUV_APP_ID "org.daviravo.ruvazozu")

# Debian's JUCE ships without the bundled FLAC/Vorbis sources and VST2 headers.
set (RUV_JUCE_DEFINITIONS
     JUCE_USE_FLAC=0
     JUCE_USE_OGGVORBIS=0
     JUCE_VST3_CAN_REPLACE_VST2=0
     JUCE_WEB_BROWSER=0
     JUCE_USE_CURL=0
     JUCE_DISPLAY_SPLASH_SCREEN=0)

# Debug builds send the assertions of our code and of the framework under it through
# juce::Logger, where the tests turn them into failures. Not the hosting library (tools/host):
# its assertions are the framework's host's own (its LV2 host asserts on the path of the kernel's
# virtual library, "linux-vdso.so.1"), as a DAW's would be.
set (RUV_JUCE_LOGGED_ASSERTIONS $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>)

# The sanitizer variants. Included before any target is created, so the flags reach JUCE's
# modules too:
#   RUV_SANITIZE=""         the plain build; adds the concurrency test and the RealtimeSanitizer
#                           driver (GCC-built code, linked by clang 22 with -fsanitize=realtime)
#   RUV_SANITIZE=address    GCC AddressSanitizer + UndefinedBehaviorSanitizer over every suite
#   RUV_SANITIZE=thread     GCC ThreadSanitizer over the concurrency test
#   RUV_SANITIZE=fuzzer     clang libFuzzer + ASan + UBSan: the state fuzzer (clang 14)
if (RUV_SANITIZE STREQUAL "address")
    # Every finding is fatal, so a passing suite means zero reports.
    add_compile_options (-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    add_link_options (-fsanitize=address,undefined -fno-sanitize-recover=all)
    # A Debug build at the preset's -O0 with the line tables above: JUCE's recommended Debug
    # flags, "-g -O0" after ours, would add full debug information (about a third of each file's compile
    # time) that no report reads.
    set_property (TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS "")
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
