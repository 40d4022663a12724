# Installs the npm packages of SOURCE/package-lock.json into DEST/node_modules,
# again only when the lock file has changed since the last install. No
# install scripts: nothing here needs one, and none may download anything.
#   cmake -DNPM=npm -DSOURCE=DIR -DDEST=DIR -P npm_ci.cmake
set(stamp ${DEST}/installed-package-lock.json)
if(EXISTS ${stamp} AND EXISTS ${DEST}/node_modules)
  file(SHA256 ${SOURCE}/package-lock.json wanted)
  file(SHA256 ${stamp} have)
  if(wanted STREQUAL have)
    message(STATUS "npm packages up to date in ${DEST}")
    return()
  endif()
endif()
file(MAKE_DIRECTORY ${DEST})
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${DEST})
execute_process(
  COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund
  WORKING_DIRECTORY ${DEST}
  TIMEOUT 540
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm ci failed (${result}) in ${DEST}")
endif()
file(COPY_FILE ${SOURCE}/package-lock.json ${stamp})
