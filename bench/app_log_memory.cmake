# The started program's memory on a long log; needs a display (xvfb-run), which it watches through Xlib.
add_executable(bench_app_log_memory ${CMAKE_CURRENT_SOURCE_DIR}/app_log_memory.cpp)
find_package(X11 REQUIRED)
target_link_libraries(bench_app_log_memory PRIVATE benchmark::benchmark_main X11::X11)
add_dependencies(bench_app_log_memory quordesk quordesk_sample_log)
target_compile_definitions(bench_app_log_memory PRIVATE QUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           QUOR_PROGRAM="$<TARGET_FILE:quordesk>"
                           QUOR_SAMPLE_TOOL="$<TARGET_FILE:quordesk_sample_log>")
target_include_directories(bench_app_log_memory PRIVATE ${CMAKE_SOURCE_DIR})
