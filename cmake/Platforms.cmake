# What differs between the platforms the project builds for: Linux x86-64 (the build machine),
# and the cross builds of cmake/toolchains/ (Windows x86-64 with MinGW-w64, Linux aarch64).
#   RUV_FORMATS   the plug-in formats of this platform: LV2 is Linux-only here
#   RUV_LINUX     Linux of any architecture: JACK, LV2, the Debian package, the X11-based tests
#   RUV_HOSTED_FORMATS  the formats of these that JUCE's hosting code loads here
#   RUV_TARGET_PATH_PREFIX  what makes one of the build machine's absolute paths absolute for
#                 the target's programs: Wine shows the build machine's root as drive Z:
if (CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set (RUV_LINUX TRUE)
    set (RUV_FORMATS VST3 LV2 Standalone)
    set (RUV_HOSTED_FORMATS VST3 LV2)
else()
    set (RUV_LINUX FALSE)
    set (RUV_FORMATS VST3 Standalone)
    set (RUV_HOSTED_FORMATS VST3)
endif()

set (RUV_TARGET_PATH_PREFIX "")
if (WIN32 AND CMAKE_CROSSCOMPILING)
    set (RUV_TARGET_PATH_PREFIX "Z:")
endif()

if (WIN32)
    # Debian's JUCE includes the system's zlib, libpng and libjpeg and links them through
    # pkg-config on Linux only; MinGW gets zlib as a package and the other two from
    # scripts/setup-cross.sh, all static.
    set (ZLIB_USE_STATIC_LIBS ON)
    find_package (ZLIB REQUIRED)
    find_package (PNG REQUIRED)
    find_package (JPEG REQUIRED)
    target_link_libraries (juce_core INTERFACE ZLIB::ZLIB)
    target_link_libraries (juce_graphics INTERFACE PNG::PNG JPEG::JPEG)
    # MinGW's linker writes the link time into each binary's header (and so its checksum): without
    # it two builds of one commit give the same program and module.
    add_link_options (-Wl,--no-insert-timestamp)
endif()

# GCC contracts a*b+c into one fused multiply-add wherever the target has one: on aarch64 always,
# on x86-64 never in baseline code (the kernels' AVX2 and AVX-512 copies fuse only where they say
# so). Contraction is turned off on the other targets so they round as x86-64 does: parameter
# ranges, smoothing and gains come out bit-identical (tests/engine/ParameterTableTest.cpp fails on
# aarch64 without this).
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options (-ffp-contract=off)
endif()

if (CMAKE_CROSSCOMPILING)
    # The test programs run through the emulator (Wine or qemu): list their tests when ctest
    # starts, not as part of the build.
    set (CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# GoogleTest: the package where the target has one (Debian's, also for arm64); built from its
# sources where it has none (MinGW), which the toolchain file names in RUV_GTEST_SOURCE_DIR.
macro (ruv_find_gtest)
    if (RUV_GTEST_SOURCE_DIR)
        if (NOT TARGET GTest::gtest)
            set (BUILD_GMOCK OFF CACHE BOOL "" FORCE)
            set (INSTALL_GTEST OFF CACHE BOOL "" FORCE)
            add_subdirectory ("${RUV_GTEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
        endif()
    else()
        find_package (GTest REQUIRED)
    endif()
endmacro()

# The cross builds' scripts build what they package first; packing needn't build every test.
if (CMAKE_CROSSCOMPILING)
    set (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
endif()
