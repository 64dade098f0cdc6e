# cmake -DSRC=<source root> [-DFILES=<file>,...] -P CheckFloorIncludes.cmake
#
# Fails unless every file of the floors above the engine (SRC/plugin, SRC/ui and the entry files
# in SRC itself, or the FILES given) includes the project's own files in one spelling that names
# the floor: "engine/...", "plugin/..." or "ui/...", an existing file under SRC. A floor includes
# only the floors below it: plugin never ui; the entry files in SRC are above both.
cmake_minimum_required (VERSION 3.22)
if (FILES)
    string (REPLACE "," ";" files "${FILES}")
else()
    file (GLOB_RECURSE files "${SRC}/plugin/*" "${SRC}/ui/*")
    file (GLOB entries "${SRC}/*.cpp" "${SRC}/*.h")
    list (APPEND files ${entries})
endif()

set (problems)
foreach (file IN LISTS files)
    file (RELATIVE_PATH name "${SRC}" "${file}")
    string (REGEX MATCH "^[^/]+/" floor "${name}")
    file (STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach (line IN LISTS lines)
        if (NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set (included "${CMAKE_MATCH_1}")
        if (NOT included MATCHES "^(engine|plugin|ui)/" OR included MATCHES "\\.\\." OR NOT EXISTS "${SRC}/${included}")
            list (APPEND problems "${name}: #include \"${included}\" does not name its floor (engine/, plugin/ or ui/) and a file there")
        elseif (floor STREQUAL "plugin/" AND included MATCHES "^ui/")
            list (APPEND problems "${name}: #include \"${included}\" reaches up from the plug-in to the editor")
        endif()
    endforeach()
endforeach()

if (problems)
    list (JOIN problems "\n  " text)
    message (FATAL_ERROR "Includes that do not show their floor:\n  ${text}")
endif()
