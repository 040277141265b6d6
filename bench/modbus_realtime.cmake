quor_bench(modbus_realtime modbus)
target_sources(bench_modbus_realtime PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SimModbusDrive.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SimPty.cpp)
target_include_directories(bench_modbus_realtime PRIVATE ${CMAKE_SOURCE_DIR})
