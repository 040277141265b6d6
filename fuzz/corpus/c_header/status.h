/* Realtime structs of the test firmware. */
#ifndef STATUS_H
#define STATUS_H
#define INJECTORS (LEVEL - 1)

struct inj_t {
    uint16_t pw[INJECTORS];
};

#ifdef USE_STATUS
struct status_t {
    uint16_t rpm;
    struct inj_t inj;
    uint8_t flags; /* bit flags */
};
#else
struct status_t {
    uint8_t only;
};
#endif

extern volatile struct status_t status;
#endif
