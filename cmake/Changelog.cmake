# Reads CHANGELOG.md ("Keep a Changelog" form: "## [<version>] - <YYYY-MM-DD>" then "### Added",
# "### Changed", "### Fixed" and "- " items, continued by lines indented two spaces). The one
# reader of it: the Debian changelog, the metainfo's releases and the release notes come from here.

# The released versions, newest first, and their dates (the "Unreleased" section is left out).
function (ruv_changelog_releases changelog outVersions outDates)
    file (READ "${changelog}" text)
    string (REGEX MATCHALL "\n## \\[[0-9][^]\n]*\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]" heads "${text}")
    set (versions "")
    set (dates "")
    foreach (head IN LISTS heads)
        string (REGEX REPLACE "^\n## \\[([^]]*)\\] - (.*)$" "\\1" version "${head}")
        string (REGEX REPLACE "^\n## \\[([^]]*)\\] - (.*)$" "\\2" date "${head}")
        list (APPEND versions "${version}")
        list (APPEND dates "${date}")
    endforeach()
    set (${outVersions} "${versions}" PARENT_SCOPE)
    set (${outDates} "${dates}" PARENT_SCOPE)
endfunction()

# One version's section without its heading, as written; an error when it has none or is empty.
function (ruv_changelog_notes changelog version out)
    file (READ "${changelog}" text)
    string (FIND "${text}" "\n## [${version}] - " start)
    if (start EQUAL -1)
        message (FATAL_ERROR "${changelog} has no section \"## [${version}] - <date>\"")
    endif()
    math (EXPR start "${start} + 1")
    string (SUBSTRING "${text}" ${start} -1 section)
    string (FIND "${section}" "\n" bodyStart)
    string (SUBSTRING "${section}" ${bodyStart} -1 body)
    string (FIND "${body}" "\n## " end)
    if (NOT end EQUAL -1)
        string (SUBSTRING "${body}" 0 ${end} body)
    endif()
    string (STRIP "${body}" body)
    if (NOT body MATCHES "(^|\n)- ")
        message (FATAL_ERROR "${changelog}: the section of ${version} lists no change")
    endif()
    set (${out} "${body}" PARENT_SCOPE)
endfunction()

# A date "YYYY-MM-DD" as RFC 2822 at midnight UTC, as Debian's changelog writes it.
function (ruv_rfc2822_date date out)
    execute_process (COMMAND date -u -R -d "${date}" OUTPUT_VARIABLE rfc OUTPUT_STRIP_TRAILING_WHITESPACE
                     COMMAND_ERROR_IS_FATAL ANY)
    set (${out} "${rfc}" PARENT_SCOPE)
endfunction()

# The Debian changelog of every released version: "### Added" becomes "  * Added:", its items
# "    - ", their continuations "      ". CHANGELOG.md's lines stay within 76 columns, so these
# stay within Debian's 80.
function (ruv_debian_changelog changelog package revision maintainer out)
    ruv_changelog_releases ("${changelog}" versions dates)
    set (result "")
    foreach (version date IN ZIP_LISTS versions dates)
        ruv_changelog_notes ("${changelog}" "${version}" body)
        string (REGEX REPLACE "\n\n+" "\n" body "\n${body}")
        string (REGEX REPLACE "\n  ([^ ])" "\n      \\1" body "${body}")
        string (REGEX REPLACE "\n### ([^\n]*)" "\n  * \\1:" body "${body}")
        string (REGEX REPLACE "\n- " "\n    - " body "${body}")
        ruv_rfc2822_date ("${date}" when)
        string (APPEND result "${package} (${version}-${revision}) unstable; urgency=medium\n${body}\n\n"
                              " -- ${maintainer}  ${when}\n\n")
    endforeach()
    string (STRIP "${result}" result)
    set (${out} "${result}\n" PARENT_SCOPE)
endfunction()

# The metainfo's <release> elements, newest first.
function (ruv_metainfo_releases changelog out)
    ruv_changelog_releases ("${changelog}" versions dates)
    set (result "")
    foreach (version date IN ZIP_LISTS versions dates)
        string (APPEND result "    <release version=\"${version}\" date=\"${date}\"/>\n")
    endforeach()
    string (STRIP "${result}" result)
    set (${out} "${result}" PARENT_SCOPE)
endfunction()
