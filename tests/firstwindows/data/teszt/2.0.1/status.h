/* Realtime struct of the fixture firmware. */
#ifndef STATUS_H
#define STATUS_H

struct status_t {
    uint16_t rpm;
    uint8_t flags;
};

extern volatile struct status_t status;
#endif
