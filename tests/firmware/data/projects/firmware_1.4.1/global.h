// Configuration structs of firmware 1.4.1 (test copy).
struct config_t {
    uint8_t rpm_limit;
    uint8_t kpa_conf;
};
