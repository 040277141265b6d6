# The judge of the whole default configuration of firmware 1.2.23 that the build writes beside the program.
quor_bench(config_judge firmware data)
target_compile_definitions(bench_config_judge PRIVATE QUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUOR_SHIPPED_CONFIG="${CMAKE_BINARY_DIR}/app/defaultfirmwareconfigs/config_1.2.23.quorcfg")
add_dependencies(bench_config_judge quordesk_default_configs)
