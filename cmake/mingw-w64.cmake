# Cross build of the Windows programs (64-bit) with Debian's MinGW-w64
# (g++-mingw-w64-x86-64), the POSIX-threads flavour for std::thread:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The programs are linked statically (see CMakeLists.txt): each .exe runs
# alone, without the compiler's DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SCENARIO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SCENARIO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCENARIO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SCENARIO_MINGW_PREFIX}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SCENARIO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
