# Builds the Debian package with CPack, unpacks it into a temporary root as dpkg would install it
# and plays both plug-ins from there with the packaged ruv_render.
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -DRENDER_CHECK=<render_check>
#         -DAPP_ID=<AppStream id> -P PackageTest.cmake
file (REMOVE_RECURSE "${WORK_DIR}")
file (MAKE_DIRECTORY "${WORK_DIR}/root" "${WORK_DIR}/home")

function (run)
    execute_process (COMMAND ${ARGN} WORKING_DIRECTORY "${BUILD_DIR}"
                     RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if (NOT result EQUAL 0)
        message (FATAL_ERROR "${ARGN}\nexit ${result}\n${output}\n${errors}")
    endif()
    set (output "${output}" PARENT_SCOPE)
endfunction()

run ("${CMAKE_CPACK_COMMAND}" -G DEB -B "${WORK_DIR}" --config "${BUILD_DIR}/CPackConfig.cmake")
file (GLOB packages "${WORK_DIR}/*.deb")
list (LENGTH packages count)
if (NOT count EQUAL 1)
    message (FATAL_ERROR "expected one .deb in ${WORK_DIR}, found: ${packages}")
endif()

# Dependencies read from the binaries by dpkg-shlibdeps, and the libraries JUCE opens at run time.
run (dpkg-deb --field "${packages}" Package Version Architecture Section Priority Depends)
message (STATUS "${output}")
foreach (dependency "Package: ruv-azozu" "Version: 0.1.0-1" "Architecture: amd64" "Section: sound" "Priority: optional"
                    "libc6 \\(>=" "libstdc\\+\\+6 \\(>=" "libasound2 \\(>=" "libfreetype6 \\(>=" "libx11-6")
    if (NOT output MATCHES "${dependency}")
        message (FATAL_ERROR "the package's control fields lack \"${dependency}\"")
    endif()
endforeach()

run (dpkg-deb --extract "${packages}" "${WORK_DIR}/root")
set (prefix "${WORK_DIR}/root/usr")
foreach (file "lib/vst3/RUV AZOZU.vst3/Contents/x86_64-linux/RUV AZOZU.so"
              "lib/lv2/RUV AZOZU.lv2/libRUV AZOZU.so"
              "lib/lv2/RUV AZOZU.lv2/manifest.ttl"
              "lib/lv2/ruv-azozu-ports.lv2/ruv_azozu_ports.so"
              "lib/lv2/ruv-azozu-ports.lv2/manifest.ttl"
              "lib/lv2/ruv-azozu-ports.lv2/plugin.ttl"
              "lib/lv2/ruv-azozu-ports.lv2/presets.ttl"
              "bin/ruv-azozu"
              "bin/ruv_render"
              "share/applications/ruv-azozu.desktop"
              "share/icons/hicolor/48x48/apps/ruv-azozu.png"
              "share/icons/hicolor/128x128/apps/ruv-azozu.png"
              "share/icons/hicolor/256x256/apps/ruv-azozu.png"
              "share/metainfo/${APP_ID}.metainfo.xml"
              "share/doc/ruv-azozu/copyright"
              "share/doc/ruv-azozu/changelog.Debian.gz"
              "share/man/man1/ruv-azozu.1.gz"
              "share/man/man1/ruv_render.1.gz")
    if (NOT EXISTS "${prefix}/${file}")
        message (FATAL_ERROR "the package lacks /usr/${file}")
    endif()
endforeach()

# The packaged renderer plays the packaged VST3 bundle by default, and the packaged LV2 bundle
# when given it; HOME is empty so that no ~/.lv2 copy comes first.
set (ENV{HOME} "${WORK_DIR}/home")
foreach (format vst3 lv2)
    set (arguments --out "${WORK_DIR}/${format}.wav" --bits 32)
    if (format STREQUAL "lv2")
        list (APPEND arguments --bundle "${prefix}/lib/lv2/RUV AZOZU.lv2")
    endif()
    run ("${prefix}/bin/ruv_render" ${arguments})
    if (NOT output MATCHES "Played ${prefix}/lib/${format}/RUV AZOZU.${format} ")
        message (FATAL_ERROR "ruv_render played another bundle:\n${output}")
    endif()
endforeach()
run ("${RENDER_CHECK}" wav "${WORK_DIR}/vst3.wav" 48000 32 demo)
run ("${RENDER_CHECK}" same "${WORK_DIR}/vst3.wav" "${WORK_DIR}/lv2.wav" 1e-6)
