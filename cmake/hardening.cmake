# Debian's hardening, on every Linux build: code that runs from any address (PIE), the stack's
# guard in each function with an array or an address taken, the C library's checked forms of
# its string and printf calls, relocations read-only and bound at the start, and on x86-64 the
# processor's check of where calls and returns go.
#
# The checked calls need optimisation, and the sanitizers check the same faults their own way
# (their builds would warn, or report twice): they are left out of the debug and sanitized
# builds. A static build links with -static-pie instead of -pie (platform/posix).
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

# Position-independent code for the program itself; a shared library (the tests' preloaded
# ones) is compiled for a library instead, as CMake does for one, and not linked as a program.
set(dotgold_type "$<TARGET_PROPERTY:TYPE>")
set(dotgold_not_shared
    "$<NOT:$<OR:$<STREQUAL:${dotgold_type},SHARED_LIBRARY>,$<STREQUAL:${dotgold_type},MODULE_LIBRARY>>>")
add_compile_options($<${dotgold_not_shared}:-fPIE> -fstack-protector-strong)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  add_compile_options(-fcf-protection)
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  # In the GNU dialect, where GCC knows the checked printf as one of its own: it folds
  # printf("%c") and printf(" ") into putchar and a text ending in a newline into puts as it
  # does unchecked. In strict ISO C++ every printf is a call of the checked one, and the gold's
  # burst, 3200 printf("%c") in a row, costs half as much again.
  set(CMAKE_CXX_EXTENSIONS ON)
  add_compile_options(
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro,-z,now)
if(NOT DOTGOLD_STATIC)
  add_link_options($<$<STREQUAL:${dotgold_type},EXECUTABLE>:-pie>)
endif()
