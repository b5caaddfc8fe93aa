# The browser's edition, built by emscripten (./build.sh web), included by
# the top CMakeLists.txt after the simulation library:
# - tarvennix.js and tarvennix.wasm, the program for the page (web/index.html,
#   web/page.js): the desktop's dialogue, run loop, camera controls and
#   simulation, with the browser's window, frame and platform
#   (src/display/web);
# - tarvennix-sim.js, the headless driver for node, the wasm inside it
#   (node 18 and later would fetch a separate .wasm by its path, and fail).
# The simulation is the same sources with the same options as on the
# desktop: no fused multiply-add (wasm has none either), no fast-math. Its
# loops may use wasm's 128-bit SIMD: each lane is the same IEEE operation,
# so the driver's tables come out the same to the bit (test-web compares
# them), and the real run's physics takes 13 % less time a frame
# (bench/measure_web.py). Browsers have it since 2021 (Safari since 16.4,
# 2023); the page says so where it is missing.
target_compile_options(tarvennix_simulation PRIVATE -msimd128)
# The fast path over the layer's wasm SIMD definitions, the row this edition
# chooses (src/simulation/kernels_wasm.cpp).
target_sources(tarvennix_simulation PRIVATE src/simulation/kernels_wasm.cpp src/simulation/gravity_kernel_wasm.cpp)
set_source_files_properties(src/simulation/kernel_table.cpp PROPERTIES COMPILE_DEFINITIONS TARVENNIX_WASM_KERNELS)

add_library(tarvennix_web_core STATIC
  src/display/web/game_window_web.cpp
  src/display/web/frame_web.cpp
  src/display/web/platform_web.cpp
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
# state is static (a few MB): no memory growth.
target_link_options(tarvennix PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_fflush -sEXPORTED_RUNTIME_METHODS=ccall
  -sMAX_WEBGL_VERSION=1 -sMIN_WEBGL_VERSION=1 -sINITIAL_MEMORY=33554432
  -lGL)

add_executable(tarvennix-sim tools/sim_main.cpp)
target_link_libraries(tarvennix-sim PRIVATE tarvennix_simulation)
tarvennix_warnings(tarvennix-sim)
target_link_options(tarvennix-sim PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1
  -sINITIAL_MEMORY=33554432)
