# cmake -DDIR=<folder> -DMODULES=<juce module>,... -P CheckEngineIncludes.cmake
#
# Fails unless every file in DIR includes, in quotes, only files that lie in DIR itself, spelt
# "engine/<file>" as every floor above spells them, and, in angle brackets, no JUCE module but
# those in MODULES. The engine is a library below the plug-in and its editor: nothing there may
# reach up.
cmake_minimum_required (VERSION 3.22)
string (REPLACE "," ";" MODULES "${MODULES}")
file (GLOB files "${DIR}/*")
set (problems)
foreach (file IN LISTS files)
    file (STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
    get_filename_component (name "${file}" NAME)
    foreach (line IN LISTS lines)
        if (line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            set (included "${CMAKE_MATCH_1}")
            string (REGEX REPLACE "^engine/" "" inEngine "${included}")
            if (inEngine STREQUAL included OR inEngine MATCHES "[/\\\\]" OR NOT EXISTS "${DIR}/${inEngine}")
                list (APPEND problems "${name}: #include \"${included}\" is not \"engine/\" and a file of ${DIR}")
            endif()
        elseif (line MATCHES "#[ \t]*include[ \t]*<(juce_[a-z_]+)/")
            if (NOT CMAKE_MATCH_1 IN_LIST MODULES)
                list (APPEND problems "${name}: #include <${CMAKE_MATCH_1}/...> is not one of the engine's modules (${MODULES})")
            endif()
        endif()
    endforeach()
endforeach()

if (problems)
    list (JOIN problems "\n  " text)
    message (FATAL_ERROR "The engine reaches outside its folder:\n  ${text}")
endif()
