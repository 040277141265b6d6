# The real program online against the simulated ECU, watched from outside; needs a display (xvfb-run).
find_package(X11 REQUIRED)
# Without the tests' tree (the benchmarks' own build) the simulated ECU's program is made here.
if(NOT TARGET quordesk_sim_ecu)
    add_executable(quordesk_sim_ecu ${CMAKE_SOURCE_DIR}/tests/tools/SimEcuMain.cpp)
    target_link_libraries(quordesk_sim_ecu PRIVATE quor_test_support)
    # Firmware 1.2.23's configuration print reads the shipped firmware header from the tree.
    target_compile_definitions(quordesk_sim_ecu PRIVATE QUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
add_executable(bench_first_dashboard ${CMAKE_CURRENT_SOURCE_DIR}/first_dashboard.cpp)
target_link_libraries(bench_first_dashboard PRIVATE benchmark::benchmark_main X11::X11 X11::Xtst)
target_include_directories(bench_first_dashboard PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(bench_first_dashboard quordesk quordesk_sample_log quordesk_sim_ecu)
target_compile_definitions(bench_first_dashboard PRIVATE QUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           QUOR_PROGRAM="$<TARGET_FILE:quordesk>"
                           QUOR_SAMPLE_TOOL="$<TARGET_FILE:quordesk_sample_log>"
                           QUOR_SIM_ECU="$<TARGET_FILE:quordesk_sim_ecu>")
