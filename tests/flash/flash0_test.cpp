// SPDX-License-Identifier: LicenseRef-Proprietary
// The flash0 device: its ioctl through a device node, with the record and
// buffers in the simulated 32-bit user memory.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/loaded_board.h"
#include "flash/flash_device.h"
#include "flash/flash_read.h"
#include "platform/errno.h"
#include "platform/host.h"
#include "platform/kernel.h"

namespace zorv_test {
namespace {

using hw::Variant;

constexpr uint8_t kCanary = 0xCC;
constexpr uint32_t kReservedPreset = 0xDEADBEEF;
constexpr int32_t kStatusPreset = 0x5A5A5A5A;
constexpr uint32_t kPage = 4096;
constexpr uint32_t kIdAt = 0x100;  // id_buf within the page
constexpr uint32_t kDataAt = 0x200;  // data_buf within the page
constexpr uint32_t kBufLen = 80;  // canaries past the 64 bytes

struct Record {
    uint32_t id_buf;
    uint32_t data_buf;
    uint32_t reserved;
    int32_t status;
};

// A device node, one page of user memory holding a preset record at its
// start and the two buffers full of canaries.
class Flash0 : public Loaded {
protected:
    void SetUp() override {
        boot(Variant::K71);
        open_device();
    }

    void open_device() {
        ASSERT_EQ(sim().mknod("/dev/flash0", 200, 0), 0);
        fd_ = sim().open("/dev/flash0");
        ASSERT_GE(fd_, 0);
        page_ = sim().user().map(kPage);
        ASSERT_NE(page_, 0u);
        preset();
    }

    // A fresh board and module with the fault `wire` sets up, the device
    // open again.
    void rewire(void (*wire)(hw::Board &)) {
        sim_.reset();
        boot(Variant::K71);
        open_device();
        board(wire);
    }

    // The page's own record and both buffers back to their presets.
    void preset() {
        const std::vector<uint8_t> canaries(kBufLen, kCanary);
        ASSERT_TRUE(sim().user().poke(page_ + kIdAt, canaries.data(), kBufLen));
        ASSERT_TRUE(sim().user().poke(page_ + kDataAt, canaries.data(), kBufLen));
        put_record(page_, page_ + kIdAt, page_ + kDataAt);
    }
    // A record that runs off the mapping keeps only its mapped part.
    void put_record(uint32_t at, uint32_t id_buf, uint32_t data_buf) {
        const Record r{id_buf, data_buf, kReservedPreset, kStatusPreset};
        for (uint32_t i = 0; i < sizeof r; ++i)
            sim().user().poke(at + i, reinterpret_cast<const uint8_t *>(&r) + i, 1);
    }

    long ioctl(unsigned cmd, unsigned long arg) { return sim().ioctl(fd_, cmd, arg); }
    long ioctl(unsigned cmd) { return ioctl(cmd, page_); }

    Record record(uint32_t at = 0) {
        Record r{};
        EXPECT_TRUE(sim().user().peek(at ? at : page_, &r, sizeof r));
        return r;
    }
    std::vector<uint8_t> bytes(uint32_t at, uint32_t n) {
        std::vector<uint8_t> out(n);
        EXPECT_TRUE(sim().user().peek(at, out.data(), n));
        return out;
    }
    std::vector<uint8_t> id_buf() { return bytes(page_ + kIdAt, kBufLen); }
    std::vector<uint8_t> data_buf() { return bytes(page_ + kDataAt, kBufLen); }
    static std::vector<uint8_t> canaries() { return std::vector<uint8_t>(kBufLen, kCanary); }
    static std::vector<uint8_t> with_prefix(std::vector<uint8_t> prefix) {
        prefix.resize(kBufLen, kCanary);
        return prefix;
    }

    uint32_t flash_transactions() {
        uint32_t n = 0;
        board([&](hw::Board &b) { n = b.flash.transactions(); });
        return n;
    }
    std::vector<uint8_t> sfdp(uint32_t n) {
        std::vector<uint8_t> out;
        board([&](hw::Board &b) { out.assign(b.flash.sfdp(), b.flash.sfdp() + n); });
        return out;
    }

    int fd_ = -1;
    uint32_t page_ = 0;
};

TEST_F(Flash0, GetIdWritesTheBytesMostSignificantFirst) {
    for (uint32_t id : {0x123456u, 0x010203u, 0xFFFFFEu, 0x000001u}) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        board([&](hw::Board &b) { b.flash.set_id(id); });
        preset();
        EXPECT_EQ(ioctl(zorv::FLASH_CMD_GET_ID), 0);
        const Record r = record();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.reserved, kReservedPreset);
        EXPECT_EQ(id_buf(), with_prefix({uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)}));
        EXPECT_EQ(data_buf(), canaries());
    }
}

// What the flash answers on the wire decides: the command byte alone, then
// three bytes in.
TEST_F(Flash0, GetIdIsTheJedecReadId) {
    EXPECT_EQ(ioctl(zorv::FLASH_CMD_GET_ID), 0);
    board([](hw::Board &b) {
        ASSERT_GE(b.flash.last_mosi_len(), 1u);
        EXPECT_EQ(b.flash.last_mosi()[0], 0x9F);
        EXPECT_EQ(b.flash.last_clocks(), 4u * 8);
    });
}

// A read that fails answers status 1 and copies nothing: no chip, an id no
// chip would answer, a record without "SFDP" at its start (the record read's
// result 0), a controller that never finishes, and a record read that ends
// after the first of its two 32-byte pieces (result -1: only part of the
// record came in).
TEST_F(Flash0, FailedReadsReportStatusOneAndCopyNothing) {
    using zorv::FLASH_CMD_GET_DATA;
    using zorv::FLASH_CMD_GET_ID;
    const struct {
        const char *what;
        unsigned cmd;
        void (*wire)(hw::Board &);
        int fail_lines;
        uint32_t transactions;  // that reached the chip
    } cases[] = {
        {"id: no chip", FLASH_CMD_GET_ID, [](hw::Board &b) { b.flash.set_present(false); }, 0, 0},
        {"id: id 0", FLASH_CMD_GET_ID, [](hw::Board &b) { b.flash.set_id(0); }, 0, 1},
        {"id: id all ones", FLASH_CMD_GET_ID, [](hw::Board &b) { b.flash.set_id(0xFFFFFF); }, 0, 1},
        {"id: controller stuck", FLASH_CMD_GET_ID, [](hw::Board &b) { b.spi.set_stuck(true); }, 2,
         0},
        {"data: chip without SFDP", FLASH_CMD_GET_DATA,
         [](hw::Board &b) { b.flash.set_sfdp_supported(false); }, 0, 2},
        {"data: erased table", FLASH_CMD_GET_DATA, [](hw::Board &b) { b.flash.fill_sfdp(0xFF); }, 0,
         2},
        {"data: signature's last byte wrong", FLASH_CMD_GET_DATA,
         [](hw::Board &b) { b.flash.set_sfdp(0, reinterpret_cast<const uint8_t *>("SFDQ"), 4); }, 0,
         2},
        {"data: signature's first byte wrong", FLASH_CMD_GET_DATA,
         [](hw::Board &b) { b.flash.set_sfdp(0, reinterpret_cast<const uint8_t *>("XFDP"), 4); }, 0,
         2},
        {"data: no chip", FLASH_CMD_GET_DATA, [](hw::Board &b) { b.flash.set_present(false); }, 0,
         0},
        {"data: controller stuck", FLASH_CMD_GET_DATA, [](hw::Board &b) { b.spi.set_stuck(true); },
         2, 0},
        {"data: stuck on the second piece", FLASH_CMD_GET_DATA,
         [](hw::Board &b) { b.spi.stick_at_start(2); }, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rewire(c.wire);
        EXPECT_EQ(ioctl(c.cmd), 0);
        const Record r = record();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.reserved, kReservedPreset);
        EXPECT_EQ(r.id_buf, page_ + kIdAt);
        EXPECT_EQ(id_buf(), canaries());
        EXPECT_EQ(data_buf(), canaries());
        EXPECT_EQ(flash_transactions(), c.transactions);
        EXPECT_EQ(log(), std::vector<std::string>(c.fail_lines, "bbu_spic_busy_wait: fail "));
    }
}

TEST_F(Flash0, GetDataCopiesTheFirst64BytesOfTheSfdpSpace) {
    // Every byte distinct, so a swapped or repeated piece shows.
    uint8_t table[96];
    for (int i = 0; i < 96; ++i) table[i] = static_cast<uint8_t>(i * 3 + 1);
    std::memcpy(table, "SFDP", 4);
    board([&](hw::Board &b) { b.flash.set_sfdp(0, table, sizeof table); });
    EXPECT_EQ(ioctl(zorv::FLASH_CMD_GET_DATA), 0);
    const Record r = record();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.reserved, kReservedPreset);
    EXPECT_EQ(data_buf(), with_prefix(std::vector<uint8_t>(table, table + 64)));
    EXPECT_EQ(id_buf(), canaries());
}

TEST_F(Flash0, GetDataWithTheDefaultTable) {
    EXPECT_EQ(ioctl(zorv::FLASH_CMD_GET_DATA), 0);
    EXPECT_EQ(record().status, 0);
    EXPECT_EQ(data_buf(), with_prefix(sfdp(64)));
}

// A controller that hangs after a good read still holds that read's last
// bytes in its data registers: they must not pass for the flash's answer,
// and a record read stops after the first piece that did not finish.
TEST_F(Flash0, StuckControllerAfterAGoodRead) {
    const uint8_t tail[] = {0x12, 0x34, 0x56, 0x78};
    board([&](hw::Board &b) { b.flash.set_sfdp(32, tail, sizeof tail); });
    EXPECT_EQ(ioctl(zorv::FLASH_CMD_GET_DATA), 0);
    ASSERT_EQ(record().status, 0);

    board([](hw::Board &b) { b.spi.set_stuck(true); });
    sim().dmesg_clear();
    preset();
    EXPECT_EQ(ioctl(zorv::FLASH_CMD_GET_ID), 0);
    EXPECT_EQ(record().status, 1);
    EXPECT_EQ(id_buf(), canaries());
    EXPECT_EQ(log(), std::vector<std::string>(2, "bbu_spic_busy_wait: fail "));

    sim().dmesg_clear();
    preset();
    EXPECT_EQ(ioctl(zorv::FLASH_CMD_GET_DATA), 0);
    EXPECT_EQ(record().status, 1);
    EXPECT_EQ(data_buf(), canaries());
    EXPECT_EQ(log(), std::vector<std::string>(2, "bbu_spic_busy_wait: fail "));

    uint8_t buf[64];
    EXPECT_EQ(zorv::flash_read_data(buf, sizeof buf), -1);
}

TEST_F(Flash0, UnknownCommandsTouchNothing) {
    for (unsigned cmd : {0u, 3u, 4u, 0x100u | 1u, 0x80000002u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(cmd);
        preset();
        EXPECT_EQ(ioctl(cmd), 0);
        const Record r = record();
        EXPECT_EQ(r.id_buf, page_ + kIdAt);
        EXPECT_EQ(r.data_buf, page_ + kDataAt);
        EXPECT_EQ(r.reserved, kReservedPreset);
        EXPECT_EQ(r.status, kStatusPreset);
        EXPECT_EQ(id_buf(), canaries());
        EXPECT_EQ(data_buf(), canaries());
        // Not even read: an unmapped record is no fault.
        EXPECT_EQ(ioctl(cmd, 0x10), 0);
    }
    EXPECT_EQ(flash_transactions(), 0u);
}

// A copy that faults ends the call with -EFAULT and nothing after it is
// written: a record that cannot be read causes no flash access, a status
// that cannot be written no buffer copy. The page after the mapping is not
// mapped; 0x10 never is.
TEST_F(Flash0, BadAddressesFault) {
    const uint32_t end = page_ + kPage;
    constexpr uint32_t kUnmapped = 0x10;
    uint8_t probe;
    ASSERT_FALSE(sim().user().peek(end, &probe, 1));
    ASSERT_FALSE(sim().user().peek(kUnmapped, &probe, 1));

    const uint32_t own_id = page_ + kIdAt, own_data = page_ + kDataAt;
    const struct {
        const char *what;
        unsigned cmd;
        uint32_t rec_at;
        uint32_t id_buf, data_buf;
        bool flash_read;
        int32_t status_after;  // of the page's own record
    } cases[] = {
        {"id: record unmapped", 1, kUnmapped, own_id, own_data, false, kStatusPreset},
        {"data: record unmapped", 2, kUnmapped, own_id, own_data, false, kStatusPreset},
        {"data: data_buf field unmapped", 2, end - 4, own_id, own_data, false, kStatusPreset},
        {"id: id_buf unmapped", 1, page_, kUnmapped, own_data, true, 0},
        {"id: id_buf runs off the page", 1, page_, end - 2, own_data, true, 0},
        {"data: data_buf unmapped", 2, page_, own_id, kUnmapped, true, 0},
        {"data: data_buf runs off the page", 2, page_, own_id, end - 63, true, 0},
        {"id: status unmapped", 1, end - 8, own_id, own_data, true, kStatusPreset},
        {"data: status unmapped", 2, end - 8, own_id, own_data, true, kStatusPreset},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        preset();
        put_record(c.rec_at, c.id_buf, c.data_buf);
        const uint32_t before = flash_transactions();
        EXPECT_EQ(ioctl(c.cmd, c.rec_at), -ZK_EFAULT);
        EXPECT_EQ(flash_transactions() > before, c.flash_read);
        const Record r = record();
        EXPECT_EQ(r.status, c.status_after);
        EXPECT_EQ(r.reserved, kReservedPreset);
        EXPECT_EQ(id_buf(), canaries());
        EXPECT_EQ(data_buf(), canaries());
    }
}

// The routine fills the start of the buffer and says how much; too small a
// buffer cannot hold the signature.
TEST_F(Flash0, RecordReadFillsTheStartOfTheBuffer) {
    const std::vector<uint8_t> table = sfdp(64);
    for (int32_t size : {0, 1, 3, 4, 5, 31, 32, 33, 63, 64, 65, 1000}) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::vector<uint8_t> buf(72, kCanary);
        const int32_t want = size < 4 ? 0 : std::min(size, 64);
        EXPECT_EQ(zorv::flash_read_data(buf.data(), size), want);
        const size_t filled = size < 4 ? 0 : static_cast<size_t>(want);
        for (size_t i = 0; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], i < filled ? table[i] : kCanary) << "byte " << i;
    }
}

// Several processes at once: the reads take turns on the controller, so
// every answer is whole. Each thread has its own record and buffers.
TEST_F(Flash0, ConcurrentCallsAreSerialised) {
    uint8_t table[64];
    for (int i = 0; i < 64; ++i) table[i] = static_cast<uint8_t>(0xA0 ^ (i * 7));
    std::memcpy(table, "SFDP", 4);
    board([&](hw::Board &b) {
        b.flash.set_id(0x9A8B7C);
        b.flash.set_sfdp(0, table, sizeof table);
        b.spi.set_busy_reads(4);  // a longer window between start and data
    });
    constexpr int kThreads = 4;
    constexpr int kRounds = 60;
    uint32_t pages[kThreads];
    for (auto &p : pages) {
        p = sim().user().map(kPage);
        const Record r{p + kIdAt, p + kDataAt, kReservedPreset, kStatusPreset};
        ASSERT_TRUE(sim().user().poke(p, &r, sizeof r));
    }
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const unsigned cmd =
                    (i + t) % 2 ? zorv::FLASH_CMD_GET_ID : zorv::FLASH_CMD_GET_DATA;
                if (sim().ioctl(fd_, cmd, pages[t]) != 0) ++bad;
                Record r{};
                sim().user().peek(pages[t], &r, sizeof r);
                if (r.status != 0) ++bad;
                if (cmd == zorv::FLASH_CMD_GET_ID) {
                    uint8_t id[3];
                    sim().user().peek(pages[t] + kIdAt, id, 3);
                    if (id[0] != 0x9A || id[1] != 0x8B || id[2] != 0x7C) ++bad;
                } else {
                    uint8_t d[64];
                    sim().user().peek(pages[t] + kDataAt, d, 64);
                    if (std::memcmp(d, table, 64) != 0) ++bad;
                }
            }
        });
    }
    for (auto &th : threads) th.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(sim().atomic_sleep_violations(), 0u);
}

// Another kernel user of the controller holds nand_spi_lock: neither read
// may reach the controller until it lets go, and both finish afterwards.
// A read that took a lock of its own, or none, would talk to the flash in
// the middle of the other user's transaction.
TEST_F(Flash0, ReadsWaitForTheSharedControllerLock) {
    for (unsigned cmd : {zorv::FLASH_CMD_GET_ID, zorv::FLASH_CMD_GET_DATA}) {
        SCOPED_TRACE(cmd);
        preset();
        const uint32_t before = flash_transactions();
        std::atomic<bool> done{false};
        long result = -1;

        const unsigned long flags = zk_spin_lock_irqsave(&nand_spi_lock);
        std::thread caller([&] {
            result = ioctl(cmd);
            done = true;
        });
        // Give the call ample time to get as far as it can; a call that
        // does not wait for the lock finishes well within it.
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool finished_while_held = done;
        const uint32_t while_held = flash_transactions();
        zk_spin_unlock_irqrestore(&nand_spi_lock, flags);
        caller.join();

        EXPECT_FALSE(finished_while_held);
        EXPECT_EQ(while_held, before) << "the flash was addressed while another user held the lock";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(record().status, 0);
        EXPECT_GT(flash_transactions(), before);
    }
}

}  // namespace
}  // namespace zorv_test
