# One static library per layer of the system.
#
# A layer's headers are included by folder ("model/model.h"). Each layer gets
# an include root of its own under the build folder, holding one link named
# after its folder, and that root is the layer's PUBLIC include directory. A
# target therefore reaches the headers of exactly the layers it links (and
# of those they link PUBLIC): an include of a layer above it, or of one it
# does not link, is "No such file" at compile time. No include directory
# covers the whole source tree.
#
# The sources of a layer are the *.cc files directly in its folder, globbed
# at every build, so a file added to a folder belongs to that folder's layer
# without touching this file. A file named *_windows.cc is built only for
# Windows and one named *_posix.cc everywhere else.

set(SCENARIO_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include_roots)

# scenario_layer(TARGET FOLDER [EXCLUDE file.cc ...] [SOURCES extra ...])
# FOLDER is relative to the project's source folder (src/model, tools/crew).
function(scenario_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE;SOURCES")
  set(dir ${PROJECT_SOURCE_DIR}/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cc)
  foreach(excluded IN LISTS arg_EXCLUDE)
    list(REMOVE_ITEM sources ${dir}/${excluded})
  endforeach()
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cc$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cc$")
  endif()
  add_library(${target} STATIC ${sources} ${arg_SOURCES})

  get_filename_component(name ${folder} NAME)
  set(root ${SCENARIO_INCLUDE_ROOTS}/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${name} SYMBOLIC RESULT link_result)
  if(NOT link_result EQUAL 0)
    message(FATAL_ERROR "cannot make the include root of ${folder} (${root}/${name}): ${link_result}")
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
