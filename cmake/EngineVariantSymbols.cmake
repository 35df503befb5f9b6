# Fails when an object of a per-variant engine library defines an externally visible symbol outside
# its variant's namespace: the linker would keep one copy of such a symbol for all variants.
# Usage: cmake -DNM=nm "-DVARIANTS=name=obj1:obj2;name2=..." -P EngineVariantSymbols.cmake
set(failures "")
foreach(entry ${VARIANTS})
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
  set(variant ${CMAKE_MATCH_1})
  string(REPLACE ":" ";" objects "${CMAKE_MATCH_2}")
  foreach(object ${objects})
    execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "nm failed on ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line ${lines})
      if(line MATCHES "^[0-9a-fA-F]* ([A-Zu]) (.*)$")
        set(name "${CMAKE_MATCH_2}")
        # AddressSanitizer marks each global with an ODR indicator that nm cannot demangle.
        if(NOT name MATCHES "^(engine_${variant}::|guard variable for engine_${variant}::)" AND
           NOT name MATCHES "^__odr_asan\\._ZN[0-9]+engine_${variant}[0-9]")
          string(APPEND failures "  ${variant}: ${name}\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "symbols outside the variant namespaces:\n${failures}")
endif()
