/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * Replays a fuzz target's inputs on a real kernel: the same writes to the
 * control tree's files and the same flash0 ioctls the target makes in the
 * simulation, decoded by the targets' own header (tests/fuzz/
 * input_records.h), with the module loaded and the board model standing in
 * for the hardware.
 *
 *   fuzz_replay TARGET DIR...     TARGET: store, switch_store, poe_store, ioctl
 *
 * Every regular file in each DIR is one input. Before each, a line naming
 * it goes to the kernel log, so a checker's report there follows the input
 * that made it. Checks what a real kernel gives alike: a store reports the
 * whole write (or its mode or missing handler refuses it, for the store
 * target), and command 1 answers 0 or -EFAULT and changes only the record's
 * status and id_buf. Prints the inputs and records replayed, and per file
 * the writes; exits 1 if a check failed, 2 on bad usage or setup.
 *
 * The ioctl target's raw addresses are 32-bit: built as a static PIE on
 * x86_64, this program has nothing mapped below 4 GiB but its two pages, as
 * the target's user memory has nothing else (so fuzz_ioctl runs only there).
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/fuzz/input_records.h"

#define TREE "/sys/module/zorv_platform/"
#define BOARD_CTL "/proc/zorv_board/ctl"
#define FLASH_NODE "/dev/flash0"
#define PAGE 4096u
/* MAP_32BIT: the first 2 GiB on x86_64; every address is below 4 GiB on a 32-bit machine. */
#ifdef MAP_32BIT
#define LOW_MAP MAP_32BIT
#else
#define LOW_MAP 0
#endif
#define INPUT_MAX (1 << 20)
#define MAX_FILES 64

static const char *input_name;
static long records, failures;
static long input_first_record; /* the count of records when the input began */

struct file_count {
	char path[64];
	long writes;
};
static struct file_count counts[MAX_FILES];

static void fail(const char *what, long got)
{
	fprintf(stderr, "FAIL %s record %ld: %s (%ld)\n", input_name, records - input_first_record,
		what, got);
	failures++;
}

static void count_write(const char *path)
{
	int i;

	for (i = 0; i < MAX_FILES && counts[i].path[0]; i++)
		if (!strcmp(counts[i].path, path))
			break;
	if (i == MAX_FILES)
		return;
	snprintf(counts[i].path, sizeof(counts[i].path), "%s", path);
	counts[i].writes++;
}

static void log_line(const char *text)
{
	int fd = open("/dev/kmsg", O_WRONLY);

	if (fd < 0)
		return;
	if (write(fd, text, strlen(text)) < 0)
		perror("fuzz_replay: /dev/kmsg");
	close(fd);
}

/* One write(2) of the text: its result, or -errno; -ENOENT if no such file. */
static long write_file(const char *path, const char *text, size_t len)
{
	int fd = open(path, O_WRONLY);
	long n;

	if (fd < 0)
		return -errno;
	n = write(fd, text, len);
	if (n < 0)
		n = -errno;
	close(fd);
	return n;
}

/* The file read as a reader would, for its show handler's sake. */
static void read_file(const char *path)
{
	char buf[2 * PAGE];
	int fd = open(path, O_RDONLY);

	if (fd < 0)
		return;
	while (read(fd, buf, sizeof(buf)) > 0)
		;
	close(fd);
}

static void store_input(struct zf_input *in)
{
	struct zf_store_write w;
	char path[128];

	while (zf_store_next(in, &w)) {
		long n;

		records++;
		snprintf(path, sizeof(path), TREE "%s", w.file);
		n = write_file(path, w.text, w.len);
		if (n == -ENOENT)
			continue; /* a port the board lacks */
		count_write(w.file);
		if (n != (long)w.len && n != -EACCES && n != -EIO)
			fail(w.file, n);
		read_file(path);
	}
}

static void switch_input(struct zf_input *in)
{
	struct zf_switch_write w;

	while (zf_switch_next(in, &w)) {
		const char *file = w.selector & ZF_SWITCH_PORT_VLANS ? "switch0/port_vlans"
								     : "switch0/switched_ports";
		char path[128];
		long n;

		records++;
		snprintf(path, sizeof(path), TREE "%s", file);
		n = write_file(path, w.text, w.len);
		count_write(file);
		if (n != (long)w.len)
			fail(file, n);
		read_file(TREE "switch0/switched_ports");
		if (w.selector & ZF_SWITCH_READ_BACK)
			read_file(TREE "switch0/port_vlans");
	}
}

static unsigned board_ports(void)
{
	unsigned n = 0;
	char path[64];
	struct stat st;

	for (;;) {
		snprintf(path, sizeof(path), TREE "eth%u", n);
		if (stat(path, &st) != 0)
			return n;
		n++;
	}
}

/* The k72's interlock inputs through the board model, as the target sets them. */
static void set_interlock(const char *line, int high)
{
	char cmd[32];
	long n;

	snprintf(cmd, sizeof(cmd), "interlock %s %s", line, high ? "high" : "low");
	n = write_file(BOARD_CTL, cmd, strlen(cmd));
	if (n != (long)strlen(cmd))
		fail(cmd, n);
}

static void poe_input(struct zf_input *in)
{
	static int lines = -1; /* the interlock bits last set */
	unsigned ports = board_ports();
	struct zf_poe_write w;

	if (!ports) {
		fail("no ports in the tree", 0);
		return;
	}
	while (zf_poe_next(in, ports, &w)) {
		unsigned bits = w.interlock & (ZF_POE_INTERLOCK_14 | ZF_POE_INTERLOCK_15);
		char file[32], path[128];
		unsigned p;
		long n;

		records++;
		if (lines < 0 || (unsigned)lines != bits) {
			set_interlock("1.4", bits & ZF_POE_INTERLOCK_14);
			set_interlock("1.5", bits & ZF_POE_INTERLOCK_15);
			lines = (int)bits;
		}
		snprintf(file, sizeof(file), "eth%u/poe", w.port);
		snprintf(path, sizeof(path), TREE "%s", file);
		n = write_file(path, w.text, w.len);
		count_write(file);
		if (n != (long)w.len)
			fail(file, n);
		for (p = 0; p < ports; p++) {
			snprintf(path, sizeof(path), TREE "eth%u/poe", p);
			read_file(path);
			snprintf(path, sizeof(path), TREE "eth%u/poe_cap", p);
			read_file(path);
		}
	}
}

/* ---- ioctl ---- */

static int flash_fd = -1;
static uint32_t pages[2];

/* A page below 4 GiB with a hole after it. */
static uint32_t map_page(void)
{
	uint8_t *p = mmap(NULL, 2 * PAGE, PROT_READ | PROT_WRITE,
			  MAP_PRIVATE | MAP_ANONYMOUS | LOW_MAP, -1, 0);

	if (p == MAP_FAILED || (uintptr_t)p > 0xFFFFFFFFu - 2 * PAGE) {
		fprintf(stderr, "fuzz_replay: no memory below 4 GiB\n");
		exit(2);
	}
	munmap(p + PAGE, PAGE);
	return (uint32_t)(uintptr_t)p;
}

static uint8_t *user_byte(uint64_t addr)
{
	int i;

	for (i = 0; i < 2; i++)
		if (addr >= pages[i] && addr < (uint64_t)pages[i] + PAGE)
			return (uint8_t *)(uintptr_t)addr;
	return NULL;
}

static void ioctl_input(struct zf_input *in)
{
	static uint8_t before[2][PAGE];
	struct zf_ioctl_call c;

	if (flash_fd < 0) {
		flash_fd = open(FLASH_NODE, O_RDONLY);
		if (flash_fd < 0) {
			perror("fuzz_replay: " FLASH_NODE);
			exit(2);
		}
		pages[0] = map_page();
		pages[1] = map_page();
	}
	while (zf_ioctl_next(in, pages, PAGE, &c)) {
		uint8_t rec[16];
		long ret;
		int i, j;

		records++;
		/* The record wherever it is mapped, byte by byte. */
		zf_ioctl_record(&c, rec);
		for (i = 0; i < 16; i++) {
			uint8_t *b = user_byte((uint64_t)c.arg + i);

			if (b)
				*b = rec[i];
		}
		for (i = 0; i < 2; i++)
			memcpy(before[i], (void *)(uintptr_t)pages[i], PAGE);
		ret = ioctl(flash_fd, c.cmd, (unsigned long)c.arg);
		if (ret < 0)
			ret = -errno;
		/*
		 * Only command 1 is the driver's alone: on x86 the kernel answers
		 * 2 itself (FIGETBSZ), and a raw number may be any file's ioctl.
		 */
		if (c.cmd != 1)
			continue;
		if (ret != 0 && ret != -EFAULT)
			fail("command 1", ret);
		for (i = 0; i < 2; i++)
			for (j = 0; j < (int)PAGE; j++)
				if (((uint8_t *)(uintptr_t)pages[i])[j] != before[i][j] &&
				    !zf_ioctl_may_change(&c, (uint64_t)pages[i] + j))
					fail("command 1 changed a byte it does not own", j);
	}
}

/* ---- inputs ---- */

static long replay_dir(const char *target, const char *dir, void (*replay)(struct zf_input *))
{
	static uint8_t data[INPUT_MAX];
	struct dirent *e;
	DIR *d = opendir(dir);
	long inputs = 0;

	if (!d) {
		perror(dir);
		exit(2);
	}
	while ((e = readdir(d)) != NULL) {
		char path[512], line[600];
		struct zf_input in;
		struct stat st;
		ssize_t n;
		int fd;

		snprintf(path, sizeof(path), "%s/%s", dir, e->d_name);
		if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
			continue;
		fd = open(path, O_RDONLY);
		if (fd < 0) {
			perror(path);
			exit(2);
		}
		n = read(fd, data, sizeof(data));
		close(fd);
		if (n < 0) {
			perror(path);
			exit(2);
		}
		input_name = path;
		input_first_record = records;
		snprintf(line, sizeof(line), "zorv_fuzz_replay: %s %s\n", target, path);
		log_line(line);
		in.data = data;
		in.size = (size_t)n;
		in.at = 0;
		replay(&in);
		inputs++;
	}
	closedir(d);
	return inputs;
}

int main(int argc, char **argv)
{
	static const struct {
		const char *name;
		void (*replay)(struct zf_input *);
	} targets[] = {
		{ "store", store_input },
		{ "switch_store", switch_input },
		{ "poe_store", poe_input },
		{ "ioctl", ioctl_input },
	};
	void (*replay)(struct zf_input *) = NULL;
	long inputs = 0;
	int i;

	for (i = 0; argc > 1 && i < (int)(sizeof(targets) / sizeof(targets[0])); i++)
		if (!strcmp(argv[1], targets[i].name))
			replay = targets[i].replay;
	if (argc < 3 || !replay) {
		fprintf(stderr, "usage: fuzz_replay store|switch_store|poe_store|ioctl DIR...\n");
		return 2;
	}
	for (i = 2; i < argc; i++)
		inputs += replay_dir(argv[1], argv[i], replay);
	printf("%s: %ld inputs, %ld records\n", argv[1], inputs, records);
	for (i = 0; i < MAX_FILES && counts[i].path[0]; i++)
		printf("  %s: %ld writes\n", counts[i].path, counts[i].writes);
	return failures ? 1 : 0;
}
