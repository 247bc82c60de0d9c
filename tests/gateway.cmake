# Wire tests of the local cloud gateway: Qt Network clients against the gateway over a throwaway
# PostgreSQL each test starts and removes (unix socket only; the gateway listens on loopback).
file(GLOB_RECURSE gateway_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/cloud-gateway/*.cpp)
vk_add_test_binary(vk_gateway_tests ${gateway_test_sources})
target_link_libraries(vk_gateway_tests PRIVATE vk_cloud_gateway Qt6::WebSockets)
target_compile_definitions(vk_gateway_tests PRIVATE VK_SOURCE_TESTS="${CMAKE_CURRENT_SOURCE_DIR}")

# The gateway driven by the service's official JavaScript client (a pinned version that the test
# installs with npm into the build folder). Exit code 77 shows as skipped: no node or npm, the
# package could not be installed, or PostgreSQL could not be started.
add_test(NAME GatewayConformance
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/tools/cloud-gateway/conformance/run_conformance.py
          --gateway $<TARGET_FILE:vk-cloud-gateway> --migrations ${PROJECT_SOURCE_DIR}/server/migrations --work ${CMAKE_BINARY_DIR})
set_tests_properties(GatewayConformance PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
