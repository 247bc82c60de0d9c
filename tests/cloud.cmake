# Cloud tests start the real local cloud in-process: the gateway over a throwaway PostgreSQL
# (support/LocalCloud), so the test support links the gateway's library.
target_sources(vk_test_support PRIVATE support/LocalCloud.cpp support/LocalCloud.h)
target_link_libraries(vk_test_support PUBLIC vk_cloud_gateway)
# A test that holds the gateway up (SIGSTOP) runs it as a program of its own.
add_dependencies(vk_test_support vk-cloud-gateway)
target_compile_definitions(vk_test_support PRIVATE VK_GATEWAY_PROGRAM="$<TARGET_FILE:vk-cloud-gateway>")
