# cmake -DSRC=<source root> [-DFILES=<file>,...] -P CheckFloorIncludes.cmake
#
# Fails unless every file of every floor (SRC/engine, SRC/plugin, SRC/ui, SRC/face, SRC/lv2 and
# the entry files in SRC itself, or the FILES given) includes the project's own files in one
# spelling that names the floor: "engine/...", "plugin/...", "ui/...", "face/..." or "lv2/...",
# an existing file under SRC. A floor includes only the floors below it: the engine only itself;
# plugin never ui; the engine's C face (face) only the engine; the control-port LV2 edition (lv2)
# neither plugin nor ui; the entry files in SRC are above plugin and ui.
cmake_minimum_required (VERSION 3.22)
if (FILES)
    string (REPLACE "," ";" files "${FILES}")
else()
    file (GLOB_RECURSE files "${SRC}/engine/*" "${SRC}/plugin/*" "${SRC}/ui/*" "${SRC}/face/*.h" "${SRC}/face/*.cpp" "${SRC}/lv2/*.h" "${SRC}/lv2/*.cpp")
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
        if (NOT included MATCHES "^(engine|plugin|ui|face|lv2)/" OR included MATCHES "\\.\\." OR NOT EXISTS "${SRC}/${included}")
            list (APPEND problems "${name}: #include \"${included}\" does not name its floor (engine/, plugin/, ui/, face/ or lv2/) and a file there")
        elseif (floor STREQUAL "engine/" AND NOT included MATCHES "^engine/")
            list (APPEND problems "${name}: #include \"${included}\" reaches up from the engine")
        elseif (floor STREQUAL "plugin/" AND included MATCHES "^ui/")
            list (APPEND problems "${name}: #include \"${included}\" reaches up from the plug-in to the editor")
        elseif (floor STREQUAL "face/" AND NOT included MATCHES "^(engine|face)/")
            list (APPEND problems "${name}: #include \"${included}\" reaches from the engine's face beyond the engine")
        elseif (floor STREQUAL "lv2/" AND included MATCHES "^(plugin|ui)/")
            list (APPEND problems "${name}: #include \"${included}\" reaches from the control-port LV2 edition into the plug-in")
        endif()
    endforeach()
endforeach()

if (problems)
    list (JOIN problems "\n  " text)
    message (FATAL_ERROR "Includes that do not show their floor:\n  ${text}")
endif()
