# Needs a display and its own main, which starts the window library before the benchmarks run.
add_executable(bench_dialog_template ${CMAKE_CURRENT_SOURCE_DIR}/dialog_template.cpp)
target_link_libraries(bench_dialog_template PRIVATE dialogs_core benchmark::benchmark)
