// Configuration structs of firmware 1.4.2 (test copy).
struct config_t {
    uint8_t rpm_limit;
};
