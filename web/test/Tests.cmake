# The web edition's tests, run by scripts/test-web.sh (ctest in build-web/native). The site and
# the modules are built by scripts/build-web.sh before this tree is configured.
set (RUV_WEB_SITE "${CMAKE_BINARY_DIR}/../site" CACHE PATH "The built site")
set (RUV_WEB_WASM "${CMAKE_BINARY_DIR}/../wasm" CACHE PATH "The wasm build tree")
set (RUV_WEB_DOCS "${repo}/docs" CACHE PATH "Where the screenshots go")
find_program (NODE node REQUIRED)
find_program (WASM_DIS wasm-dis REQUIRED)
set (testDir "${PROJECT_SOURCE_DIR}/test")

add_test (NAME web.unit COMMAND ${NODE} --test "${testDir}/unit.test.mjs")
set_tests_properties (web.unit PROPERTIES ENVIRONMENT "RUV_WEB_SITE=${RUV_WEB_SITE}")

# The SIMD module really has wasm SIMD instructions and the scalar one none (Safari before 16.4
# refuses a module with any).
foreach (flavour simd scalar)
    add_test (NAME web.module_${flavour}_instructions
              COMMAND ${CMAKE_COMMAND} -DWASM_DIS=${WASM_DIS} -DMODULE=${RUV_WEB_SITE}/organ-${flavour}.wasm
                      -DFLAVOUR=${flavour} -P "${testDir}/CheckModule.cmake")
endforeach()

# One test per browser case; each file holds a table of cases.
foreach (file browser presets pwa)
    execute_process (COMMAND ${NODE} "${testDir}/${file}.test.mjs" list "${RUV_WEB_SITE}"
                     OUTPUT_VARIABLE browserCases OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE listed)
    if (NOT listed EQUAL 0 OR browserCases STREQUAL "")
        message (FATAL_ERROR "cannot list the cases of ${file}.test.mjs (is the site built and npm ci done?)")
    endif()
    foreach (case IN LISTS browserCases)
        add_test (NAME web.browser.${case}
                  COMMAND ${NODE} "${testDir}/${file}.test.mjs" ${case} "${RUV_WEB_SITE}"
                          $<TARGET_FILE:ruv_web_native> "${RUV_WEB_DOCS}")
        set_tests_properties (web.browser.${case} PROPERTIES TIMEOUT 180)
    endforeach()
endforeach()
