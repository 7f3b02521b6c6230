/* SPDX-License-Identifier: LicenseRef-Proprietary */
/*
 * One write(2) of TEXT to PATH, and what the kernel answered: the byte
 * count, or the negative error and its text. Shell redirections hide both.
 *   write1 PATH TEXT
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: write1 PATH TEXT\n");
		return 2;
	}
	int fd = open(argv[1], O_WRONLY);
	if (fd < 0) {
		printf("open: -%d (%s)\n", errno, strerror(errno));
		return 0;
	}
	ssize_t n = write(fd, argv[2], strlen(argv[2]));
	if (n < 0)
		printf("-%d (%s)\n", errno, strerror(errno));
	else
		printf("%zd\n", n);
	close(fd);
	return 0;
}
