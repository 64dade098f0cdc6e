# Copies JUCE's core and audio-basics modules from Debian's read-only tree into the build tree
# and mends the three spots that stop them compiling for wasm (each mend is harmless natively).
# A mend that no longer finds its text stops the build: a newer JUCE needs a look, not a guess.
#   JUCE_MODULES  Debian's modules folder      OUT  the copy's folder
function (ruv_mend file from to)
    file (READ "${file}" text)
    string (FIND "${text}" "${from}" at)
    if (at EQUAL -1)
        message (FATAL_ERROR "JUCE mend: '${from}' not found in ${file}")
    endif()
    # The first occurrence only.
    string (SUBSTRING "${text}" 0 ${at} before)
    string (LENGTH "${from}" length)
    math (EXPR after "${at} + ${length}")
    string (SUBSTRING "${text}" ${after} -1 rest)
    file (WRITE "${file}" "${before}${to}${rest}")
endfunction()

file (REMOVE_RECURSE "${OUT}")
file (MAKE_DIRECTORY "${OUT}")
file (COPY "${JUCE_MODULES}/juce_core" "${JUCE_MODULES}/juce_audio_basics" DESTINATION "${OUT}")

# The empty thread-priority table has no std::size on wasm: take the Linux table there.
ruv_mend ("${OUT}/juce_core/native/juce_native_ThreadPriorities.h"
          "#if JUCE_LINUX || JUCE_BSD" "#if JUCE_LINUX || JUCE_BSD || JUCE_WASM")

# emscripten_get_now is used without its header.
ruv_mend ("${OUT}/juce_core/native/juce_wasm_SystemStats.cpp"
          "namespace juce" "#include <emscripten/emscripten.h>\n\nnamespace juce")

# Debian's JUCE does not bundle zlib; the system's headers do (the code using it is never linked).
file (COPY /usr/include/zlib.h /usr/include/zconf.h DESTINATION "${OUT}/zlib")

file (WRITE "${OUT}/mended.stamp" "")
