/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The records the store, switch_store, poe_store and ioctl fuzz targets
 * read an input as, decoded once: the targets (C++, in the simulation) and
 * the kernel replay (tests/vm/fuzz_replay.c, C, against a real kernel)
 * include this header, so an input makes the same writes and calls in both
 * worlds. Each *_next() takes the next record from the cursor, or answers
 * 0 at the end of the input; a text is cut where the input ends, and bytes
 * too few for a record's head are left over.
 */
#ifndef ZORV_FUZZ_INPUT_RECORDS_H
#define ZORV_FUZZ_INPUT_RECORDS_H

#include <stddef.h>
#include <stdint.h>

struct zf_input {
    const uint8_t *data;
    size_t size;
    size_t at;
};

/* The text after a head of `head` bytes, `declared` long or what is left. */
static inline void zf_take_text(struct zf_input *in, size_t head, size_t declared,
                                const char **text, size_t *len) {
    size_t left = in->size - in->at - head;

    *len = declared < left ? declared : left;
    *text = (const char *)in->data + in->at + head;
    in->at += head + *len;
}

/* ---- store: [file selector] [length] [text] ---- */

/* The control tree's writable files, under /sys/module/zorv_platform/. */
static const char *const zf_store_files[] = {
    "switch0/lock",    "eth0/power",      "eth4/power", "eth5/power", "eth0/change_sda",
    "eth3/change_sda", "eth5/change_sda", "eth0/led",   "eth4/led",   "eth5/led",
    "global/last_led", "eth0/poe",        "eth4/poe",   "eth5/poe",
};
#define ZF_STORE_FILES (sizeof(zf_store_files) / sizeof(zf_store_files[0]))

struct zf_store_write {
    const char *file;
    const char *text;
    size_t len;
};

static inline int zf_store_next(struct zf_input *in, struct zf_store_write *w) {
    const uint8_t *head = in->data + in->at;

    if (in->size - in->at < 2) return 0;
    w->file = zf_store_files[head[0] % ZF_STORE_FILES];
    zf_take_text(in, 2, head[1], &w->text, &w->len);
    return 1;
}

/* ---- switch_store: [selector] [length, low byte] [length, high byte] [text] ---- */

/* A length wraps past this, well beyond the 255 bytes an assignment reads. */
#define ZF_SWITCH_TEXT_MAX 1024
#define ZF_SWITCH_PORT_VLANS 1u /* selector bit: port_vlans, else switched_ports */
#define ZF_SWITCH_READ_BACK 2u /* selector bit: read the listing back afterwards */

struct zf_switch_write {
    unsigned selector;
    const char *text;
    size_t len;
};

static inline int zf_switch_next(struct zf_input *in, struct zf_switch_write *w) {
    const uint8_t *head = in->data + in->at;

    if (in->size - in->at < 3) return 0;
    w->selector = head[0];
    zf_take_text(in, 3, (head[1] | (size_t)head[2] << 8) % (ZF_SWITCH_TEXT_MAX + 1), &w->text,
                 &w->len);
    return 1;
}

/* ---- poe_store: [port] [interlock] [length] [text] ---- */

#define ZF_POE_INTERLOCK_14 1u /* interlock bit: expander line 1.4 high */
#define ZF_POE_INTERLOCK_15 2u /* interlock bit: expander line 1.5 high */

struct zf_poe_write {
    unsigned port; /* of `ports` */
    unsigned interlock;
    const char *text;
    size_t len;
};

static inline int zf_poe_next(struct zf_input *in, unsigned ports, struct zf_poe_write *w) {
    const uint8_t *head = in->data + in->at;

    if (in->size - in->at < 3) return 0;
    w->port = head[0] % ports;
    w->interlock = head[1];
    zf_take_text(in, 3, head[2], &w->text, &w->len);
    return 1;
}

/*
 * ---- ioctl: 13-byte records ----
 * Byte 0 picks the command: 1, 2, or (3 in 4) the raw word of bytes 2-5
 * with byte 0 in its top byte. The record's address is placed by byte 1
 * from the raw word of bytes 2-5, id_buf by byte 6 from bytes 5-8, data_buf
 * by byte 10 from bytes 9-12 (little-endian words; the fields overlap). A
 * place byte puts its address raw, inside or at the end of one of two
 * mapped pages, or near 0.
 */
#define ZF_IOCTL_RECORD 13
#define ZF_IOCTL_RESERVED 0xDEADBEEFu /* the record's third word, as written */
#define ZF_IOCTL_STATUS 0x5A5A5A5Au /* its fourth, the driver's status, as written */

struct zf_ioctl_call {
    uint32_t cmd;
    uint32_t arg; /* where the record is */
    uint32_t id_buf;
    uint32_t data_buf;
};

static inline uint32_t zf_le32(const uint8_t *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static inline uint32_t zf_ioctl_place(uint8_t how, uint32_t raw, const uint32_t pages[2],
                                      uint32_t page_size) {
    const uint32_t page = pages[how & 1];

    switch ((how >> 1) % 4) {
    case 0:
        return raw;
    case 1:
        return page + raw % page_size;
    case 2:
        return page + page_size - 1 - raw % 80; /* runs off the end */
    default:
        return raw % 32; /* around 0 */
    }
}

static inline int zf_ioctl_next(struct zf_input *in, const uint32_t pages[2], uint32_t page_size,
                                struct zf_ioctl_call *c) {
    const uint8_t *r = in->data + in->at;
    uint32_t raw_cmd;

    if (in->size - in->at < ZF_IOCTL_RECORD) return 0;
    raw_cmd = zf_le32(r + 2) ^ ((uint32_t)r[0] << 24);
    c->cmd = r[0] % 4 == 0 ? 1 : r[0] % 4 == 1 ? 2 : raw_cmd;
    c->arg = zf_ioctl_place(r[1], zf_le32(r + 2), pages, page_size);
    c->id_buf = zf_ioctl_place(r[6], zf_le32(r + 5), pages, page_size);
    c->data_buf = zf_ioctl_place(r[10], zf_le32(r + 9), pages, page_size);
    in->at += ZF_IOCTL_RECORD;
    return 1;
}

#define ZF_IOCTL_STATUS_AT 12 /* the status word's offset in the record */
#define ZF_IOCTL_ID_LEN 3 /* command 1 fills id_buf with the JEDEC id */
#define ZF_IOCTL_DATA_LEN 64 /* command 2 fills data_buf with the SFDP record */

static inline int zf_within(uint64_t addr, uint64_t start, uint64_t len) {
    return addr >= start && addr < start + len;
}

/*
 * Whether command 1 or 2 of `c` may change the user byte at `addr`: the
 * record's status word, and the buffer the command fills.
 */
static inline int zf_ioctl_may_change(const struct zf_ioctl_call *c, uint64_t addr) {
    if (zf_within(addr, (uint64_t)c->arg + ZF_IOCTL_STATUS_AT, 4)) return 1;
    return c->cmd == 1 ? zf_within(addr, c->id_buf, ZF_IOCTL_ID_LEN)
                       : zf_within(addr, c->data_buf, ZF_IOCTL_DATA_LEN);
}

/* The record the caller writes at `arg`, as a 32-bit caller lays it out. */
static inline void zf_ioctl_record(const struct zf_ioctl_call *c, uint8_t out[16]) {
    const uint32_t words[4] = {c->id_buf, c->data_buf, ZF_IOCTL_RESERVED, ZF_IOCTL_STATUS};
    int i;

    for (i = 0; i < 16; i++) out[i] = (uint8_t)(words[i / 4] >> (8 * (i % 4)));
}

#endif
