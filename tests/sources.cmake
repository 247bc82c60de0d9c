# Rules on the sources that the compiler does not enforce: include direction between the layers
# and areas, and no Qt test macro in a gtest case.
add_test(NAME SourceRules
  COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/tools/checks/source_rules.py
          --src ${PROJECT_SOURCE_DIR}/src --tests ${CMAKE_CURRENT_SOURCE_DIR})

# The rules themselves catch each kind of fault.
add_test(NAME SourceRulesChecks
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/tools/source_rules_test.py)
