# Cross build of the game for macOS on Apple silicon (arm64), with Zig's C++ compiler.
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(zig_target aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig-macos.cmake)
