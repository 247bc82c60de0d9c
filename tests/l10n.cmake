# Text catalog checks that run outside the C++ test binaries.

# How many keys still have no text, per language. Every language is complete, so a key left
# without text fails the suite.
add_test(NAME CatalogCompleteness
  COMMAND ${Python3_EXECUTABLE} -B ${PROJECT_SOURCE_DIR}/tools/catalog/catalog_report.py
          --catalog ${PROJECT_SOURCE_DIR}/src/l10n/catalog --families --fail-on-missing)

# The generator refuses broken catalogs (unknown keys, stray placeholders, malformed counting
# blocks, languages using different arguments).
add_test(NAME CatalogGeneratorChecks
  COMMAND ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_SOURCE_DIR}/l10n/catalog_generator_test.py)
