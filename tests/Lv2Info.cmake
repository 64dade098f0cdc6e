# Reads the built LV2 bundle with Debian's lv2info (lilv) as LV2 hosts read it, with the system's
# LV2 specifications beside it: passes when lv2info says nothing on its error output and lists
# the plug-in's name, class, maker, binary, editor and the four factory programs as presets.
# (lv2info does not list LV2 parameters; the host tests check those through JUCE's LV2 host.)
#   cmake -DLV2INFO=<lv2info> -DBUNDLE=<.lv2 folder> -DURI=<plug-in URI> -P Lv2Info.cmake
get_filename_component (folder "${BUNDLE}" DIRECTORY)
set (ENV{LV2_PATH} "${folder}:/usr/lib/lv2")
execute_process (COMMAND "${LV2INFO}" "${URI}"
                 RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)

if (NOT result EQUAL 0 OR NOT errors STREQUAL "")
    message (FATAL_ERROR "lv2info exit ${result}:\n${errors}\n${output}")
endif()

string (REPLACE " " "%20" bundleUri "file://${BUNDLE}/")
foreach (expected "Name: +RUV AZOZU\n"
                  "Class: +Instrument Plugin\n"
                  "Author: +DAV Iravo\n"
                  "Binary: +${bundleUri}libRUV%20AZOZU.so\n"
                  "Class: +http://lv2plug.in/ns/extensions/ui#X11UI\n"
                  "Presets:[^\n]*\n([ \t]+[^\n]+\n)*[ \t]+Full Gospel\n"
                  "Presets:[^\n]*\n([ \t]+[^\n]+\n)*[ \t]+Jazz Trio\n"
                  "Presets:[^\n]*\n([ \t]+[^\n]+\n)*[ \t]+Rock 888\n"
                  "Presets:[^\n]*\n([ \t]+[^\n]+\n)*[ \t]+Flute Stop\n")
    if (NOT output MATCHES "${expected}")
        message (FATAL_ERROR "lv2info output lacks \"${expected}\":\n${output}")
    endif()
endforeach()

message (STATUS "${output}")
