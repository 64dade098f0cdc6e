# ruv_wire_program (<target> [SHARED_CODE] [HOST] [GTEST | GTEST_MAIN] [OUTPUT_DIR]
#                   [FORMATS <format>...] [LIBRARIES <library>...])
#
# The wiring every test program and tool repeats, in one place:
#   SHARED_CODE  links the plug-in's shared-code library with the JUCE include paths and
#                definitions that library keeps private, and our src/ headers
#   HOST         links rir_host, JUCE's plug-in hosting code
#   GTEST        GoogleTest with tests/TestMain.cpp (JUCE's message manager for the whole run);
#   GTEST_MAIN   GoogleTest with its own main. Both register the tests with ctest.
#   OUTPUT_DIR   RUV_TEST_OUTPUT_DIR: the folder's build directory, for files a test writes
#   FORMATS      RUV_<FORMAT>_BINARY: the built binary of each format (VST3, LV2, Standalone),
#                built before the program
function (ruv_wire_program target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "SHARED_CODE;HOST;GTEST;GTEST_MAIN;OUTPUT_DIR" "LABEL" "FORMATS;LIBRARIES")

    if (arg_SHARED_CODE)
        target_include_directories (${target} PRIVATE
            ${PROJECT_SOURCE_DIR}/src
            $<TARGET_PROPERTY:RuvAzozu,INCLUDE_DIRECTORIES>)
        target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:RuvAzozu,COMPILE_DEFINITIONS>)
        target_link_libraries (${target} PRIVATE RuvAzozu)
    endif()

    if (arg_HOST)
        target_link_libraries (${target} PRIVATE rir_host)
    endif()

    if (arg_OUTPUT_DIR)
        target_compile_definitions (${target} PRIVATE RUV_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    endif()

    foreach (format IN LISTS arg_FORMATS)
        string (TOUPPER ${format} name)
        target_compile_definitions (${target} PRIVATE RUV_${name}_BINARY="$<TARGET_FILE:RuvAzozu_${format}>")
        add_dependencies (${target} RuvAzozu_${format})
    endforeach()

    target_link_libraries (${target} PRIVATE ${arg_LIBRARIES})

    if (arg_GTEST)
        target_sources (${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
        target_link_libraries (${target} PRIVATE GTest::gtest)
    elseif (arg_GTEST_MAIN)
        target_link_libraries (${target} PRIVATE GTest::gtest_main)
    endif()

    # JUCE's LV2 host takes the first copy of a plug-in along the LV2 path, which starts at
    # ~/.lv2: tests that host the LV2 bundle get a home of their own, where no other build is.
    set (properties)
    if ("LV2" IN_LIST arg_FORMATS)
        set (home "${CMAKE_CURRENT_BINARY_DIR}/${target}-home")
        file (MAKE_DIRECTORY "${home}")
        list (APPEND properties ENVIRONMENT "HOME=${home}")
    endif()

    # A label selects a program's tests in ctest (-L), as the Debug pass does for "unit".
    if (arg_LABEL)
        list (APPEND properties LABELS ${arg_LABEL})
    endif()

    if (properties)
        set (properties PROPERTIES ${properties})
    endif()

    if (arg_GTEST OR arg_GTEST_MAIN)
        gtest_discover_tests (${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${properties})
    endif()
endfunction()
