# The text catalog: tools/catalog/generate_catalog.py checks src/l10n/catalog (the key registry and
# the texts per language and family) and generates the AppLocalizations classes into the build
# tree. A broken catalog (an unknown key, a placeholder that is not an argument, a malformed
# counting block, languages using different arguments) stops the build with the reasons.

set(VK_CATALOG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/l10n/catalog)
set(VK_CATALOG_TOOLS ${PROJECT_SOURCE_DIR}/tools/catalog)
set(VK_CATALOG_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated/l10n)

file(GLOB_RECURSE vk_catalog_inputs CONFIGURE_DEPENDS ${VK_CATALOG_DIR}/*.json)
set(vk_catalog_outputs ${VK_CATALOG_OUT}/AppLocalizations.h ${VK_CATALOG_OUT}/AppLocalizations.cpp)
foreach(lang De En Es Fr It Ja Pl Tr)
  list(APPEND vk_catalog_outputs ${VK_CATALOG_OUT}/AppLocalizationsTexts${lang}.cpp)
endforeach()

# The generator rewrites only the files whose content changed; Ninja then rebuilds only those.
add_custom_command(
  OUTPUT ${vk_catalog_outputs}
  COMMAND Python3::Interpreter ${VK_CATALOG_TOOLS}/generate_catalog.py
          --catalog ${VK_CATALOG_DIR} --out ${VK_CATALOG_OUT}
  DEPENDS ${vk_catalog_inputs} ${VK_CATALOG_TOOLS}/generate_catalog.py ${VK_CATALOG_TOOLS}/catalog_data.py
  COMMENT "Checking the text catalog and generating AppLocalizations"
  VERBATIM)

target_sources(vk_core PRIVATE ${vk_catalog_outputs})
# Nothing in the generated files needs moc; skipping them saves scanning megabytes of texts.
set_source_files_properties(${vk_catalog_outputs} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
# The generated files are thousands of one-line forwarders and constant tables: the composing logic
# they call (CatalogTemplate) is compiled and checked normally. Instrumenting them for the
# sanitizers and describing them for the debugger would only triple their compile time.
set_source_files_properties(${vk_catalog_outputs} PROPERTIES COMPILE_OPTIONS "-g0;$<$<BOOL:${VK_SANITIZE}>:-fno-sanitize=all>")
