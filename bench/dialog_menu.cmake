# Needs a display and its own main, which starts the window library before the benchmarks run.
add_executable(bench_dialog_menu ${CMAKE_CURRENT_SOURCE_DIR}/dialog_menu.cpp)
target_link_libraries(bench_dialog_menu PRIVATE dialogs benchmark::benchmark)
