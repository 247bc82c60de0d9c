# The cloud client's tests (tests/platform/cloud) start the local gateway in-process over a
# throwaway PostgreSQL, so the core tests link the gateway's library.
target_link_libraries(vk_core_tests PRIVATE vk_cloud_gateway)
