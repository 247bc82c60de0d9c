# cmake -P TestBatchesCheck.cmake: fails when the entries made from a listing run a case twice,
# leave one out, or join suites past the batch size.
include("${CMAKE_CURRENT_LIST_DIR}/TestBatches.cmake")

set(arg_EXECUTABLE "/bin/vk_tests")
set(arg_WORKING_DIRECTORY "/tmp")
set(arg_ENVIRONMENT "A=1")
set(arg_CASE_TIMEOUT 10)
set(arg_BATCH_SIZE 4)

# Suites of 2, 1, 2 (joined until a fifth case would not fit), one of 6 (cut 3 and 3, and no
# short suite joins a long one's batches), then a parameterised one with GoogleTest's comments
# joined by a last short one.
string(CONCAT listing
  "Alpha.\n  One\n  Two\n"
  "Beta.\n  One\n"
  "Gamma.\n  One\n  Two\n"
  "Long.\n  A\n  B\n  C\n  D\n  E\n  F\n"
  "Values/Param.  # TypeParam = int\n  Case/0  # GetParam() = 1\n  Case/1  # GetParam() = 2\n"
  "Last.\n  Only\n")
_vk_batches_from_listing(listing)

set(names)
set(filters)
set(timeouts)
string(REGEX MATCHALL "add_test\\(\\[=*\\[[^]]*\\]=*\\] [^\n]*" adds "${script}")
foreach(add IN LISTS adds)
  string(REGEX MATCH "add_test\\(\\[=*\\[([^]]*)\\]" _ "${add}")
  list(APPEND names "${CMAKE_MATCH_1}")
  string(REGEX MATCH "--gtest_filter=([^]]*)\\]" _ "${add}")
  string(REPLACE ":" "," filter "${CMAKE_MATCH_1}")
  list(APPEND filters "${filter}")
endforeach()
string(REGEX MATCHALL "TIMEOUT [0-9]+" timeouts "${script}")

set(expected_names "Alpha+Beta" "Gamma" "Long:1" "Long:2" "Values/Param+Last")
set(expected_filters "Alpha.*,Beta.*" "Gamma.*" "Long.A,Long.B,Long.C" "Long.D,Long.E,Long.F"
  "Values/Param.*,Last.*")
set(expected_timeouts "TIMEOUT 60" "TIMEOUT 50" "TIMEOUT 60" "TIMEOUT 60" "TIMEOUT 60")
foreach(what names filters timeouts)
  if(NOT "${${what}}" STREQUAL "${expected_${what}}")
    message(FATAL_ERROR "Entry ${what}:\n  got      ${${what}}\n  expected ${expected_${what}}\n"
      "Script:\n${script}")
  endif()
endforeach()
if(NOT script MATCHES "SKIP_RETURN_CODE 77" OR NOT script MATCHES "VK_TEST_CASE_TIMEOUT=10")
  message(FATAL_ERROR "Entries lost their skip code or case time limit:\n${script}")
endif()
