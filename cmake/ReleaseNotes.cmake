# A release's NOTES.md: the version's section of CHANGELOG.md under a heading with its name and
# date; an error when CHANGELOG.md has no section for it.
#   cmake -DCHANGELOG=<CHANGELOG.md> -DPRODUCT=<name> -DVERSION=<version> -DOUT=<NOTES.md>
#         -P ReleaseNotes.cmake
include ("${CMAKE_CURRENT_LIST_DIR}/Changelog.cmake")
ruv_changelog_releases ("${CHANGELOG}" versions dates)
list (FIND versions "${VERSION}" at)
if (at EQUAL -1)
    message (FATAL_ERROR "${CHANGELOG} has no released section for ${VERSION} (\"## [${VERSION}] - <date>\")")
endif()
list (GET dates ${at} date)
ruv_changelog_notes ("${CHANGELOG}" "${VERSION}" notes)
file (WRITE "${OUT}" "# ${PRODUCT} ${VERSION} (${date})\n\n${notes}\n")
