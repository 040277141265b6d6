/* EEPROM configuration of the test firmware. */
#ifndef GLOBAL_H
#define GLOBAL_H
#define CYL 4

struct ign_t {
    uint8_t a;
    /* The upload tests find it at EEPROM bytes 2 and 3, high byte first. */
    uint16_t dwell;
    uint32_t mask;
    uint8_t table[3];
};

struct inj_t {
    uint16_t pw[2];
};

struct config_t {
    uint8_t version;
    struct ign_t ign;
    struct inj_t inj[2];
#ifdef USE_EXTRA
    uint16_t extra;
#endif
    int16_t trim[CYL];
};

struct cal_t {
    uint8_t gain;
    int32_t offset;
};

struct tail_t {
    uint32_t x;
};

extern struct config_t config;
/* The test of long value lists searches for this exact text to turn it into cal[12]; reworded,
   that test fails. */
extern struct cal_t cal[2];
extern struct cal_t notInMap;
extern struct tail_t tail;
#endif
