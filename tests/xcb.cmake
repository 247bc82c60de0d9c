# Tests that speak to an X server as a window manager does (a close request from the
# window's title bar) link libxcb; without it they are left out at compile time.
find_package(PkgConfig QUIET)
if(TARGET vk_ui_tests AND PkgConfig_FOUND)
  pkg_check_modules(VK_TEST_XCB QUIET IMPORTED_TARGET xcb)
  if(VK_TEST_XCB_FOUND)
    target_link_libraries(vk_ui_tests PRIVATE PkgConfig::VK_TEST_XCB)
  endif()
endif()
