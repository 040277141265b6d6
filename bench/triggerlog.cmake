quor_bench(triggerlog triggerlog)
target_sources(bench_triggerlog PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SimTriggerWheel.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SimTriggerFrameEcu.cpp)
target_include_directories(bench_triggerlog PRIVATE ${CMAKE_SOURCE_DIR})
