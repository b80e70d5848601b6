# Cross build for 64-bit Windows with MinGW-w64: the same sources as the 32-bit program, for
# running under a Wine that can only run 64-bit code (a host whose kernel runs no 32-bit x86
# code can still run a 64-bit Windows program).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(toolchain_prefix x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
