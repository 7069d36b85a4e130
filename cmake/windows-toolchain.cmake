# Cross-building for 64-bit Windows with Debian's MinGW-w64 (its POSIX thread
# model, which has std::thread). The libraries come from scripts/windows-deps:
# pass its prefix as LAUNCHER_WINDOWS_DEPS (or in the environment variable of
# that name).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT LAUNCHER_WINDOWS_DEPS AND DEFINED ENV{LAUNCHER_WINDOWS_DEPS})
  set(LAUNCHER_WINDOWS_DEPS $ENV{LAUNCHER_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${LAUNCHER_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
