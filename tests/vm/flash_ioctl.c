/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * The flash0 ioctl from user space, as a 32-bit caller lays out the record:
 * four 32-bit words (id_buf, data_buf, reserved, status), so the buffers
 * must sit below 4 GiB. Presets every field and byte first, so whatever the
 * driver leaves alone shows, and prints what came back in the console's
 * format.
 *
 *   flash_ioctl NODE CMD [--bad-record|--bad-id-buf|--bad-data-buf] [--relay]
 *
 * A bad address is one that was mapped and is no more. --relay hands the
 * call to the node's own handler through zorv_ioctl_relay.ko, past the
 * commands the VFS answers itself.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "../../kmod/ioctl_relay/relay_request.h"

enum { kRecordSize = 16, kIdLen = 3, kDataLen = 64, kMapSize = 4096 };
static const uint32_t kPresetStatus = 0x55555555u;
static const uint32_t kPresetReserved = 0xAAAAAAAAu;
static const uint8_t kPresetByte = 0xEE;

static uint8_t *map_low(void)
{
	/* MAP_32BIT: the first 2 GiB on x86_64; every address on a 32-bit target. */
#ifdef MAP_32BIT
	int low = MAP_32BIT;
#else
	int low = 0;
#endif
	void *p = mmap(NULL, kMapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | low,
		       -1, 0);
	if (p == MAP_FAILED || (uintptr_t)p > 0xFFFFFFFFu - kMapSize) {
		fprintf(stderr, "flash_ioctl: no memory below 4 GiB\n");
		exit(2);
	}
	return p;
}

static uint32_t addr32(const void *p)
{
	return (uint32_t)(uintptr_t)p;
}

static void put_le32(uint8_t *p, uint32_t v)
{
	for (int i = 0; i < 4; i++)
		p[i] = (uint8_t)(v >> (8 * i));
}

/* An address the caller chose, as given, or what the driver wrote over it. */
static void print_pointer(const char *label, uint32_t got, uint32_t given)
{
	printf("%s0x%08x%s\n", label, got, got == given ? " (as given)" : "");
}

static uint32_t le32(const uint8_t *p)
{
	return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

static void print_bytes(const char *label, const uint8_t *p, int n)
{
	printf("%s", label);
	for (int i = 0; i < n; i++) {
		if (i)
			printf(i % 16 == 0 ? "\n          " : " ");
		printf("%02x", p[i]);
	}
	printf("\n");
}

int main(int argc, char **argv)
{
	int bad_record = 0, bad_id = 0, bad_data = 0, relay = 0;
	char *end;

	if (argc < 3) {
		fprintf(stderr, "usage: flash_ioctl NODE CMD "
				"[--bad-record|--bad-id-buf|--bad-data-buf] [--relay]\n");
		return 2;
	}
	unsigned long cmd = strtoul(argv[2], &end, 0);
	if (*end) {
		fprintf(stderr, "ioctl: bad command '%s'\n", argv[2]);
		return 2;
	}
	for (int i = 3; i < argc; i++) {
		if (!strcmp(argv[i], "--bad-record"))
			bad_record = 1;
		else if (!strcmp(argv[i], "--bad-id-buf"))
			bad_id = 1;
		else if (!strcmp(argv[i], "--bad-data-buf"))
			bad_data = 1;
		else if (!strcmp(argv[i], "--relay"))
			relay = 1;
		else
			return 2;
	}
	int fd = open(argv[1], O_RDONLY);
	if (fd < 0) {
		fprintf(stderr, "ioctl: %s: %s\n", argv[1], strerror(errno));
		return 1;
	}
	/* The good buffers first: a hole made earlier could be handed out again. */
	uint8_t *rec = map_low();
	uint8_t *idb = map_low();
	uint8_t *datab = map_low();
	uint8_t *hole = map_low();
	munmap(hole, kMapSize);
	if (bad_record)
		rec = hole;
	if (bad_id)
		idb = hole;
	if (bad_data)
		datab = hole;
	if (!bad_record) {
		put_le32(rec + 0, addr32(idb));
		put_le32(rec + 4, addr32(datab));
		put_le32(rec + 8, kPresetReserved);
		put_le32(rec + 12, kPresetStatus);
	}
	if (!bad_id)
		memset(idb, kPresetByte, kIdLen);
	if (!bad_data)
		memset(datab, kPresetByte, kDataLen);

	long rc;
	int err;
	if (relay) {
		struct zorv_relay_request req = { fd, (__u32)cmd, addr32(rec) };
		int relay_fd = open(ZORV_RELAY_PROC, O_RDONLY);

		if (relay_fd < 0) {
			fprintf(stderr, "ioctl: %s: %s\n", ZORV_RELAY_PROC, strerror(errno));
			return 1;
		}
		rc = ioctl(relay_fd, ZORV_RELAY_IOCTL, &req);
		err = errno;
		close(relay_fd);
	} else {
		rc = ioctl(fd, cmd, (unsigned long)addr32(rec));
		err = errno;
	}
	close(fd);

	if (rc < 0)
		printf("result: %ld (%s)\n", -(long)err, strerror(err));
	else
		printf("result: %ld\n", rc);
	if (!bad_record) {
		print_pointer("id_buf:   ", le32(rec + 0), addr32(idb));
		print_pointer("data_buf: ", le32(rec + 4), addr32(datab));
		printf("reserved: 0x%08x\n", le32(rec + 8));
		printf("status:   0x%08x\n", le32(rec + 12));
	} else {
		printf("record:   0x%08x (not mapped)\n", addr32(rec));
	}
	if (!bad_id)
		print_bytes("id:       ", idb, kIdLen);
	else
		printf("id:       (not mapped)\n");
	if (!bad_data)
		print_bytes("data:     ", datab, kDataLen);
	else
		printf("data:     (not mapped)\n");
	/* The record is shown either way; a call that failed is a failed command. */
	return rc < 0 ? 1 : 0;
}
