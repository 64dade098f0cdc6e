# Debian's own check of a package: lintian's errors fail, and so do its warnings, except those in
# ALLOWED, each named there with the reason it stays. Its notes (I:) are shown, not judged.
#   cmake -DLINTIAN=<lintian> -DDEB=<package.deb, or a folder holding one, or a package tree with
#         DEBIAN/ to build first into WORK> [-DWORK=<folder>] -DALLOWED=<file> -P Lintian.cmake
cmake_minimum_required (VERSION 3.22) # IN_LIST

if (IS_DIRECTORY "${DEB}/DEBIAN")
    file (MAKE_DIRECTORY "${WORK}")
    set (package "${WORK}/fixture.deb")
    execute_process (COMMAND dpkg-deb --root-owner-group --build "${DEB}" "${package}"
                     OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
elseif (IS_DIRECTORY "${DEB}")
    file (GLOB package "${DEB}/*.deb")
else()
    set (package "${DEB}")
endif()
list (LENGTH package count)
if (NOT count EQUAL 1)
    message (FATAL_ERROR "expected one .deb in ${DEB}, found: ${package}")
endif()

file (STRINGS "${ALLOWED}" allowed REGEX "^[a-z0-9]")
execute_process (COMMAND "${LINTIAN}" --info "${package}" OUTPUT_VARIABLE output ERROR_QUIET)
string (REGEX MATCHALL "(^|\n)[EW]: [^ :]+: [a-z0-9.+-]+" findings "${output}")
set (failures 0)
foreach (finding IN LISTS findings)
    string (REGEX REPLACE "^\n?([EW]): [^ :]+: (.*)$" "\\1;\\2" finding "${finding}")
    list (GET finding 0 level)
    list (GET finding 1 tag)
    if (level STREQUAL "W" AND tag IN_LIST allowed)
        continue()
    endif()
    math (EXPR failures "${failures} + 1")
    message ("lintian ${level}: ${tag}")
endforeach()
message ("${output}")
if (failures GREATER 0)
    message (FATAL_ERROR "${package}: ${failures} lintian finding(s) not allowed")
endif()
message (STATUS "${package}: no lintian error, no warning but the allowed ones")
