# The cloud schema's row rules and procedures, checked as every kind of caller on a throwaway
# PostgreSQL cluster that the test starts and removes itself (unix socket only, no TCP port).
# Exit code 77 means PostgreSQL could not be started on this machine; the test then shows as skipped.
add_test(NAME ServerRules
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/server/server_rules_test.py)
set_tests_properties(ServerRules PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
