# Packages the extension from a copy of its sources in DEST, as
# `npm run package` does (the TypeScript compile included), and checks that
# the package holds what VS Code loads and none of the sources.
#   cmake -DNPM=npm -DNPX=npx -DSOURCE=editors/vscode -DDEST=DIR -P package_check.cmake
include(${CMAKE_CURRENT_LIST_DIR}/npm_ci.cmake)
file(REMOVE_RECURSE ${DEST}/src ${DEST}/syntaxes ${DEST}/out ${DEST}/scenario-text.vsix)
file(COPY ${SOURCE}/package.json ${SOURCE}/src ${SOURCE}/syntaxes ${SOURCE}/tsconfig.json ${SOURCE}/language-configuration.json
     ${SOURCE}/README.md ${SOURCE}/.vscodeignore DESTINATION ${DEST})
execute_process(
  COMMAND ${NPM} run package -- -o ${DEST}/scenario-text.vsix
  WORKING_DIRECTORY ${DEST}
  TIMEOUT 300
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${DEST}/scenario-text.vsix)
  message(FATAL_ERROR "packaging the extension failed (${result})")
endif()
execute_process(
  COMMAND ${NPX} --no-install vsce ls
  WORKING_DIRECTORY ${DEST}
  TIMEOUT 120
  RESULT_VARIABLE result
  OUTPUT_VARIABLE listed)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vsce ls failed (${result})")
endif()
string(REPLACE "\n" ";" listed "${listed}")
foreach(wanted package.json language-configuration.json out/extension.js
        syntaxes/scenario-line.tmLanguage.json syntaxes/scenario-service.tmLanguage.json
        node_modules/vscode-languageclient/node.js)
  list(FIND listed ${wanted} at)
  if(at LESS 0)
    message(FATAL_ERROR "the package lacks ${wanted}")
  endif()
endforeach()
foreach(unwanted src/extension.ts tsconfig.json package-lock.json)
  list(FIND listed ${unwanted} at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "the package holds ${unwanted}")
  endif()
endforeach()
message(STATUS "${DEST}/scenario-text.vsix")
