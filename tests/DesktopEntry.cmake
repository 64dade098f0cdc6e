# Validates a .desktop file as desktops read it: any error, warning or hint fails.
#   cmake -DVALIDATE=<desktop-file-validate> -DENTRY=<file.desktop> -P DesktopEntry.cmake
execute_process (COMMAND "${VALIDATE}" "${ENTRY}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if (NOT result EQUAL 0 OR NOT "${output}${errors}" STREQUAL "")
    message ("${output}${errors}") # as the validator wrote it, unwrapped
    message (FATAL_ERROR "${ENTRY} is not clean (exit ${result})")
endif()
message (STATUS "${ENTRY}: clean")
