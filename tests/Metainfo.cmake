# Validates AppStream metainfo as software centres read it (appstreamcli, offline, with its
# pedantic hints): any error, warning, note or hint fails.
#   cmake -DAPPSTREAMCLI=<appstreamcli> -DMETAINFO=<file.metainfo.xml> -P Metainfo.cmake
execute_process (COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic "${METAINFO}"
                 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if (NOT result EQUAL 0 OR "${output}${errors}" MATCHES "(^|\n)[EWIP]: ")
    message ("${output}${errors}")
    message (FATAL_ERROR "${METAINFO} is not clean (exit ${result})")
endif()
message (STATUS "${METAINFO}: clean")
