# ruv_wire_program (<target> [ENGINE] [SHARED_CODE] [HOST] [GTEST | GTEST_MAIN] [OUTPUT_DIR]
#                   [FORMATS <format>...] [LIBRARIES <library>...] [LABEL <label>])
#
# The wiring every test program, proof and tool shares, in one place:
#   ENGINE       links the engine library alone, with its two framework modules: no plug-in, no
#                GUI, no display
#   SHARED_CODE  links ruv_shared_code (below): the plug-in's shared-code library with the JUCE
#                include paths and definitions that library keeps private (src/ among them)
#   HOST         links rir_host, JUCE's plug-in hosting code
#   GTEST        GoogleTest with our main: JUCE assertions fail the test that fires them, and
#                programs that link the plug-in or the host get JUCE's message manager for the
#                whole run. GTEST_MAIN: GoogleTest with its own main.
#   LABEL        registers the program's tests with ctest under this label (a program whose
#                tests carry different labels calls ruv_discover_tests once per group instead)
#   OUTPUT_DIR   RUV_TEST_OUTPUT_DIR: the folder's build directory, for files a test writes
#   FORMATS      RUV_<FORMAT>_BINARY: the built binary of each format (VST3, LV2, Standalone),
#                built before the program
#
# One label a test: the passes in CMakePresets.json select by label (ctest -L), never by name.
#   engine       the engine library alone, no display needed
#   long         the engine's long reference comparisons, left out of the instrumented passes
#   unit         the plug-in's own classes in-process
#   host         the built bundles through JUCE's hosting code
#   format       the standalone program, the LV2 metadata, the package and the render tool
#   concurrency, rtsan, fuzz     the proofs

# The plug-in's shared code as a program outside the plug-in builds against it: the library, and
# the include folders and definitions it keeps private, which its headers need all the same.
add_library (ruv_shared_code INTERFACE)
target_include_directories (ruv_shared_code INTERFACE $<TARGET_PROPERTY:RuvAzozu,INCLUDE_DIRECTORIES>)
target_compile_definitions (ruv_shared_code INTERFACE $<TARGET_PROPERTY:RuvAzozu,COMPILE_DEFINITIONS>)
target_link_libraries (ruv_shared_code INTERFACE RuvAzozu)

function (ruv_wire_program target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "ENGINE;SHARED_CODE;HOST;GTEST;GTEST_MAIN;OUTPUT_DIR" "LABEL" "FORMATS;LIBRARIES")

    # Our headers: src, for the engine's parameter table every program reads (a plain header), the
    # tools' helpers, and for the programs under tests/ their shared support.
    target_include_directories (${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    if (arg_SHARED_CODE) # first, so that its include folders come before the tools' and the tests'
        target_link_libraries (${target} PRIVATE ruv_shared_code)
    endif()
    target_link_libraries (${target} PRIVATE ruv_tool_support)
    string (FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/tests/" underTests)
    if (underTests EQUAL 0)
        target_include_directories (${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/support)
    endif()

    if (arg_ENGINE)
        target_link_libraries (${target} PRIVATE ruv_engine ruv_engine_framework)
    endif()

    if (arg_HOST)
        target_link_libraries (${target} PRIVATE rir_host)
    endif()

    if (arg_OUTPUT_DIR)
        target_compile_definitions (${target} PRIVATE RUV_TEST_OUTPUT_DIR="${RUV_TARGET_PATH_PREFIX}${CMAKE_CURRENT_BINARY_DIR}")
    endif()

    foreach (format IN LISTS arg_FORMATS)
        string (TOUPPER ${format} name)
        target_compile_definitions (${target} PRIVATE RUV_${name}_BINARY="${RUV_TARGET_PATH_PREFIX}$<TARGET_FILE:RuvAzozu_${format}>")
        add_dependencies (${target} RuvAzozu_${format})
    endforeach()

    target_link_libraries (${target} PRIVATE ${arg_LIBRARIES})

    if (arg_GTEST)
        if (arg_SHARED_CODE OR arg_HOST)
            target_sources (${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
        else()
            target_sources (${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/EngineTestMain.cpp)
        endif()
        target_link_libraries (${target} PRIVATE GTest::gtest)
    elseif (arg_GTEST_MAIN)
        target_link_libraries (${target} PRIVATE GTest::gtest_main)
    endif()

    # JUCE's LV2 host takes the first copy of a plug-in along the LV2 path, which starts at
    # ~/.lv2: tests that host the LV2 bundle get a home of their own, where no other build is.
    set (environment)
    if ("LV2" IN_LIST arg_FORMATS)
        set (home "${CMAKE_CURRENT_BINARY_DIR}/${target}-home")
        file (MAKE_DIRECTORY "${home}")
        set (environment "HOME=${home}")
    endif()
    set_property (TARGET ${target} PROPERTY RUV_TEST_ENVIRONMENT "${environment}")

    # Test code is built at -O1 in the optimised trees: what it proves does not depend on its
    # speed, and it compiles in under half the time with the sanitizers (host/HostTest.cpp: 14 s
    # against 32 s at -O3). The Debug tree's -O0 it keeps: GCC uses a precompiled header only
    # in sources that are unoptimised as it is or optimised as it is (ui/EditorTest.cpp with
    # the sanitizers: 8.6 s at -O0 with the header, 19 s at -O1 without). The code under test,
    # from src/, keeps its tree's optimisation.
    if (underTests EQUAL 0)
        get_target_property (sources ${target} SOURCES)
        list (FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/")
        set_source_files_properties (${sources} PROPERTIES COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O1>)
    endif()

    if (arg_LABEL AND (arg_GTEST OR arg_GTEST_MAIN))
        ruv_discover_tests (${target} LABEL ${arg_LABEL})
    endif()
endfunction()

# ruv_discover_tests (<target> LABEL <label> [FILTER <gtest filter>] [SERIAL] [LOCK <resource>]
#                     [FIXTURES <fixture>...])
#
# Registers a program's tests with ctest under the label given; with FILTER, only the tests the
# filter selects (a program may be registered more than once, with disjoint filters and labels).
# SERIAL: the tests run alone, for tests that click into windows on the shared virtual display.
# LOCK: no two tests holding the same resource run at once (a window found by its title).
# FIXTURES: ctest fixtures the tests need (files other tests write first).
function (ruv_discover_tests target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "SERIAL" "FILTER;LABEL;LOCK" "FIXTURES")

    set (properties)
    get_target_property (environment ${target} RUV_TEST_ENVIRONMENT)
    if (environment)
        list (APPEND properties ENVIRONMENT "${environment}")
    endif()
    list (APPEND properties LABELS ${arg_LABEL})
    if (arg_SERIAL)
        list (APPEND properties RUN_SERIAL TRUE)
    endif()
    if (arg_LOCK)
        list (APPEND properties RESOURCE_LOCK ${arg_LOCK})
    endif()
    if (arg_FIXTURES)
        string (REPLACE ";" "\\;" fixtures "${arg_FIXTURES}")
        list (APPEND properties FIXTURES_REQUIRED "${fixtures}")
    endif()
    set (filter)
    if (arg_FILTER)
        set (filter TEST_FILTER "${arg_FILTER}")
        string (MAKE_C_IDENTIFIER "${target}_${arg_FILTER}" listName)
    else()
        set (listName "${target}_TESTS")
    endif()

    gtest_discover_tests (${target} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES ${filter} TEST_LIST ${listName} PROPERTIES ${properties})
endfunction()
