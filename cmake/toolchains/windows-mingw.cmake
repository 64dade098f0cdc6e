# Windows x86-64 with Debian's MinGW-w64 GCC (POSIX threads). Needs scripts/setup-cross.sh windows,
# which also builds libpng and libjpeg-turbo for MinGW into RUV_MINGW_PREFIX (Debian's JUCE uses
# the system's image libraries and zlib rather than bundled copies).
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (triple x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${triple}-gcc-posix)
set (CMAKE_CXX_COMPILER ${triple}-g++-posix)
set (CMAKE_RC_COMPILER ${triple}-windres)
# GCC's own archiver wrappers, which know GCC's object files.
set (CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set (CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

if (NOT RUV_MINGW_PREFIX)
    if (DEFINED ENV{RUV_MINGW_PREFIX})
        set (RUV_MINGW_PREFIX "$ENV{RUV_MINGW_PREFIX}")
    elseif (DEFINED ENV{XDG_CACHE_HOME})
        set (RUV_MINGW_PREFIX "$ENV{XDG_CACHE_HOME}/ruv-azozu/mingw")
    else()
        set (RUV_MINGW_PREFIX "$ENV{HOME}/.cache/ruv-azozu/mingw")
    endif()
endif()

set (CMAKE_FIND_ROOT_PATH /usr/${triple} "${RUV_MINGW_PREFIX}")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Programs and plug-ins carry their C and C++ run-times: hosts ship no MinGW DLLs.
set (CMAKE_EXE_LINKER_FLAGS_INIT -static)
set (CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set (CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# JUCE's CMake package (and its juceaide, which only writes files) is the build machine's own,
# under the build machine's library folder, where the target's search does not look. Only JUCE's
# folder is named: the build machine's other packages there (GoogleTest) are not the target's.
file (GLOB buildMachineJuce "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-*")
if (buildMachineJuce AND NOT JUCE_DIR)
    list (GET buildMachineJuce 0 buildMachineJuce)
    set (JUCE_DIR "${buildMachineJuce}" CACHE PATH "The build machine's JUCE package")
endif()

# MinGW has no GoogleTest package: the tests build it from Debian's sources (googletest).
set (RUV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the tests")

# ctest and GoogleTest's discovery run the .exe files through Wine.
set (CMAKE_CROSSCOMPILING_EMULATOR wine)
