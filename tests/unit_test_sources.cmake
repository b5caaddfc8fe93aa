# The unit tests' sources, relative to tests/: the tests that need no display,
# in the program's own process. The desktop's unit_tests (tests/CMakeLists.txt)
# and the browser edition's, run under node (tests/web/unit_tests.cmake),
# build the same list.
set(TARVENNIX_UNIT_TEST_SOURCES
  run/dialogue_test.cpp
  simulation/planet_table_test.cpp
  simulation/merge_pass_test.cpp
  simulation/physics_examples_test.cpp
  simulation/fast_passes_test.cpp
  simulation/gravity_kernel_test.cpp
  simulation/wide_layer_test.cpp
  simulation/gravity_pass_test.cpp
  simulation/fused_arithmetic_test.cpp
  simulation/golden_run_test.cpp
  simulation/range_proof_test.cpp
  simulation/physics_workspace_test.cpp
  simulation/processor_row_test.cpp
  simulation/scatter_test.cpp
  geometry/planet_disc_test.cpp
  display/camera_controls_test.cpp
)
