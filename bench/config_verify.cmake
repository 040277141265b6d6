# The verify's compare of the whole default configuration of firmware 1.2.23 that the build writes beside
# the program, against an ECU that holds it otherwise.
quor_bench(config_verify firmware comm_device data)
target_compile_definitions(bench_config_verify PRIVATE QUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUOR_SHIPPED_CONFIG="${CMAKE_BINARY_DIR}/app/defaultfirmwareconfigs/config_1.2.23.quorcfg")
add_dependencies(bench_config_verify quordesk_default_configs)
