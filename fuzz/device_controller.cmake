quor_fuzz(device_controller comm_device SOURCES tests/support/SimK7Ecu.cpp tests/support/SimBootloader.cpp tests/support/SimPty.cpp)
