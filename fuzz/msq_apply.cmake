quor_fuzz(msq_apply data firmware parsers)
target_compile_definitions(fuzz_msq_apply PRIVATE
                           QUOR_FUZZ_SHIPPED_DESCRIPTION="${CMAKE_SOURCE_DIR}/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini")
