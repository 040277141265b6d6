quor_fuzz(aim_display_store config SOURCES display/AIMDisplaySettingsStore.cpp)
target_compile_definitions(fuzz_aim_display_store PRIVATE QUOR_FUZZ_RESOURCES="${CMAKE_SOURCE_DIR}/resources")
