/* Declares a structure with a single one-byte member and nothing else. */
struct status_t {
    uint8_t wrong;
};
