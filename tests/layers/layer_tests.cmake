# The layers' include direction, tested. Each row preprocesses one header with
# the include paths that a source file of the layer gets in the build (its
# own folder first, then the include roots of what it links) and expects it
# to be found, or not: a layer reaches what it links and nothing above it.
# The command-line header tool_support.h is out of reach of every library.
set(layer_include_cases
  # layer              folder          header                   found
  "scenario_platform   src/platform    platform/file_system.h   yes"
  "scenario_platform   src/platform    model/model.h            no"
  "scenario_model      src/model       platform/memory.h        yes"
  "scenario_model      src/model       compiler/reader.h        no"
  "scenario_model      src/model       scenario/stations.h      no"
  "scenario_compiler   src/compiler    model/model.h            yes"
  "scenario_compiler   src/compiler    run/compile.h            no"
  "scenario_compiler   src/compiler    scenario/stations.h      no"
  "scenario_embedded   src/scenario    platform/file_system.h   yes"
  "scenario_embedded   src/scenario    documents/documents.h    no"
  "scenario_embedded   src/scenario    compiler/reader.h        no"
  "scenario_documents  src/documents   scenario/stations.h      yes"
  "scenario_documents  src/documents   run/run.h                no"
  "scenario_run        src/run         compiler/reader.h        yes"
  "scenario_run        src/run         documents/documents.h    yes"
  "scenario_run        src/run         drawing/svg.h            no"
  "scenario_run        src/run         text/escaping.h          no"
  "scenario_text       tools/text      text/escaping.h          yes"
  "scenario_text       tools/text      model/model.h            no"
  "scenario_crew       tools/crew      documents/layout.h       yes"
  "scenario_crew       tools/crew      text/escaping.h          yes"
  "scenario_crew       tools/crew      tool_support.h           no"
  "scenario_crew       tools/crew      drawing/svg.h            no"
  "scenario_drawing    tools/drawing   run/compile.h            yes"
  "scenario_drawing    tools/drawing   tool_support.h           no"
  "scenario_drawing    tools/drawing   roundtrip/diff.h         no"
  "scenario_roundtrip  tools/roundtrip run/compile.h            yes"
  "scenario_roundtrip  tools/roundtrip tool_support.h           no"
  "scenario_roundtrip  tools/roundtrip diagnostic_output.h      no"
  "scenario_lsp        tools/lsp       crew/verify.h            yes"
  "scenario_lsp        tools/lsp       tool_support.h           no"
)

foreach(row IN LISTS layer_include_cases)
  string(REGEX MATCHALL "[^ ]+" fields "${row}")
  list(GET fields 0 layer)
  list(GET fields 1 folder)
  list(GET fields 2 header)
  list(GET fields 3 found)
  string(MAKE_C_IDENTIFIER "${header}" header_id)
  set(name "layers.${layer}.${header_id}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_CXX_COMPILER} ${CMAKE_CXX20_STANDARD_COMPILE_OPTION} -E
                   -o ${CMAKE_CURRENT_BINARY_DIR}/layer_probe_${layer}_${header_id}.i
                   -iquote ${PROJECT_SOURCE_DIR}/${folder}
                   "-I$<JOIN:$<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>,;-I>"
                   "-DPROBE_HEADER=\"${header}\""
                   ${CMAKE_CURRENT_SOURCE_DIR}/layers/include_probe.cc
           COMMAND_EXPAND_LISTS)
  if(found STREQUAL "no")
    # Passes only on the compiler's own "not found" for this header, so that
    # any other failure of the probe still fails the test.
    string(REPLACE "." "\\." header_re "${header}")
    set_tests_properties(${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header_re}'?:? (No such file or directory|file not found)")
  endif()
endforeach()

# A quoted include that climbs out of its own folder ("../") would go round
# the include roots above.
add_test(NAME layers.no_include_leaves_its_folder
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/layers/no_parent_includes.cmake)
