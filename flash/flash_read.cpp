// SPDX-License-Identifier: LicenseRef-Proprietary
#include "flash/flash_read.h"

#include "flash/spi_controller.h"
#include "platform/host.h"
#include "platform/kernel.h"
#include "platform/mmio.h"

namespace zorv {

namespace {

constexpr u32 kIdNoChip = 0xFFFFFFu;  // MISO floats high with nothing driving it
constexpr u8 kSfdpSignature[] = {'S', 'F', 'D', 'P'};
constexpr s32 kSfdpSignatureLen = sizeof kSfdpSignature;
constexpr u32 kSfdpRecordAddr = 0;

// A single-buffer read sends just the command: the id needs no address.
constexpr u32 kIdTxBytes = 1;

// A transaction the controller never finished leaves an older one's bytes
// in the data registers, which must not pass for the flash's answer.
bool controller_finished() { return !(zk_readl(kSpiTransReg) & kSpiTransBusy); }

}  // namespace

u32 flash_read_id() {
    u8 id[kFlashIdBytes];
    const unsigned long flags = zk_spin_lock_irqsave(&nand_spi_lock);
    const int ret = bbu_spic_trans(kFlashCmdReadId, 0, id, kIdTxBytes, kFlashIdBytes, kSpiFlagRead);
    const bool finished = controller_finished();
    zk_spin_unlock_irqrestore(&nand_spi_lock, flags);
    if (ret != 0 || !finished) return 0;

    u32 v = 0;
    for (u32 i = 0; i < kFlashIdBytes; ++i) v = (v << kByteBits) | id[i];
    return v == kIdNoChip ? 0 : v;
}

s32 flash_read_data(u8 *buf, s32 size) {
    if (!buf || size < kSfdpSignatureLen) return 0;
    const u32 len = static_cast<u32>(size > kFlashRecordLen ? kFlashRecordLen : size);

    // Both pieces under one hold of the lock, so the record is one read. A
    // piece the controller did not finish ends the read: the next would
    // only spend another time-out with interrupts off.
    int ret = 0;
    const unsigned long flags = zk_spin_lock_irqsave(&nand_spi_lock);
    for (u32 off = 0; off < len && ret == 0; off += kFlashRecordPiece) {
        const u32 piece = len - off < kFlashRecordPiece ? len - off : kFlashRecordPiece;
        ret = bbu_mb_spic_trans(kFlashCmdReadSfdp, kSfdpRecordAddr + off, buf + off, piece);
        if (ret == 0 && !controller_finished()) ret = -1;
    }
    zk_spin_unlock_irqrestore(&nand_spi_lock, flags);
    if (ret != 0) return -1;

    for (s32 i = 0; i < kSfdpSignatureLen; ++i)
        if (buf[i] != kSfdpSignature[i]) return 0;
    return static_cast<s32>(len);
}

}  // namespace zorv
