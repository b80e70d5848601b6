# What both MinGW-w64 cross builds share; the toolchain file of each width sets
# CMAKE_SYSTEM_PROCESSOR and toolchain_prefix, then includes this.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${toolchain_prefix}-gcc)
set(CMAKE_CXX_COMPILER ${toolchain_prefix}-g++)
set(CMAKE_RC_COMPILER ${toolchain_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${toolchain_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Windows loads the program at an address of its choosing (ASLR: DYNAMIC_BASE, its relocations
# kept) and runs no code from its data (DEP: NX_COMPAT); a 64-bit program may take any of the
# 64-bit address space (HIGH_ENTROPY_VA). No time in the file's header, so that the same source
# gives the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-insert-timestamp")
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--high-entropy-va")
endif()
