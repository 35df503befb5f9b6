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

# libFuzzer targets need coverage from every library they call, not only from their own file.
if(TAMSINE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(Threads REQUIRED)

# tamsine_library(NAME [SOURCES...]): a subsystem's static library. Without sources, every .cpp of
# the calling folder (not its subfolders) is taken, so adding a module needs no edit here.
function(tamsine_library name)
  set(sources ${ARGN})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC tamsine_options Threads::Threads ${CMAKE_DL_LIBS} m)
endfunction()

# The subsystem libraries a program links, as one group, so that calls across subsystems need no
# particular order. Only libraries that exist are listed.
function(tamsine_all_libraries out)
  set(libs)
  foreach(lib tamsine_runtime tamsine_engine tamsine_script tamsine_ui tamsine_editor tamsine_host
              tamsine_resources)
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(${out} "$<LINK_GROUP:RESCAN,${libs}>" PARENT_SCOPE)
endfunction()
