# Fails unless a Windows binary carries one version block with the given company, product and
# version (in the strings and in the binary FILEVERSION) and a file description, and, with
# -DICON=ON, an icon: what Explorer's properties and hosts' plug-in lists show. Read back from
# the built file with windres.
#   cmake -DWINDRES=<mingw windres> -DBINARY=<file> -DCOMPANY=.. -DPRODUCT=.. -DVERSION=0.1.0
#         [-DICON=ON] -P VersionInfo.cmake
execute_process (COMMAND "${WINDRES}" -i "${BINARY}" -O rc
                 OUTPUT_VARIABLE resources ERROR_VARIABLE errors RESULT_VARIABLE result)
if (NOT result EQUAL 0 OR NOT resources MATCHES "VERSIONINFO")
    message (FATAL_ERROR "no version information in ${BINARY}: ${errors}")
endif()

string (REGEX MATCHALL "[0-9]+ VERSIONINFO" blocks "${resources}")
list (LENGTH blocks count)
if (NOT count EQUAL 1)
    message (FATAL_ERROR "${count} version blocks in ${BINARY}, not one")
endif()

set (failed FALSE)
function (expect what actual expected)
    if (actual STREQUAL expected)
        message (STATUS "${what}: \"${actual}\"")
    else()
        message (STATUS "wrong ${what}: \"${actual}\", not \"${expected}\"")
        set (failed TRUE PARENT_SCOPE)
    endif()
endfunction()

function (value name)
    if (resources MATCHES "VALUE \"${name}\", \"([^\"]*)\"")
        set (${name} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set (${name} "(none)" PARENT_SCOPE)
    endif()
endfunction()

foreach (name CompanyName ProductName FileVersion ProductVersion FileDescription)
    value (${name})
endforeach()
expect (CompanyName "${CompanyName}" "${COMPANY}")
expect (ProductName "${ProductName}" "${PRODUCT}")
expect (FileVersion "${FileVersion}" "${VERSION}")
expect (ProductVersion "${ProductVersion}" "${VERSION}")
if (FileDescription STREQUAL "(none)" OR FileDescription STREQUAL "")
    message (STATUS "no FileDescription")
    set (failed TRUE)
else()
    message (STATUS "FileDescription: \"${FileDescription}\"")
endif()

# The numbers Explorer sorts and compares by: 0.1.0 is 0, 1, 0, 0.
string (REGEX MATCHALL "[0-9]+" numbers "${VERSION}.0.0.0")
list (SUBLIST numbers 0 4 numbers)
string (JOIN ", " numbers ${numbers})
string (REGEX MATCH "FILEVERSION ([0-9, ]+)" line "${resources}")
string (STRIP "${CMAKE_MATCH_1}" fileVersion)
expect (FILEVERSION "${fileVersion}" "${numbers}")

if (ICON)
    if (resources MATCHES "RT_GROUP_ICON")
        message (STATUS "icon: present")
    else()
        message (STATUS "no icon")
        set (failed TRUE)
    endif()
endif()

if (failed)
    message (FATAL_ERROR "${BINARY}: version information not as expected")
endif()
