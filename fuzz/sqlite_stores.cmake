quor_fuzz(sqlite_stores config firmware loghistory fuzzlib_groupstores)
target_compile_definitions(fuzz_sqlite_stores PRIVATE QUOR_FUZZ_RESOURCES="${CMAKE_SOURCE_DIR}/resources")
