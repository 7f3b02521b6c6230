// SPDX-License-Identifier: LicenseRef-Proprietary
// The character-device registry, device nodes and ioctl, with the user
// address space the ioctl's record lives in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/errno.h"
#include "platform/kernel.h"
#include "sim/sim.h"

namespace {

// An ioctl that copies a 4-byte word from the user address in `arg`, adds
// one and copies it back: -EFAULT when either copy fails.
long bump_ioctl(zk_file *, unsigned int cmd, unsigned long arg) {
    if (cmd != 7) return 0;
    unsigned char w[4];
    if (zk_copy_from_user(w, zk_user_address(arg), sizeof w)) return -ZK_EFAULT;
    w[0]++;
    if (zk_copy_to_user(zk_user_address(arg), w, sizeof w)) return -ZK_EFAULT;
    return 0;
}

const zk_file_operations kBump = {bump_ioctl};
const zk_file_operations kNoIoctl = {nullptr};

TEST(Chrdev, MajorsAsThe310RegistryGivesThem) {
    sim::Sim sim;
    sim.take_chrdev_major(201);
    struct Case {
        unsigned major;
        int want;
    };
    const Case cases[] = {
        {200, 0},  // a free fixed major: 0
        {200, -ZK_EBUSY},  // the same again: busy
        {201, -ZK_EBUSY},  // held by another driver
        {0, 254},  // dynamic: the highest free below 255
        {0, 253},
    };
    ASSERT_EQ(sim.load_with(
                  [&] {
                      for (const Case &c : cases)
                          EXPECT_EQ(zk_register_chrdev(c.major, 0, 256, "dev", &kBump), c.want)
                              << c.major;
                      return 0;
                  },
                  [] {
                      zk_unregister_chrdev(200, 0, 256, "dev");
                      zk_unregister_chrdev(254, 0, 256, "dev");
                      zk_unregister_chrdev(253, 0, 256, "dev");
                  }),
              0);
    EXPECT_EQ(sim.leftovers().chrdevs, 3);
    ASSERT_EQ(sim.unload(), 0);
    EXPECT_EQ(sim.leftovers().chrdevs, 0);
}

TEST(Chrdev, DisjointMinorRangesShareAMajor) {
    sim::Sim sim;
    ASSERT_EQ(sim.load_with([] {
        EXPECT_EQ(zk_register_chrdev(180, 0, 16, "lo", &kBump), 0);
        EXPECT_EQ(zk_register_chrdev(180, 16, 16, "hi", &kNoIoctl), 0);
        EXPECT_EQ(zk_register_chrdev(180, 8, 16, "mid", &kBump), -ZK_EBUSY);
        return 0;
    }),
              0);
    ASSERT_EQ(sim.mknod("/dev/lo", 180, 3), 0);
    ASSERT_EQ(sim.mknod("/dev/hi", 180, 20), 0);
    ASSERT_EQ(sim.mknod("/dev/none", 180, 40), 0);
    std::vector<sim::DirEntry> dev = sim.ls("/dev");
    ASSERT_EQ(dev.size(), 3u);
    EXPECT_TRUE(dev[1].is_device);
    EXPECT_EQ(dev[1].major, 180u);
    EXPECT_EQ(dev[1].minor, 20u);
    EXPECT_EQ(sim.mknod("/dev/lo", 1, 1), -ZK_EEXIST);
    EXPECT_EQ(sim.mknod("/nowhere/x", 1, 1), -ZK_ENOENT);
    int lo = sim.open("/dev/lo");
    int hi = sim.open("/dev/hi");
    ASSERT_GE(lo, 0);
    ASSERT_GE(hi, 0);
    EXPECT_EQ(sim.open("/dev/none"), -ZK_ENXIO);
    EXPECT_EQ(sim.ioctl(hi, 7, 0), -ZK_ENOTTY);  // no ioctl handler
    EXPECT_EQ(sim.ioctl(lo, 3, 0), 0);
    EXPECT_EQ(sim.close(lo), 0);
    EXPECT_EQ(sim.close(hi), 0);
    EXPECT_EQ(sim.close(hi), -ZK_EBADF);
    EXPECT_EQ(sim.ioctl(hi, 7, 0), -ZK_EBADF);
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sim.load_with([] { return zk_register_chrdev(200, 0, 256, "flash0", &kBump); },
                                [] { zk_unregister_chrdev(200, 0, 256, "flash0"); }),
                  0);
        ASSERT_EQ(sim.mknod("/dev/flash0", 200, 0), 0);
        fd = sim.open("/dev/flash0");
        ASSERT_GE(fd, 0);
    }

    sim::Sim sim;
    int fd = -1;
};

TEST_F(DeviceTest, AnOpenDevicePinsTheModule) {
    EXPECT_EQ(sim.unload(), -ZK_EBUSY);
    EXPECT_TRUE(sim.loaded());
    ASSERT_EQ(sim.close(fd), 0);
    EXPECT_EQ(sim.unload(), 0);
    EXPECT_EQ(sim.open("/dev/flash0"), -ZK_ENXIO);  // no driver behind the major any more
}

TEST_F(DeviceTest, ReadsWritesAndSeeksAreRefused) {
    std::string out;
    EXPECT_EQ(sim.read("/dev/flash0", out), -ZK_EINVAL);
    EXPECT_EQ(sim.write("/dev/flash0", "x"), -ZK_EINVAL);
    EXPECT_EQ(sim.lseek("/dev/flash0", 1), -ZK_ESPIPE);
}

TEST_F(DeviceTest, IoctlCopiesThroughUserMemory) {
    sim::UserMemory &mem = sim.user();
    uint32_t page = mem.map(4096);
    ASSERT_NE(page, 0u);
    const unsigned char word[4] = {41, 2, 3, 4};
    ASSERT_TRUE(mem.poke(page + 100, word, 4));
    EXPECT_EQ(sim.ioctl(fd, 7, page + 100), 0);
    unsigned char back[4];
    ASSERT_TRUE(mem.peek(page + 100, back, 4));
    EXPECT_EQ(back[0], 42);
    EXPECT_EQ(back[3], 4);
}

TEST_F(DeviceTest, AddressesOutsideEveryMappingFault) {
    sim::UserMemory &mem = sim.user();
    uint32_t page = mem.map(4096);
    uint32_t other = mem.map(100);
    const unsigned long cases[] = {
        0,  // null
        page - 4,  // before the mapping
        page + 4093,  // runs off the end into the guard page
        page + 4096,  // the guard page
        0x7FFFFFFC,  // the top of user space, unmapped
        0xFFFFFFF0,  // kernel space
        0x100000000UL + page,  // beyond 32 bits: not the same page
    };
    for (unsigned long addr : cases)
        EXPECT_EQ(sim.ioctl(fd, 7, addr), -ZK_EFAULT) << std::hex << addr;
    EXPECT_EQ(sim.ioctl(fd, 7, other + 4092), 0);  // a small map is rounded to a page
    mem.unmap(other);
    EXPECT_EQ(sim.ioctl(fd, 7, other), -ZK_EFAULT);
}

TEST_F(DeviceTest, RequestsTheVfsHandlesNeverReachTheDriver) {
    uint32_t page = sim.user().map(4096);
    EXPECT_EQ(sim.ioctl(fd, 0x6601, 0), 0);  // close-on-exec
    EXPECT_EQ(sim.ioctl(fd, 0x667e, page), 0);  // non-blocking flag, read from user
    EXPECT_EQ(sim.ioctl(fd, 0x667e, 0), -14);
    EXPECT_EQ(sim.ioctl(fd, 0x20000002, page), 0);  // block size
    int bsz = 0;
    ASSERT_TRUE(sim.user().peek(page, &bsz, sizeof bsz));
    EXPECT_EQ(bsz, 4096);
}

TEST(UserMemory, CopiesAreAllOrNothing) {
    sim::Sim sim;
    sim::UserMemory &mem = sim.user();
    uint32_t a = mem.map(8192);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a % 4096, 0u);
    unsigned char buf[16];
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_EQ(zk_copy_from_user(buf, zk_user_address(a + 8192 - 8), 16), 16u);
    for (unsigned char c : buf) EXPECT_EQ(c, 0);  // what could not be copied reads as zeros
    EXPECT_EQ(zk_copy_from_user(buf, zk_user_address(a + 8192 - 16), 16), 0u);
    std::memset(buf, 0x55, sizeof buf);
    EXPECT_EQ(zk_copy_to_user(zk_user_address(a + 8192 - 8), buf, 16), 16u);
    unsigned char back[8];
    ASSERT_TRUE(mem.peek(a + 8192 - 8, back, 8));
    for (unsigned char c : back) EXPECT_EQ(c, 0);  // nothing written on a fault
    EXPECT_EQ(zk_copy_to_user(zk_user_address(0), buf, 0), 0u);  // nothing to copy never faults
    EXPECT_FALSE(mem.poke(a + 8192, buf, 1));
    EXPECT_FALSE(mem.peek(a - 1, back, 1));
}

}  // namespace
