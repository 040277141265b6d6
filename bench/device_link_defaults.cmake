quor_bench(device_link_defaults comm_device)
target_sources(bench_device_link_defaults PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SimK7Ecu.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SimBootloader.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SimPty.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/EventLoop.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TempDir.cpp)
target_include_directories(bench_device_link_defaults PRIVATE ${CMAKE_SOURCE_DIR})
