# Tests that start the application itself, as a user does, find it here.
if(TARGET vk_ui_tests AND TARGET volley-kelm)
  add_dependencies(vk_ui_tests volley-kelm)
  target_compile_definitions(vk_ui_tests PRIVATE VK_APP_BINARY="$<TARGET_FILE:volley-kelm>")
endif()
