# Fails when a Windows binary imports a DLL that Windows does not ship: MinGW's C++, GCC and
# thread run-times (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) or the image and compression
# libraries (libpng16, libjpeg, zlib1), which must all be linked in statically.
#   cmake -DOBJDUMP=<mingw objdump> -DBINARY=<file> -P WindowsImports.cmake
execute_process (COMMAND "${OBJDUMP}" -p "${BINARY}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "${OBJDUMP} cannot read ${BINARY}")
endif()

string (REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
set (imports)
foreach (line IN LISTS lines)
    string (REPLACE "DLL Name: " "" name "${line}")
    list (APPEND imports "${name}")
endforeach()
list (REMOVE_DUPLICATES imports)
message (STATUS "${BINARY} imports: ${imports}")

if (NOT imports)
    message (FATAL_ERROR "no imports read from ${BINARY}")
endif()
set (foreign)
foreach (name IN LISTS imports)
    string (TOLOWER "${name}" lower)
    if (lower MATCHES "^(lib.*|zlib1)\\.dll$")
        message (STATUS "not shipped with Windows: ${name}")
        list (APPEND foreign "${name}")
    endif()
endforeach()
if (foreign)
    message (FATAL_ERROR "${BINARY} needs DLLs that Windows does not ship")
endif()
