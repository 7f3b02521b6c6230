/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * Loads a module with one start-up fault made by the kernel's own means,
 * and prints what insmod prints when the load fails.
 *   load_fault threads FILE   no task may be created while it loads: the
 *                             kernel's thread limit is set to one task, and
 *                             put back afterwards
 *   load_fault plain FILE     no fault: one init_module call (busybox's
 *                             insmod tries a second way when the first
 *                             fails, which would run a failing init twice)
 *   load_fault nth N FILE     the Nth fault-injection point this task passes
 *                             fails (/proc/thread-self/fail-nth); prints
 *                             "injected" when it was reached
 *   load_fault space N FILE   the same where there is no fail-nth (before
 *                             4.13): failslab fails the first allocation of
 *                             this task past N bytes of them (its space,
 *                             times 1, the task filter and this task's
 *                             make-it-fail; the stack filter, set by the
 *                             caller, chooses whose allocations may fail);
 *                             prints "injected" when it was reached
 * Exit status 0 when the module loaded, 1 when the load failed, 2 when the
 * mechanism is missing.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static int write_text(const char *path, const char *text)
{
	int fd = open(path, O_WRONLY);
	if (fd < 0)
		return -1;
	ssize_t n = write(fd, text, strlen(text));
	close(fd);
	return n == (ssize_t)strlen(text) ? 0 : -1;
}

static int read_text(const char *path, char *buf, size_t size)
{
	int fd = open(path, O_RDONLY);
	if (fd < 0)
		return -1;
	ssize_t n = read(fd, buf, size - 1);
	close(fd);
	if (n < 0)
		return -1;
	buf[n] = 0;
	return 0;
}

#define FAILSLAB "/sys/kernel/debug/failslab/"

/* failslab armed for one failure of this task past SPACE bytes. */
static int arm_failslab(const char *space)
{
	static const char *const setting[][2] = {
		{ "probability", "100" }, { "interval", "1" }, { "times", "1" },
		{ "task-filter", "Y" },	  { "space", NULL },
	};
	char path[96];
	for (size_t i = 0; i < sizeof setting / sizeof setting[0]; i++) {
		snprintf(path, sizeof path, FAILSLAB "%s", setting[i][0]);
		if (write_text(path, setting[i][1] ? setting[i][1] : space))
			return -1;
	}
	return write_text("/proc/self/make-it-fail", "1");
}

/* Whether the failure was made; failslab disarmed either way. */
static int failslab_injected(void)
{
	char times[32] = "";
	write_text("/proc/self/make-it-fail", "0");
	int unreadable = read_text(FAILSLAB "times", times, sizeof times);
	write_text(FAILSLAB "probability", "0");
	return !unreadable && atoi(times) == 0;
}

int main(int argc, char **argv)
{
	int plain = argc == 3 && !strcmp(argv[1], "plain");
	int nth = argc == 4 && !strcmp(argv[1], "nth");
	int space = argc == 4 && !strcmp(argv[1], "space");
	if (!plain && !nth && !space && !(argc == 3 && !strcmp(argv[1], "threads"))) {
		fprintf(stderr,
			"usage: load_fault plain|threads FILE | load_fault nth|space N FILE\n");
		return 2;
	}
	const char *file = argv[argc - 1];
	const char *base = strrchr(file, '/') ? strrchr(file, '/') + 1 : file;
	int fd = open(file, O_RDONLY);
	struct stat st;
	if (fd < 0 || fstat(fd, &st)) {
		fprintf(stderr, "insmod: can't open '%s': %s\n", file, strerror(errno));
		return 1;
	}
	char *image = malloc(st.st_size);
	if (!image || read(fd, image, st.st_size) != st.st_size) {
		fprintf(stderr, "insmod: can't read '%s'\n", file);
		return 1;
	}
	close(fd);

	char old_max[32] = "";
	if (!strcmp(argv[1], "threads")) {
		/*
		 * A limit of one task, below any count there can be (init alone
		 * is one): every fork and kernel thread fails while the module
		 * loads, however many tasks start or end meanwhile. A limit at
		 * today's count would leave room for the module's thread as soon
		 * as any other task ended.
		 */
		if (read_text("/proc/sys/kernel/threads-max", old_max, sizeof old_max)) {
			fprintf(stderr, "load_fault: cannot read the thread limit\n");
			return 2;
		}
		if (write_text("/proc/sys/kernel/threads-max", "1")) {
			fprintf(stderr, "load_fault: cannot set threads-max to 1: %s\n",
				strerror(errno));
			return 2;
		}
	} else if (nth && write_text("/proc/thread-self/fail-nth", argv[2])) {
		fprintf(stderr, "load_fault: no fail-nth in this kernel: %s\n", strerror(errno));
		return 2;
	} else if (space && arm_failslab(argv[2])) {
		fprintf(stderr,
			"load_fault: no failslab space or make-it-fail in this kernel: %s\n",
			strerror(errno));
		failslab_injected();
		return 2;
	}
	long rc = syscall(SYS_init_module, image, (unsigned long)st.st_size, "");
	int load_errno = errno;
	if (old_max[0])
		write_text("/proc/sys/kernel/threads-max", old_max);
	if (space && failslab_injected())
		printf("injected\n");
	if (nth) {
		char left[32] = "";
		read_text("/proc/thread-self/fail-nth", left, sizeof left);
		write_text("/proc/thread-self/fail-nth", "0");
		if (atoi(left) == 0)
			printf("injected\n");
	}
	if (rc) {
		fprintf(stderr, "insmod: can't insert '%s': %s\n", base, strerror(load_errno));
		return 1;
	}
	return 0;
}
