# Wire tests of the local cloud gateway: Qt Network clients against the gateway over a throwaway
# PostgreSQL each test starts and removes (unix socket only; the gateway listens on loopback).
file(GLOB_RECURSE gateway_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/cloud-gateway/*.cpp)
vk_add_test_binary(vk_gateway_tests ${gateway_test_sources})
target_link_libraries(vk_gateway_tests PRIVATE vk_cloud_gateway Qt6::WebSockets)
target_compile_definitions(vk_gateway_tests PRIVATE VK_SOURCE_TESTS="${CMAKE_CURRENT_SOURCE_DIR}")
