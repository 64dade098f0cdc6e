# 64-bit ARM Linux with Debian's cross GCC and the multiarch arm64 -dev packages. Needs
# scripts/setup-cross.sh arm64.
set (CMAKE_SYSTEM_NAME Linux)
set (CMAKE_SYSTEM_PROCESSOR aarch64)
set (CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set (triple aarch64-linux-gnu)
set (CMAKE_C_COMPILER ${triple}-gcc)
set (CMAKE_CXX_COMPILER ${triple}-g++)
set (CMAKE_AR ${triple}-gcc-ar CACHE FILEPATH "")
set (CMAKE_RANLIB ${triple}-gcc-ranlib CACHE FILEPATH "")
set (PKG_CONFIG_EXECUTABLE /usr/bin/${triple}-pkg-config CACHE FILEPATH "")

# Libraries and headers of the build machine's own architecture are never the target's.
set (CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/include/x86_64-linux-gnu)

# JUCE's CMake package (and its juceaide, which only writes files) is the build machine's own,
# under the build machine's library folder, where the target's search does not look. Only JUCE's
# folder is named: the build machine's other packages there (GoogleTest) are not the target's.
file (GLOB buildMachineJuce "/usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake/JUCE-*")
if (buildMachineJuce AND NOT JUCE_DIR)
    list (GET buildMachineJuce 0 buildMachineJuce)
    set (JUCE_DIR "${buildMachineJuce}" CACHE PATH "The build machine's JUCE package")
endif()

# qemu with the target's own loader and C library from the multiarch libc6:arm64 (-L /): the
# cross toolchain's libc6-arm64-cross is a different glibc build and hangs in pthread_create.
set (CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
