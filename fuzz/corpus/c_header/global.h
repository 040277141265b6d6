// Configuration structs of firmware 1.2.3 (test copy).
struct config_t {
    uint8_t reqFuel;   // required fuel
    int16_t skipped;
    uint16_t tempOfs;
    uint8_t strokeB;
    uint8_t ve[12];
};

struct config_ext_t {
	uint8_t flags; // x
};
