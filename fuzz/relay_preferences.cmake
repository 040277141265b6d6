quor_fuzz(relay_preferences comm_link config)
target_compile_definitions(fuzz_relay_preferences PRIVATE QUOR_FUZZ_RESOURCES="${CMAKE_SOURCE_DIR}/resources")
