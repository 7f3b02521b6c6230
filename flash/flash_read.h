// SPDX-License-Identifier: LicenseRef-Proprietary
// The two reads behind flash0: the flash's identification value and its
// identification record. Each holds `nand_spi_lock`, with local interrupts
// disabled, around all of its SPI transactions, so no other user of the
// controller that takes the lock can come between them.
//
// Which flash commands answer them:
// * The identification value is the JEDEC id (command 0x9F, three bytes,
//   manufacturer first), in bits 16..23, 8..15 and 0..7.
// * The record is the first 64 bytes of the flash's SFDP space (command
//   0x5A, a 24-bit address and one dummy byte: exactly the more-buffer
//   read's shape), read in two 32-byte pieces. It starts with the
//   signature "SFDP"; a record that does not is a failed read.
#pragma once

#include "flash/spi_controller.h"
#include "platform/types.h"

namespace zorv {

constexpr u8 kFlashCmdReadId = 0x9F;
constexpr u8 kFlashCmdReadSfdp = 0x5A;

constexpr u32 kFlashIdBytes = 3;
constexpr s32 kFlashRecordLen = 64;
constexpr u32 kFlashRecordPiece = kSpiMoreBufMax;  // one more-buffer read holds this much

// A read also fails when the controller is still busy after its
// transaction: the data registers then hold an older transaction's bytes.

// The id in bits 0..23, or 0 when it could not be read. An id of all ones is
// what a bus with no chip on it reads, so it counts as a failure too.
u32 flash_read_id();

// Fills the start of `buf` with up to `size` bytes of the record (at most
// 64) and returns how many; 0 when the record is not there (no signature or
// `size` too small for it), -1 when a transaction failed or did not finish
// (no further piece is read then).
s32 flash_read_data(u8 *buf, s32 size);

}  // namespace zorv
