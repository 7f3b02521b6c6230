// SPDX-License-Identifier: LicenseRef-Proprietary
// The host side the module runs beside: the Ethernet/switch driver's MDIO
// access, traffic sink and hook pointers; the I2C driver; the board-support
// code's record; the SPI controller's lock owned by other kernel code; the
// SoC's registers and the processor id.
//
// The host drivers serialise single bus accesses, so every access here takes
// the one bus lock; the modeled duration of the access is charged to the
// calling thread (its interrupts-off span grows with it).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/board_data.h"
#include "platform/host.h"
#include "platform/mmio.h"
#include "platform/cpu.h"
#include "sim/kernel_state.h"

extern "C" {
// Null outside a boot: host_boot and host_shutdown both clear the two hooks, so a pointer set
// during one boot does not reach the next.
int (*is_switch0_member)(unsigned int port) = nullptr;
int (*get_switch0_pvid)(void) = nullptr;
board_data zorv_bd_g;
zk_spinlock nand_spi_lock;
}

namespace sim {
namespace detail {
namespace {

// Aborts the process when there is no board, so callers need no null check. They hold Host::bus,
// because boot and shutdown replace the board under that lock.
hw::Board &board_or_die() {
    hw::Board *b = host().board.get();
    if (!b) {
        std::fprintf(stderr, "sim: a host service was called with no board booted\n");
        std::abort();
    }
    return *b;
}

// A running total over the bus kinds; the cost of one access is the difference between two calls.
u64 bus_time(const hw::Board &b) {
    const hw::BusCounters &c = b.counters();
    u64 t = 0;
    for (int i = 0; i < hw::kBusKinds; ++i) t += c.time_ns[i];
    return t;
}

// Runs one access under the bus lock and charges its modeled time.
template <typename Fn>
auto bus_access(Fn fn) -> decltype(fn(board_or_die())) {
    // The lock spans both time readings, so another thread's access is not charged to this one.
    // With totals of 1000 ns before and 1600 ns after, the caller is charged 600 ns.
    Host &h = host();
    std::lock_guard<std::mutex> g(h.bus);
    hw::Board &b = board_or_die();
    u64 before = bus_time(b);
    // The result is held in a variable while the time is charged, so fn must return a value. That
    // is why the write lambdas below return 0.
    auto result = fn(b);
    cpu_add_time(bus_time(b) - before);
    return result;
}

void trace_observer(void *ctx, const hw::Access &a) {
    (void)ctx;
    // The callback is copied under trace_mu and run after its release, so replacing the trace
    // meanwhile does not destroy the running function. During bus_access the bus lock is still
    // held, so the callback must not start a bus access or call host_set_trace.
    Host &h = host();
    std::function<void(const hw::Access &)> fn;
    {
        std::lock_guard<std::mutex> g(h.trace_mu);
        fn = h.trace;
    }
    if (fn) fn(a);
}

}  // namespace

Host &host() {
    static Host h;
    return h;
}

void fill_board_record(const BoardConfig &config, u8 *record) {
    // A record of exactly the right size is used as it is, and the other fields of the config are
    // then ignored. With another size, the record is built from those fields.
    if (config.record.size() == sizeof(board_data)) {
        std::memcpy(record, config.record.data(), sizeof(board_data));
        return;
    }
    board_data bd;
    // The copies below rely on this zero fill for the unused tail and the terminating NUL of the
    // text fields.
    std::memset(&bd, 0, sizeof bd);
    std::memcpy(bd.mac_addr_base, config.mac, sizeof bd.mac_addr_base);
    bd.board_rev = config.rev;
    // A raw serial may fill the whole field and leave no NUL; otherwise the last byte stays zero
    // and a longer serial is cut.
    size_t serial_room = config.raw_serial ? ZK_BOARD_SERIAL_LEN : ZK_BOARD_SERIAL_LEN - 1;
    size_t serial_len = config.serial.size() < serial_room ? config.serial.size() : serial_room;
    std::memcpy(bd.board_serial_number, config.serial.data(), serial_len);
    std::string code =
        config.board_code.empty() ? hw::variant_code(config.variant) : config.board_code;
    size_t code_len = code.size() < ZK_BOARD_CODE_LEN - 1 ? code.size() : ZK_BOARD_CODE_LEN - 1;
    std::memcpy(bd.board_code, code.data(), code_len);
    bd.curr_kern_idx = config.kern_idx;
    std::memcpy(record, &bd, sizeof bd);
}

void host_boot(const BoardConfig &config) {
    Host &h = host();
    // Held for the whole boot, so no access meets a half-built board. Where both locks are held
    // together, trace_mu is taken after the bus lock.
    std::lock_guard<std::mutex> g(h.bus);
    h.board = std::make_unique<hw::Board>();
    h.board->set_observer(nullptr, nullptr);
    h.board->power_on(config.variant);
    fill_board_record(config, h.board->board_data);
    // Copied from the board's own record, so it must follow fill_board_record for the two to
    // agree.
    std::memcpy(&zorv_bd_g, h.board->board_data, sizeof zorv_bd_g);
    h.board->prid = config.cpu_id;
    // Comes after the set-up steps, so counting starts at zero for the booted board.
    h.board->reset_counters();
    is_switch0_member = nullptr;
    get_switch0_pvid = nullptr;
    zk_spin_lock_init(&nand_spi_lock, "nand_spi_lock");
    {
        std::lock_guard<std::mutex> tg(h.trace_mu);
        h.trace = nullptr;
    }
}

void host_shutdown() {
    Host &h = host();
    std::lock_guard<std::mutex> g(h.bus);
    is_switch0_member = nullptr;
    get_switch0_pvid = nullptr;
    std::memset(&zorv_bd_g, 0, sizeof zorv_bd_g);
    // From here until the next host_boot, taking this lock counts as a fault.
    spinlock_reset_global(&nand_spi_lock);
    h.board.reset();
    std::lock_guard<std::mutex> tg(h.trace_mu);
    h.trace = nullptr;
}

void host_set_trace(std::function<void(const hw::Access &)> fn) {
    Host &h = host();
    // Tested before the move below, which leaves fn in an unspecified state.
    bool on = static_cast<bool>(fn);
    {
        std::lock_guard<std::mutex> tg(h.trace_mu);
        h.trace = std::move(fn);
    }
    std::lock_guard<std::mutex> g(h.bus);
    // With no board only the callback is stored, and host_boot then clears it, so a trace has to
    // be set after booting.
    if (h.board) h.board->set_observer(on ? trace_observer : nullptr, nullptr);
}

}  // namespace detail
}  // namespace sim

using namespace sim::detail;

extern "C" {

int mii_mgr_read(u32 phy_addr, u32 phy_register, u32 *read_data) {
    *read_data = bus_access([&](hw::Board &b) { return b.mdio_read(phy_addr, phy_register); });
    return 0;
}

int mii_mgr_write(u32 phy_addr, u32 phy_register, u32 write_data) {
    return bus_access([&](hw::Board &b) {
        b.mdio_write(phy_addr, phy_register, write_data);
        return 0;
    });
}

int upd_eth_stats(u32 port, u32 rx_frames, u32 rx_octets, u32 rx_zero0, u32 rx_zero1, u32 tx_frames,
                  u32 tx_octets, u32 tx_zero0, u32 tx_zero1) {
    return bus_access([&](hw::Board &b) {
        return b.eth.upd_eth_stats(port, rx_frames, rx_octets, rx_zero0, rx_zero1, tx_frames,
                                   tx_octets, tx_zero0, tx_zero1);
    });
}

u32 MT7621_i2c_read_byte(u32 dev_addr, u32 reg) {
    return bus_access([&](hw::Board &b) { return b.i2c_read(dev_addr, reg); });
}

int MT7621_i2c_write_byte(u32 dev_addr, u32 reg, u32 value) {
    return bus_access([&](hw::Board &b) {
        b.i2c_write(dev_addr, reg, value);
        return 0;
    });
}

u32 zk_mmio_read32(u32 addr) {
    return bus_access([&](hw::Board &b) { return b.mmio_read(addr); });
}

void zk_mmio_write32(u32 addr, u32 value) {
    bus_access([&](hw::Board &b) {
        b.mmio_write(addr, value);
        return 0;
    });
}

// Reading the field adds no bus time, so the caller is charged nothing; bus_access supplies the
// lock and the check for a board.
u32 zk_cpu_read_prid(void) {
    return bus_access([&](hw::Board &b) { return b.prid; });
}

}  // extern "C"
