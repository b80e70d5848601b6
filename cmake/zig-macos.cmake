# Cross build of the game for macOS with Zig's C++ compiler, which carries macOS's headers,
# libc++ and a Mach-O linker, so that the macOS build is compiled and linked on Linux. The
# toolchain file of each processor sets zig_target, then includes this; DOTGOLD_ZIG names the
# zig program (./check installs the pinned one from cmake/zig/ into the build tree).
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_VERSION 20)

set(DOTGOLD_ZIG "" CACHE FILEPATH "The zig program whose C++ compiler builds for macOS")
if(NOT DOTGOLD_ZIG)
  message(FATAL_ERROR "DOTGOLD_ZIG: give the zig program (-DDOTGOLD_ZIG=/path/to/zig)")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DOTGOLD_ZIG)

# CMake wants one program per tool, and zig is one program with a word for each: a small
# script of each, beside zig itself, so that its path is the same in CMake's trial builds. The
# compiler's drops -Wl,-v, which CMake's look at the compiler passes and zig's linker refuses.
# Zig keeps what it builds once (macOS's libc++, for each processor) in DOTGOLD_ZIG_CACHE, by
# default beside it too, not in the home folder.
get_filename_component(zig_dir "${DOTGOLD_ZIG}" DIRECTORY)
set(zig_tools "${zig_dir}/dotgold-tools/${zig_target}")
set(DOTGOLD_ZIG_CACHE "${zig_dir}/dotgold-tools/cache" CACHE PATH "Where zig keeps what it built")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DOTGOLD_ZIG_CACHE)
foreach(tool c++ ar ranlib)
  set(words "${tool}")
  set(filter "")
  if(tool STREQUAL "c++")
    set(words "c++ -target ${zig_target}")
    set(filter "for a; do shift; [ \"$a\" = -Wl,-v ] || set -- \"$@\" \"$a\"; done\n")
  endif()
  file(WRITE "${zig_tools}/${tool}"
       "#!/bin/sh\n"
       ": \"\${ZIG_GLOBAL_CACHE_DIR:=${DOTGOLD_ZIG_CACHE}}\"\n"
       "export ZIG_GLOBAL_CACHE_DIR\n"
       "${filter}exec '${DOTGOLD_ZIG}' ${words} \"$@\"\n")
  file(CHMOD "${zig_tools}/${tool}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

set(CMAKE_CXX_COMPILER "${zig_tools}/c++")
set(CMAKE_AR "${zig_tools}/ar" CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB "${zig_tools}/ranlib" CACHE FILEPATH "" FORCE)

# Zig brings the SDK: no Xcode to ask for one.
set(CMAKE_OSX_SYSROOT "" CACHE PATH "" FORCE)
set(CMAKE_OSX_DEPLOYMENT_TARGET "" CACHE STRING "" FORCE)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
