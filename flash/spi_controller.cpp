// SPDX-License-Identifier: LicenseRef-Proprietary
// Each register change is its own read-modify-write of the whole register,
// so bits the module does not own keep their values; only the opcode and
// data 0 are written outright.
#include "flash/spi_controller.h"

#include "platform/bits.h"
#include "platform/kernel.h"
#include "platform/mmio.h"
#include "platform/poll_until.h"

namespace zorv {

namespace {

constexpr u32 kByteMask = 0xFFu;
constexpr u32 kBytesPerReg = 4;
// Shapes of a single-buffer transfer, in bytes sent: the command alone, or
// the command and a 3-byte address, each followed by data from data 0.
constexpr u32 kTxCmd = 1;
constexpr u32 kTxCmdAddr = 4;
// Only a transfer with an address and data has the address-extension byte
// written.
constexpr u32 kSpiTxWithAddress = kTxCmdAddr + 1;

// The pin group carries the SPI signals only while its field is 0; another
// function has it between transactions.
void take_pins() { zk_mmio_clear(kPinFunctionReg, kPinSpiFieldMask); }
void give_back_pins() { zk_mmio_set(kPinFunctionReg, kPinSpiGiveBack); }

// Both counts into their 4-bit fields, then the start bit on its own, so
// the counts are in place before the controller is told to go.
void start_single(u32 tx_count, u32 rx_count) {
    zk_mmio_clear(kSpiTransReg, kSpiTransCountsMask);
    zk_mmio_set(kSpiTransReg, zk_field_prep(kSpiTransRxCountMask, rx_count));
    zk_mmio_set(kSpiTransReg, zk_field_prep(kSpiTransTxCountMask, tx_count));
    zk_mmio_set(kSpiTransReg, kSpiTransStart);
}

u32 byte_at(const u8 *buf, u32 i) { return static_cast<u32>(buf[i]) << (kByteBits * i); }

}  // namespace

int bbu_spic_busy_wait() {
    u32 trans;
    if (poll_until_clear([] { return zk_readl(kSpiTransReg); }, kSpiTransBusy, kSpiBusyPolls,
                         [] { zk_udelay(kSpiPollDelayUs); }, &trans))
        return 0;
    zk_printk("%s: fail \n", __func__);
    return -1;
}

// Waits are logged by the wait itself; a transaction carries on after a
// time-out, as the flash may still have answered.
int bbu_spic_trans(u8 cmd, u32 addr, u8 *buf, u32 tx_count, u32 rx_count, int flags) {
    zk_mmio_set(kSpiMasterReg, kSpiMasterBit29);
    take_pins();
    bbu_spic_busy_wait();

    // Only a transfer that carries an address has room for the extension.
    if (tx_count >= kSpiTxWithAddress) {
        zk_mmio_rmw(kSpiTransReg, kSpiTransAddrExtMask, addr & kSpiTransAddrExtMask);
    }

    zk_writel(addr << kSpiOpcodeAddrShift, kSpiOpcodeReg);
    zk_mmio_set(kSpiOpcodeReg, cmd);

    if (flags & kSpiFlagWrite) {
        if (!buf) {
            zk_printk("%s: write null buf\n", __func__);
            give_back_pins();
            return -1;
        }
        zk_writel(0, kSpiData0Reg);
        // Data 0 holds what follows the command and address: up to four
        // bytes after a 3-byte address, or a single byte after the command.
        switch (tx_count) {
        case kTxCmdAddr + 4:
            zk_mmio_set(kSpiData0Reg, byte_at(buf, 3));
            [[fallthrough]];
        case kTxCmdAddr + 3:
            zk_mmio_set(kSpiData0Reg, byte_at(buf, 2));
            [[fallthrough]];
        case kTxCmdAddr + 2:
            zk_mmio_set(kSpiData0Reg, byte_at(buf, 1));
            [[fallthrough]];
        case kTxCmdAddr + 1:
        case kTxCmd + 1:
            zk_mmio_set(kSpiData0Reg, byte_at(buf, 0));
            break;
        default:
            zk_printk("%s: fixme, write of length %d\n", __func__, static_cast<int>(tx_count));
            give_back_pins();
            return -1;
        }
        start_single(tx_count, rx_count);
        bbu_spic_busy_wait();
        give_back_pins();
        return 0;
    }

    start_single(tx_count, rx_count);
    bbu_spic_busy_wait();
    if (!(flags & kSpiFlagRead)) {
        give_back_pins();
        return 0;
    }
    if (!buf) {
        zk_printk("%s: read null buf\n", __func__);
        give_back_pins();
        return -1;
    }
    const u32 data = zk_readl(kSpiData0Reg);
    if (rx_count < 1 || rx_count > kSpiSingleMaxRx) {
        zk_printk("%s: fixme, read of length %d\n", __func__, static_cast<int>(rx_count));
        give_back_pins();
        return -1;
    }
    for (u32 i = 0; i < rx_count; ++i)
        buf[i] = static_cast<u8>((data >> (kByteBits * i)) & kByteMask);
    give_back_pins();
    return 0;
}

int bbu_mb_spic_trans(u8 cmd, u32 addr, u8 *buf, u32 count) {
    zk_mmio_set(kSpiMasterReg, kSpiMasterMoreBuf);
    zk_mmio_set(kSpiMasterReg, kSpiMasterBit29);
    take_pins();
    zk_mmio_set(kSpiMasterReg, kSpiMasterMoreBuf);
    bbu_spic_busy_wait();

    zk_writel(static_cast<u32>(cmd) << kSpiOpcodeMbCmdShift, kSpiOpcodeReg);
    zk_mmio_set(kSpiOpcodeReg, addr & kSpiAddr24Mask);

    // Command phase: the command byte and the 24-bit address, 32 bits.
    zk_mmio_clear(kSpiMoreBufReg, kSpiMbCmdBitsMask);
    zk_mmio_set(kSpiMoreBufReg, kSpiMbCmdBits32);

    // The zero byte that follows the address comes from data 0.
    zk_writel(0, kSpiData0Reg);

    zk_mmio_clear(kSpiMoreBufReg, kSpiMbBitCountsMask);
    zk_mmio_set(kSpiMoreBufReg, count << kSpiMbRxBytesShift);
    zk_mmio_set(kSpiMoreBufReg, kSpiMbTxDummyBits);

    zk_mmio_set(kSpiTransReg, kSpiTransStart);
    bbu_spic_busy_wait();

    if (!buf) {
        zk_printk("%s: read null buf\n", __func__);
        zk_mmio_clear(kSpiMasterReg, kSpiMasterMoreBuf);
        give_back_pins();
        return -1;
    }
    u32 word = 0;
    for (u32 i = 0; i < count; ++i) {
        if (i % kBytesPerReg == 0) word = zk_readl(spi_data_reg(i / kBytesPerReg));
        buf[i] = static_cast<u8>((word >> (kByteBits * (i % kBytesPerReg))) & kByteMask);
    }
    zk_mmio_clear(kSpiMasterReg, kSpiMasterMoreBuf);
    give_back_pins();
    return 0;
}

}  // namespace zorv
