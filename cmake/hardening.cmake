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

# A library loaded into other programs (the tests' preloaded ones) keeps CMake's -fPIC, which a
# later -fPIE would override: its code could then not be linked into a shared object.
set(dotgold_loaded_library "$<OR:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>>")
add_compile_options($<IF:${dotgold_loaded_library},-fPIC,-fPIE> -fstack-protector-strong)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  add_compile_options(-fcf-protection)
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_compile_options(
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(-Wl,-z,relro,-z,now)
if(NOT DOTGOLD_STATIC)
  add_link_options(-pie)
endif()
