# Registers a GoogleTest binary's cases with ctest a batch at a time: each entry runs up to
# VK_TEST_BATCH_SIZE cases of one suite in one process. Starting a sanitized Qt test process
# costs about two CPU-seconds, more than most cases take, so one process per case spent most
# of the suite's time on starting. The cases are listed when ctest runs (as gtest_discover_tests
# does with PRE_TEST), so cases added to a source need no new configure.
#
# Short suites that follow each other share a process too, as long as their cases together fit
# one batch: most suites have a handful of cases, and a process per suite still spent a quarter
# of the run on starting. The test main puts the process back to its start between suites.
#
# A batch's entry is named after its suites ("Suite", "SuiteA+SuiteB" for short suites run
# together, or "Suite:2" for the second batch of a long one); a failing case is named in the
# output by GoogleTest ("[  FAILED  ] Suite.Case"), and the test main's watchdog holds every
# case to the per-case time limit, as a process of its own was.

set(_vk_batches_script "${CMAKE_CURRENT_LIST_FILE}")

# vk_discover_batches(target FILTER <gtest filter> ENVIRONMENT_VARIABLE <name of a list>
#                     CASE_TIMEOUT <seconds> BATCH_SIZE <cases>)
function(vk_discover_batches target)
  cmake_parse_arguments(arg "" "FILTER;ENVIRONMENT_VARIABLE;CASE_TIMEOUT;BATCH_SIZE" "" ${ARGN})
  # By name: a list passed as an argument would be split into its entries on the way.
  set(arg_ENVIRONMENT "${${arg_ENVIRONMENT_VARIABLE}}")
  get_property(counter TARGET ${target} PROPERTY VK_BATCH_COUNTER)
  if(NOT counter)
    set(counter 0)
  endif()
  math(EXPR counter "${counter} + 1")
  set_property(TARGET ${target} PROPERTY VK_BATCH_COUNTER ${counter})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}-batches${counter}")
  set(tests_file "${base}_tests.cmake")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"${_vk_batches_script}\")\n"
    "    include(\"${_vk_batches_script}\")\n"
    "    set(_vk_batch_environment [==[${arg_ENVIRONMENT}]==])\n"
    "    vk_write_batches(\n"
    "      EXECUTABLE [==[$<TARGET_FILE:${target}>]==]\n"
    "      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      FILTER [==[${arg_FILTER}]==]\n"
    "      ENVIRONMENT_VARIABLE _vk_batch_environment\n"
    "      CASE_TIMEOUT [==[${arg_CASE_TIMEOUT}]==]\n"
    "      BATCH_SIZE [==[${arg_BATCH_SIZE}]==]\n"
    "      OUTPUT [==[${tests_file}]==])\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# Quotes a value for a generated ctest script.
function(_vk_bracket out value)
  set(eq "=")
  while(value MATCHES "\\]${eq}\\]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${value}]${eq}]" PARENT_SCOPE)
endfunction()

# Appends to `script` the ctest entry `name` that runs `case_count` cases chosen by `filter`.
macro(_vk_emit_entry)
  # The test main exits with 77 when every case of the batch skipped and none failed: only
  # then does the batch show as skipped (ctest would let a matching output hide a failure).
  math(EXPR timeout "${arg_CASE_TIMEOUT} * ${case_count} + 30")
  _vk_bracket(qname "${name}")
  _vk_bracket(qexe "${arg_EXECUTABLE}")
  _vk_bracket(qfilter "--gtest_filter=${filter}")
  _vk_bracket(qdir "${arg_WORKING_DIRECTORY}")
  _vk_bracket(qenv "${arg_ENVIRONMENT};VK_TEST_CASE_TIMEOUT=${arg_CASE_TIMEOUT}")
  string(APPEND script
    "add_test(${qname} ${qexe} ${qfilter})\n"
    "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY ${qdir} TIMEOUT ${timeout}"
    " ENVIRONMENT ${qenv} SKIP_RETURN_CODE 77)\n")
endmacro()

# Appends the entry for one batch of a long `suite`'s cases.
macro(_vk_emit_batch)
  list(LENGTH batch case_count)
  if(case_count GREATER 0)
    math(EXPR batch_index "${batch_index} + 1")
    set(name "${suite}:${batch_index}")
    list(TRANSFORM batch PREPEND "${suite}.")
    list(JOIN batch ":" filter)
    _vk_emit_entry()
    set(batch)
  endif()
endmacro()

# Appends the entry for the short suites gathered so far, each by its own pattern.
macro(_vk_emit_group)
  if(group)
    list(JOIN group "+" name)
    set(filter "${group}")
    list(TRANSFORM filter APPEND ".*")
    list(JOIN filter ":" filter)
    set(case_count ${group_count})
    _vk_emit_entry()
  endif()
  set(group)
  set(group_count 0)
endmacro()

macro(_vk_emit_suite)
  if(suite)
    list(LENGTH cases suite_count)
    if(suite_count LESS_EQUAL arg_BATCH_SIZE)
      # A short suite joins the suites before it while their cases fit one batch.
      math(EXPR joined "${group_count} + ${suite_count}")
      if(joined GREATER arg_BATCH_SIZE)
        _vk_emit_group()
      endif()
      list(APPEND group "${suite}")
      math(EXPR group_count "${group_count} + ${suite_count}")
    else()
      _vk_emit_group()
      # A long suite is cut into batches of even size (ten cases: 5 and 5, not 8 and 2).
      math(EXPR batches "(${suite_count} + ${arg_BATCH_SIZE} - 1) / ${arg_BATCH_SIZE}")
      math(EXPR per_batch "(${suite_count} + ${batches} - 1) / ${batches}")
      set(batch)
      set(batch_index 0)
      foreach(case IN LISTS cases)
        list(APPEND batch "${case}")
        list(LENGTH batch batch_count)
        if(batch_count EQUAL per_batch)
          _vk_emit_batch()
        endif()
      endforeach()
      _vk_emit_batch()
    endif()
  endif()
  set(cases)
endmacro()

function(vk_write_batches)
  cmake_parse_arguments(arg "" "EXECUTABLE;WORKING_DIRECTORY;FILTER;ENVIRONMENT_VARIABLE;CASE_TIMEOUT;BATCH_SIZE;OUTPUT" "" ${ARGN})
  set(arg_ENVIRONMENT "${${arg_ENVIRONMENT_VARIABLE}}")
  execute_process(
    COMMAND "${arg_EXECUTABLE}" --gtest_list_tests "--gtest_filter=${arg_FILTER}"
    WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}"
    TIMEOUT 60
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${arg_EXECUTABLE} failed (${result}):\n${output}")
  endif()
  _vk_batches_from_listing(output)
  file(WRITE "${arg_OUTPUT}" "${script}")
endfunction()

# Sets `script` to the ctest entries for the cases GoogleTest listed in the variable named
# `listing_var`, in their order; reads the caller's arg_* settings.
function(_vk_batches_from_listing listing_var)
  # Case and suite names are C++ identifiers (parameterised ones add "/N" and a "# ..." comment),
  # so lines split safely on newlines once list separators are escaped.
  string(REPLACE ";" "\\;" listing "${${listing_var}}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  set(cases)
  set(group)
  set(group_count 0)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line STREQUAL "")
      continue()
    elseif(line MATCHES "^  +(.+)$")
      list(APPEND cases "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ].*)\\.$")
      _vk_emit_suite()
      set(suite "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  _vk_emit_suite()
  _vk_emit_group()
  set(script "${script}" PARENT_SCOPE)
endfunction()
