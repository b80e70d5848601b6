# The same source gives the same bytes wherever it is built: the folders of the source and of
# the build are written into the objects as "." and "build" (__FILE__, debug information), not
# as the paths they have on the machine that built them.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
# A Mach-O program names each object file it was linked from, by its path, for the debugger to
# find their debug information: left out of all but debug builds (the linker signs after it).
if(APPLE)
  add_link_options($<$<NOT:$<CONFIG:Debug>>:-Wl,-S>)
endif()
