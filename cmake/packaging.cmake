# What `cmake --install` puts in place, and the packages cpack makes of it:
#   cpack -G DEB   (in a Linux build folder)    a Debian package
#   cpack -G ZIP   (in the Windows build folder) both .exe files and the docs
# The version is the programs' own (kVersion in src/run/run.h).

file(STRINGS ${PROJECT_SOURCE_DIR}/src/run/run.h version_line REGEX "kVersion = \"[0-9.]+\"")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" SCENARIO_VERSION "${version_line}")
if(NOT SCENARIO_VERSION)
  message(FATAL_ERROR "no version found in src/run/run.h")
endif()

if(WIN32)
  # The one-shot program writes beside itself: the zip unpacks into one
  # folder holding both programs, with the docs below it.
  set(program_dir .)
  set(doc_dir docs)
else()
  set(program_dir ${CMAKE_INSTALL_BINDIR})
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/genera-scenario)
endif()
install(TARGETS genera_scenario scenario-tool RUNTIME DESTINATION ${program_dir})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${doc_dir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${doc_dir})

if(NOT WIN32)
  # The editors' files, to point VS Code or Neovim at (docs/editor.md): the
  # extension's sources and grammars, and the packaged extension when it was
  # built (cmake --build build --target vscode-extension).
  set(editors_dir ${CMAKE_INSTALL_DATADIR}/genera-scenario/editors)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/editors/vscode/ DESTINATION ${editors_dir}/vscode
          PATTERN node_modules EXCLUDE PATTERN test EXCLUDE PATTERN out EXCLUDE PATTERN ".git*" EXCLUDE
          PATTERN CMakeLists.txt EXCLUDE PATTERN "*.cmake" EXCLUDE PATTERN keywords.cc EXCLUDE)
  install(FILES ${PROJECT_SOURCE_DIR}/editors/neovim/scenario.lua DESTINATION ${editors_dir}/neovim)
  install(FILES ${PROJECT_BINARY_DIR}/editors/vscode/scenario-text.vsix DESTINATION ${editors_dir}
          OPTIONAL)
endif()

set(CPACK_PACKAGE_NAME genera-scenario)
set(CPACK_PACKAGE_VERSION ${SCENARIO_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "One-shot scenario compiler for a train-driving simulator, and scenario-tool for authors")
set(CPACK_PACKAGE_CONTACT "genera_scenario maintainers <maintainers@localhost>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY genera-scenario)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The one-shot program is static; scenario-tool needs the C++ run time
  # and, with the viewer's server, Debian's cpp-httplib: dpkg-shlibdeps
  # (dpkg-dev) names the packages, else they are named here.
  find_program(DPKG_SHLIBDEPS_PROGRAM dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS_PROGRAM)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    if(SCENARIO_WITH_HTTPLIB)
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcpp-httplib0.11")
    endif()
  endif()
endif()
include(CPack)
