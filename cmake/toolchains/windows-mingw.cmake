# Windows x86-64 with Debian's MinGW-w64 GCC (POSIX threads). Needs scripts/setup-cross.sh windows,
# which also builds libpng and libjpeg-turbo for MinGW into RUV_MINGW_PREFIX (Debian's JUCE uses
# the system's image libraries and zlib rather than bundled copies).
# JUCE's CMake package and juceaide are the build machine's: juceaide only writes files.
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

# ctest and GoogleTest's discovery run the .exe files through Wine.
set (CMAKE_CROSSCOMPILING_EMULATOR wine)
