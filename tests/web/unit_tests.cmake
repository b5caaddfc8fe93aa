# The unit tests of the browser's edition: the desktop's unit_tests
# (tests/unit_test_sources.cmake), compiled by emscripten with the web's C
# and C++ libraries (musl, libc++) and the edition's own libraries, and run
# under node by tests/web/test_web.sh. Included by src/editions/web/web.cmake when
# TARVENNIX_TESTS is on (./build.sh test-web).
#
# GoogleTest is built here from Debian's sources (the googletest package),
# the two files of its own single-file build, without threads: the tests
# start none, and wasm without -pthread has none to give.
set(TARVENNIX_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources (Debian's googletest)")
if(NOT EXISTS ${TARVENNIX_GTEST_SOURCE}/src/gtest-all.cc)
  message(FATAL_ERROR "No GoogleTest sources in ${TARVENNIX_GTEST_SOURCE} (Debian's package googletest)")
endif()
add_library(web_gtest STATIC ${TARVENNIX_GTEST_SOURCE}/src/gtest-all.cc ${TARVENNIX_GTEST_SOURCE}/src/gtest_main.cc)
target_include_directories(web_gtest SYSTEM PUBLIC ${TARVENNIX_GTEST_SOURCE}/include)
target_include_directories(web_gtest PRIVATE ${TARVENNIX_GTEST_SOURCE})
target_compile_definitions(web_gtest PUBLIC GTEST_HAS_PTHREAD=0)

include(${PROJECT_SOURCE_DIR}/tests/unit_test_sources.cmake)
list(TRANSFORM TARVENNIX_UNIT_TEST_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/tests/)
add_executable(unit_tests ${TARVENNIX_UNIT_TEST_SOURCES} ${PROJECT_SOURCE_DIR}/tests/web/web_build_test.cpp)
target_include_directories(unit_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Which of the two builds this is: web_build_test.cpp pins its kernel paths.
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/web/web_build_test.cpp PROPERTIES
  COMPILE_DEFINITIONS TARVENNIX_WEB_SIMD=$<BOOL:${TARVENNIX_WEB_SIMD}>)
tarvennix_warnings(unit_tests)
# The dialogue and the camera controls are tarvennix_web_core's; no test
# here opens the window or calls into the page.
target_link_libraries(unit_tests PRIVATE tarvennix_web_core web_gtest)
# Linked as tarvennix-sim.js is, for node: its files through node's own
# (NODERAWFS), the wasm inside the script, main's status the process's.
# The tests' tables and workspaces are static, and a few tests build
# vectors of tables: the heap may grow.
target_link_options(unit_tests PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1
  -sINITIAL_MEMORY=67108864 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(unit_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# The layer test takes the wasm layer where the simulation is built with SIMD.
if(TARVENNIX_WEB_SIMD)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/simulation/wide_layer_test.cpp PROPERTIES
    COMPILE_OPTIONS -msimd128)
endif()
