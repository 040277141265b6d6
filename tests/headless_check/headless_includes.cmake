# Builds the headless probes (tests/CMakeLists.txt) in the build folder BUILD_DIR: the one of the allowed
# headers compiles, each include of a refused header stops its compile with the message that names the
# module and the rule (HEADERS: the refused headers the probes include, without "wx/" and ".h").
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target headless_probe_allowed
                RESULT_VARIABLE allowed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT allowed EQUAL 0)
    message(FATAL_ERROR "the headers a headless module may include did not compile:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target headless_probe_refused -- -k 0
                RESULT_VARIABLE refused OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(refused EQUAL 0)
    message(FATAL_ERROR "a headless module compiled with window headers:\n${out}")
endif()
foreach(header IN LISTS HEADERS)
    string(REPLACE "." "\\." pattern "error: module headless_probe_refused: a headless module may not include <wx/${header}.h>")
    if(NOT out MATCHES "${pattern}")
        message(FATAL_ERROR "no refusal of <wx/${header}.h> with the rule's message:\n${out}")
    endif()
endforeach()
message(STATUS "every refused header was refused with the rule's message")
