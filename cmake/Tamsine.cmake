# Shared build settings and the helpers every folder uses.

# Flags for product code: warnings, no exceptions, no fast-math anywhere.
add_library(tamsine_options INTERFACE)
target_compile_options(tamsine_options INTERFACE -Wall -Wextra -fno-exceptions -fno-fast-math)
target_include_directories(tamsine_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# Flags for tests, tools and benchmarks: warnings, exceptions allowed (GoogleTest uses them).
add_library(tamsine_test_options INTERFACE)
target_compile_options(tamsine_test_options INTERFACE -Wall -Wextra)
target_include_directories(tamsine_test_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

if(TAMSINE_SANITIZE)
  list(JOIN TAMSINE_SANITIZE "," _san)
  add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_san})
endif()

# Fuzz targets need the code under test instrumented for coverage, not only the target itself.
if(TAMSINE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(Threads REQUIRED)

# The platform interface (host/platform.h) is implemented once per program: by a platform layer, by
# the recording test platform, or by a program's own sources. Libraries that call it link
# tamsine_platform, which stands for the implementation that the program being linked names in its
# TAMSINE_PLATFORM property (see tamsine_program), so that it comes after every caller on the link line.
# The resource pack (tamsine_resources: ResPack and the generated tables that runtime/ and ui/ declare)
# comes the same way, named by the program's TAMSINE_PACK property; so the libraries do not wait for
# the pack to be made, and the build-time tools that make it can link them.
add_library(tamsine_platform INTERFACE)
target_link_libraries(tamsine_platform INTERFACE "$<TARGET_PROPERTY:TAMSINE_PLATFORM>"
                                                 "$<TARGET_PROPERTY:TAMSINE_PACK>")

# tamsine_library(NAME [SOURCES...] [LINKS lib...] [PLATFORM] [IMPLEMENTS_PLATFORM]
# [DECLARED_BY lib...]): a subsystem's static library. Without sources, every .cpp of the calling folder (not its subfolders) is taken, so
# adding a module needs no edit here. LINKS names the libraries below it that it calls, PLATFORM that
# it calls the platform interface; nothing else may be called (cmake/LayerSymbols.cmake checks it).
# DECLARED_BY names libraries whose headers declare what this one defines (the resource pack's tables),
# which it may include but not call. IMPLEMENTS_PLATFORM marks a platform layer: libraries that call
# the platform interface may refer to what it defines.
function(tamsine_library name)
  cmake_parse_arguments(L "PLATFORM;IMPLEMENTS_PLATFORM" "" "LINKS;DECLARED_BY" ${ARGN})
  set(sources ${L_UNPARSED_ARGUMENTS})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC tamsine_options ${L_LINKS} Threads::Threads ${CMAKE_DL_LIBS} m)
  if(L_PLATFORM)
    target_link_libraries(${name} PUBLIC tamsine_platform)
  endif()
  set_property(GLOBAL APPEND PROPERTY TAMSINE_LAYERS ${name})
  set_property(GLOBAL PROPERTY TAMSINE_LAYER_LINKS_${name} ${L_LINKS})
  set_property(GLOBAL PROPERTY TAMSINE_LAYER_DECLARED_BY_${name} ${L_DECLARED_BY})
  set(role none)
  if(L_IMPLEMENTS_PLATFORM)
    set(role implements)
  elseif(L_PLATFORM)
    set(role calls)
  endif()
  set_property(GLOBAL PROPERTY TAMSINE_LAYER_PLATFORM_${name} ${role})
endfunction()

# The libraries at the top of the stack, that a whole program links (each brings what it links).
set(TAMSINE_TOP_LIBRARIES tamsine_host tamsine_startup)

# tamsine_program(TARGET [PLATFORM lib] [PACK lib]): links TARGET against the whole system and the
# resource pack, with `lib` (a platform layer or the recording test platform) implementing the platform
# interface. Without PLATFORM the target's own sources implement it. PACK is tamsine_resources (the
# pack linked into the program) unless the platform maps the pack from a file of its own and the
# program takes only the pack's tables (tamsine_resource_tables).
function(tamsine_program target)
  cmake_parse_arguments(P "" "PLATFORM;PACK" "" ${ARGN})
  foreach(lib ${TAMSINE_TOP_LIBRARIES})
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
  if(P_PLATFORM)
    set_property(TARGET ${target} PROPERTY TAMSINE_PLATFORM ${P_PLATFORM})
  endif()
  if(NOT P_PACK)
    set(P_PACK tamsine_resources)
  endif()
  set_property(TARGET ${target} PROPERTY TAMSINE_PACK ${P_PACK})
endfunction()
