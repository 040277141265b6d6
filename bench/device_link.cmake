quor_bench(device_link comm_device)
target_sources(bench_device_link PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SimK7Ecu.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SimBootloader.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SimPty.cpp)
target_include_directories(bench_device_link PRIVATE ${CMAKE_SOURCE_DIR})
