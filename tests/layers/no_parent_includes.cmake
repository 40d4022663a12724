# Fails when a source or header of src/ or tools/ includes a path through
# "..": such an include reaches any layer, whatever the target links.
file(GLOB_RECURSE files ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cc
     ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cc)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
    string(APPEND found "  ${where}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that leave their folder:\n${found}")
endif()
