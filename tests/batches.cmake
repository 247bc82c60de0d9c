# How the cases of a test binary are cut into ctest entries, checked on a made-up listing:
# every case must run exactly once, whatever the suites' sizes.
add_test(NAME TestBatchesGrouping
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_SOURCE_DIR}/support/TestBatchesCheck.cmake)
