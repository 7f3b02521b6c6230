// SPDX-License-Identifier: LicenseRef-Proprietary
// Builds the 256-byte board-data record that the board-support code
// exports: variant code, serial number, base MAC address, board revision
// and kernel index at their fixed offsets, every other byte zero.
//
// The offsets repeat those of the module's view of the record on purpose:
// the models build without anything of the module, and the record is an
// interface between two independent pieces of code, so each side names it.
#pragma once

#include "hw/types.h"

namespace hw {

constexpr u32 kBoardDataSize = 256;
constexpr u32 kBdMacOffset = 2;
constexpr u32 kBdMacLen = 6;
constexpr u32 kBdRevOffset = 8;  // u16 in CPU byte order
constexpr u32 kBdSerialOffset = 10;
constexpr u32 kBdSerialLen = 32;  // ends before the code at 42
constexpr u32 kBdCodeOffset = 42;
constexpr u32 kBdCodeLen = 86;  // ends before the kernel index at 128
constexpr u32 kBdKernIdxOffset = 128;

class BoardDataBuilder {
public:
    // Starts from an all-zero record.
    explicit BoardDataBuilder(u8 *record);

    // The variant code as text, NUL-terminated; cut to 85 characters.
    BoardDataBuilder &code(const char *text);
    // The code field as raw bytes (embedded NULs kept); a NUL follows when
    // the bytes leave room for one. At most the 86 bytes of the field.
    BoardDataBuilder &code_bytes(const char *bytes, u32 len);
    // The serial number. Terminated: at most 31 characters and a NUL.
    // Unterminated: up to all 32 bytes of the field, with no NUL when the
    // text fills it, as a careless programming station would leave it.
    BoardDataBuilder &serial(const char *text, bool terminated = true);
    BoardDataBuilder &mac(const u8 *mac6);
    BoardDataBuilder &rev(u16 rev);
    BoardDataBuilder &kern_idx(u8 idx);

private:
    void put_text(u32 offset, u32 field_len, const char *bytes, u32 len, bool terminate);

    u8 *record_;
};

}  // namespace hw
