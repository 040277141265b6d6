quor_bench(sdcard comm_device sdcard)
target_sources(bench_sdcard PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SimK7Ecu.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SimBootloader.cpp ${CMAKE_SOURCE_DIR}/tests/support/SimPty.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/SimSdCard.cpp ${CMAKE_SOURCE_DIR}/tests/support/SimTriggerFrameEcu.cpp)
target_include_directories(bench_sdcard PRIVATE ${CMAKE_SOURCE_DIR})
