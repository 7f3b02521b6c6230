// Each register change is its own read-modify-write of the whole register,
// so bits the module does not own keep their values; only the opcode and
// data 0 are written outright.
#include "flash/spi_controller.h"

#include "platform/kernel.h"
#include "platform/mmio.h"

namespace zorv {

namespace {

constexpr u32 kByteBits = 8;
constexpr u32 kByteMask = 0xFFu;
constexpr u32 kBytesPerReg = 4;
// Shapes of a single-buffer transfer, in bytes sent: the command alone, or
// the command and a 3-byte address, each followed by data from data 0.
constexpr u32 kTxCmd = 1;
constexpr u32 kTxCmdAddr = 4;
// Only a transfer with an address and data has the address-extension byte
// written.
constexpr u32 kSpiTxWithAddress = kTxCmdAddr + 1;

void reg_or(u32 reg, u32 bits) { zk_writel(zk_readl(reg) | bits, reg); }
void reg_and(u32 reg, u32 mask) { zk_writel(zk_readl(reg) & mask, reg); }

// The pin group carries the SPI signals only while its field is 0; another
// function has it between transactions.
void take_pins() { reg_and(kPinFunctionReg, ~kPinSpiFieldMask); }
void give_back_pins() { reg_or(kPinFunctionReg, kPinSpiGiveBack); }

// Both counts into their 4-bit fields, then the start bit on its own, so
// the counts are in place before the controller is told to go.
void start_single(u32 tx_count, u32 rx_count) {
    reg_and(kSpiTransReg, ~kSpiTransCountsMask);
    reg_or(kSpiTransReg, (rx_count & kSpiTransCountField) << kSpiTransRxCountShift);
    reg_or(kSpiTransReg, (tx_count & kSpiTransCountField) << kSpiTransTxCountShift);
    reg_or(kSpiTransReg, kSpiTransStart);
}

u32 byte_at(const u8 *buf, u32 i) { return static_cast<u32>(buf[i]) << (kByteBits * i); }

}  // namespace

int bbu_spic_busy_wait() {
    u32 polls = kSpiBusyPolls;
    for (;;) {
        if (!(zk_readl(kSpiTransReg) & kSpiTransBusy)) return 0;
        --polls;
        zk_udelay(kSpiPollDelayUs);
        if (polls == 0) {
            zk_printk("%s: fail \n", __func__);
            return -1;
        }
    }
}

// Waits are logged by the wait itself; a transaction carries on after a
// time-out, as the flash may still have answered.
int bbu_spic_trans(u8 cmd, u32 addr, u8 *buf, u32 tx_count, u32 rx_count, int flags) {
    reg_or(kSpiMasterReg, kSpiMasterBit29);
    take_pins();
    bbu_spic_busy_wait();

    // Only a transfer that carries an address has room for the extension.
    if (tx_count >= kSpiTxWithAddress) {
        const u32 trans = zk_readl(kSpiTransReg);
        zk_writel((trans & ~kSpiTransAddrExtMask) | (addr & kSpiTransAddrExtMask), kSpiTransReg);
    }

    zk_writel(addr << kSpiOpcodeAddrShift, kSpiOpcodeReg);
    reg_or(kSpiOpcodeReg, cmd);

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
            reg_or(kSpiData0Reg, byte_at(buf, 3));
            [[fallthrough]];
        case kTxCmdAddr + 3:
            reg_or(kSpiData0Reg, byte_at(buf, 2));
            [[fallthrough]];
        case kTxCmdAddr + 2:
            reg_or(kSpiData0Reg, byte_at(buf, 1));
            [[fallthrough]];
        case kTxCmdAddr + 1:
        case kTxCmd + 1:
            reg_or(kSpiData0Reg, byte_at(buf, 0));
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
    for (u32 i = 0; i < rx_count; ++i) buf[i] = static_cast<u8>((data >> (kByteBits * i)) & kByteMask);
    give_back_pins();
    return 0;
}

int bbu_mb_spic_trans(u8 cmd, u32 addr, u8 *buf, u32 count) {
    reg_or(kSpiMasterReg, kSpiMasterMoreBuf);
    reg_or(kSpiMasterReg, kSpiMasterBit29);
    take_pins();
    reg_or(kSpiMasterReg, kSpiMasterMoreBuf);
    bbu_spic_busy_wait();

    zk_writel(static_cast<u32>(cmd) << kSpiOpcodeMbCmdShift, kSpiOpcodeReg);
    reg_or(kSpiOpcodeReg, addr & kSpiAddr24Mask);

    // Command phase: the command byte and the 24-bit address, 32 bits.
    reg_and(kSpiMoreBufReg, ~kSpiMbCmdBitsMask);
    reg_or(kSpiMoreBufReg, kSpiMbCmdBits32);

    // The zero byte that follows the address comes from data 0.
    zk_writel(0, kSpiData0Reg);

    reg_and(kSpiMoreBufReg, ~kSpiMbBitCountsMask);
    reg_or(kSpiMoreBufReg, count << kSpiMbRxBytesShift);
    reg_or(kSpiMoreBufReg, kSpiMbTxDummyBits);

    reg_or(kSpiTransReg, kSpiTransStart);
    bbu_spic_busy_wait();

    if (!buf) {
        zk_printk("%s: read null buf\n", __func__);
        reg_and(kSpiMasterReg, ~kSpiMasterMoreBuf);
        give_back_pins();
        return -1;
    }
    u32 word = 0;
    for (u32 i = 0; i < count; ++i) {
        if (i % kBytesPerReg == 0) word = zk_readl(spi_data_reg(i / kBytesPerReg));
        buf[i] = static_cast<u8>((word >> (kByteBits * (i % kBytesPerReg))) & kByteMask);
    }
    reg_and(kSpiMasterReg, ~kSpiMasterMoreBuf);
    give_back_pins();
    return 0;
}

}  // namespace zorv
