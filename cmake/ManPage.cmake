# Writes a manual page from a program's --help text, so the page says what the program does:
# "Usage: <synopsis>", a line of description, then options as "  --name ARG   text" with
# continuation lines indented further.
#   cmake -DHELP=<help.txt> -DNAME=<program> -DVERSION=<version> -DSOURCE=<product>
#         -DSUMMARY=<one line> -DOUT=<page.1> -P ManPage.cmake
file (STRINGS "${HELP}" lines)
set (body "")
set (description "")
foreach (line IN LISTS lines)
    string (REPLACE "\\" "\\\\" line "${line}")
    string (REPLACE "-" "\\-" line "${line}")
    if (line MATCHES "^Usage: (.*)$")
        set (synopsis "${CMAKE_MATCH_1}")
    elseif (line MATCHES "^  (\\\\-\\\\-[^ ]+( [A-Z]+)?) +(.*)$")
        string (APPEND body ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_3}\n")
    elseif (line MATCHES "^ +(.*)$")
        string (APPEND body "${CMAKE_MATCH_1}\n")
    elseif (NOT line STREQUAL "" AND description STREQUAL "")
        set (description "${line}")
    endif()
endforeach()
if (NOT synopsis OR NOT body)
    message (FATAL_ERROR "${HELP}: no \"Usage:\" line or no options")
endif()
string (TOUPPER "${NAME}" title)
string (REPLACE "-" "\\-" name "${NAME}")
file (WRITE "${OUT}" ".TH ${title} 1 \"\" \"${SOURCE} ${VERSION}\" \"User Commands\"\n"
                     ".SH NAME\n${name} \\- ${SUMMARY}\n"
                     ".SH SYNOPSIS\n${synopsis}\n"
                     ".SH DESCRIPTION\n${description}\n"
                     ".SH OPTIONS\n${body}")
