// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/board_data.h"

namespace hw {

namespace {
// Fills a caller's record field by field. The constructor zeroes it, then each setter overwrites
// its own field and returns the builder, so calls can be chained. The text setters share
// put_text(), which cuts and pads; a null text counts as empty.
u32 text_len(const char *text) {
    u32 n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}
}  // namespace

// The record must have room for kBoardDataSize bytes and outlive the builder, which keeps only the
// pointer.
BoardDataBuilder::BoardDataBuilder(u8 *record) : record_(record) {
    for (u32 i = 0; i < kBoardDataSize; ++i) record_[i] = 0;
}

void BoardDataBuilder::put_text(u32 offset, u32 field_len, const char *bytes, u32 len,
                                bool terminate) {
    // With terminate, field_len must be at least 1. For the 86-byte code field room is 85, so a
    // 100-character text loses 15 and the last byte stays zero.
    const u32 room = terminate ? field_len - 1 : field_len;
    if (len > room) len = room;
    // Clearing the whole field first keeps the tail of a longer earlier text from showing.
    for (u32 i = 0; i < field_len; ++i) record_[offset + i] = 0;
    for (u32 i = 0; i < len; ++i) record_[offset + i] = static_cast<u8>(bytes[i]);
}

BoardDataBuilder &BoardDataBuilder::code(const char *text) {
    put_text(kBdCodeOffset, kBdCodeLen, text, text_len(text), true);
    return *this;
}

BoardDataBuilder &BoardDataBuilder::code_bytes(const char *bytes, u32 len) {
    put_text(kBdCodeOffset, kBdCodeLen, bytes, bytes ? len : 0, false);
    return *this;
}

BoardDataBuilder &BoardDataBuilder::serial(const char *text, bool terminated) {
    put_text(kBdSerialOffset, kBdSerialLen, text, text_len(text), terminated);
    return *this;
}

BoardDataBuilder &BoardDataBuilder::mac(const u8 *mac6) {
    for (u32 i = 0; i < kBdMacLen; ++i) record_[kBdMacOffset + i] = mac6 ? mac6[i] : 0;
    return *this;
}

BoardDataBuilder &BoardDataBuilder::rev(u16 rev) {
    // CPU byte order: the module reads the field as a native u16.
    const u8 lo = static_cast<u8>(rev & 0xFF);
    // For 0x0102 the bytes are 01 02 on a big-endian CPU and 02 01 otherwise.
    const u8 hi = static_cast<u8>(rev >> 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    record_[kBdRevOffset] = hi;
    record_[kBdRevOffset + 1] = lo;
#else
    record_[kBdRevOffset] = lo;
    record_[kBdRevOffset + 1] = hi;
#endif
    return *this;
}

BoardDataBuilder &BoardDataBuilder::kern_idx(u8 idx) {
    record_[kBdKernIdxOffset] = idx;
    return *this;
}

}  // namespace hw
