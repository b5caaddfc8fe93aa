# The browser's edition, built by emscripten (./build.sh web), included by
# the top CMakeLists.txt after the simulation library:
# - tarvennix.js, the program for the page (page/index.html, page/page.js),
#   its wasm inside it: the desktop's dialogue, run loop, camera controls
#   and simulation, with the browser's window, frame and platform
#   (src/editions/web). It defines one function, TarvennixSimd (or
#   TarvennixPlain, built without SIMD), that the page calls to start it;
#   packaging/make_web_package.sh puts both into the one self-contained
#   page;
# - tarvennix-sim.js, the headless driver for node, the wasm inside it
#   (node 18 and later would fetch a separate .wasm by its path, and fail).
# The simulation is the same sources with the same options as on the
# desktop: no fused multiply-add (wasm has none either), no fast-math.
#
# TARVENNIX_WEB_SIMD (on by default) compiles the simulation with wasm's
# 128-bit SIMD and adds the wasm row, the fast path over the layer's wasm
# SIMD definitions, which this build then chooses: each lane is the same
# IEEE operation, so the driver's tables come out the same to the bit
# (test-web compares them), and the real run's physics takes about half the
# time of the baseline kernels' (bench/measure_web.py). Browsers have SIMD
# since 2021, Safari since 16.4 (2023); for those before (iPads held at
# iPadOS 15), ./build.sh web builds the edition a second time with it off,
# and the page takes that build where the browser lacks SIMD.
option(TARVENNIX_WEB_SIMD "Compile the browser's edition with WebAssembly's SIMD" ON)
if(TARVENNIX_WEB_SIMD)
  target_compile_options(tarvennix_simulation PRIVATE -msimd128)
  target_sources(tarvennix_simulation PRIVATE src/simulation/kernels_wasm.cpp)
  target_compile_definitions(tarvennix_simulation PRIVATE TARVENNIX_WASM_SIMD_KERNELS)
  set(TARVENNIX_WEB_FACTORY TarvennixSimd)
else()
  set(TARVENNIX_WEB_FACTORY TarvennixPlain)
endif()

add_library(tarvennix_web_core STATIC
  src/editions/web/game_window_web.cpp
  src/editions/web/frame_web.cpp
  src/editions/web/platform_web.cpp
  src/display/camera_controls.cpp
  src/run/dialogue.cpp
  src/run/run_loop.cpp
)
target_include_directories(tarvennix_web_core PUBLIC src)
target_link_libraries(tarvennix_web_core PUBLIC tarvennix_simulation)
tarvennix_warnings(tarvennix_web_core)

add_executable(tarvennix src/run/main.cpp)
target_link_libraries(tarvennix PRIVATE tarvennix_web_core)
tarvennix_warnings(tarvennix)
# ASYNCIFY lets the frame loop and the console's reads yield to the browser
# and go on where they were. The page starts main itself (INVOKE_RUN=0,
# through ccall, which gives a promise of main's status) once it has set
# itself up, and learns from it that the program has ended. The program's
# state is static (a few MB): no memory growth. SINGLE_FILE keeps the wasm
# inside the script, so the page loads nothing (a browser loads no file
# beside a page opened from a file); MODULARIZE makes the script define
# the factory and start nothing until the page calls it.
target_link_options(tarvennix PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sSINGLE_FILE=1 -sMODULARIZE=1 -sEXPORT_NAME=${TARVENNIX_WEB_FACTORY}
  -sEXPORTED_FUNCTIONS=_main,_fflush -sEXPORTED_RUNTIME_METHODS=ccall
  -sMAX_WEBGL_VERSION=1 -sMIN_WEBGL_VERSION=1 -sINITIAL_MEMORY=33554432
  -lGL)

add_executable(tarvennix-sim tools/sim_main.cpp)
target_link_libraries(tarvennix-sim PRIVATE tarvennix_simulation)
tarvennix_warnings(tarvennix-sim)
target_link_options(tarvennix-sim PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1
  -sINITIAL_MEMORY=33554432)

# The unit tests, for node (./build.sh test-web).
if(TARVENNIX_TESTS)
  include(tests/web/unit_tests.cmake)
endif()
