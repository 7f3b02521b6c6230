// SPDX-License-Identifier: LicenseRef-Proprietary
#include "hw/spi_nor_flash.h"

namespace hw {

namespace {

constexpr u8 kFloating = 0xFF;  // MISO pulled up while nothing drives it
constexpr u8 kAddressBytes = 3;
constexpr u8 kSfdpDummyBytes = 1;
constexpr u32 kIdBytes = 3;
constexpr u32 kAddressMask = 0xFFFFFFu;
constexpr u8 kErased = 0xFF;

// The table a freshly made chip carries: the SFDP header (signature,
// revision 1.6, one parameter header), the header of the basic parameter
// table at 0x30, and the table's first dwords. Everything else reads 0xFF.
constexpr u8 kDefaultSfdpHead[] = {
    'S',  'F',  'D',  'P',  0x06, 0x01, 0x00, 0xFF,  // header
    0x00, 0x06, 0x01, 0x10, 0x30, 0x00, 0x00, 0xFF,  // basic table: 16 dwords at 0x30
};
constexpr size_t kDefaultBasicAt = 0x30;
constexpr u8 kDefaultBasic[] = {
    0xE5, 0x20, 0xF1, 0xFF, 0xFF, 0xFF, 0xFF, 0x07,  // 4 KiB erase 0x20, 128 Mbit
    0x44, 0xEB, 0x08, 0x6B, 0x08, 0x3B, 0x42, 0xBB,  // fast-read modes
};

}  // namespace

void SpiNorFlash::power_on() {
    id_ = kDefaultId;
    present_ = true;
    sfdp_supported_ = true;
    fill_sfdp(kErased);
    set_sfdp(0, kDefaultSfdpHead, sizeof kDefaultSfdpHead);
    set_sfdp(kDefaultBasicAt, kDefaultBasic, sizeof kDefaultBasic);
    for (auto &b : array_) b = kErased;
    phase_ = Phase::Idle;
    source_ = Source::None;
    address_left_ = dummy_left_ = 0;
    address_ = data_pos_ = 0;
    in_byte_ = 0;
    out_byte_ = kFloating;
    bit_ = 0;
    transactions_ = 0;
    trace_len_ = 0;
    clocks_ = 0;
}

void SpiNorFlash::set_sfdp(size_t offset, const u8 *bytes, size_t n) {
    for (size_t i = 0; i < n && offset + i < kSfdpSize; ++i) sfdp_[offset + i] = bytes[i];
}

void SpiNorFlash::fill_sfdp(u8 value) {
    for (auto &b : sfdp_) b = value;
}

void SpiNorFlash::set_array(size_t offset, const u8 *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) array_[(offset + i) % kArraySize] = bytes[i];
}

void SpiNorFlash::select() {
    if (!present_) return;
    ++transactions_;
    phase_ = Phase::Command;
    source_ = Source::None;
    address_left_ = dummy_left_ = 0;
    address_ = data_pos_ = 0;
    in_byte_ = 0;
    bit_ = 0;
    trace_len_ = 0;
    clocks_ = 0;
}

void SpiNorFlash::deselect() {
    // A partly clocked byte is dropped, as the chip does on a rising select.
    phase_ = Phase::Idle;
}

u8 SpiNorFlash::clock(u8 mosi_bit) {
    if (!present_ || phase_ == Phase::Idle) return 1;
    ++clocks_;
    // The byte the chip drives is fixed when its first bit goes out: data
    // starts on the clock after the last address or dummy bit.
    if (bit_ == 0) out_byte_ = phase_ == Phase::Data ? next_out_byte() : kFloating;
    const u8 miso = (out_byte_ >> (7 - bit_)) & 1u;
    in_byte_ = static_cast<u8>((in_byte_ << 1) | (mosi_bit & 1u));
    if (++bit_ == 8) {
        bit_ = 0;
        take_byte(in_byte_);
        in_byte_ = 0;
    }
    return miso;
}

void SpiNorFlash::take_byte(u8 byte) {
    if (trace_len_ < kTraceBytes) trace_[trace_len_++] = byte;
    switch (phase_) {
    case Phase::Command:
        switch (byte) {
        case kFlashCmdReadId:
            source_ = Source::Id;
            phase_ = Phase::Data;
            break;
        case kFlashCmdReadSfdp:
            if (!sfdp_supported_) {
                phase_ = Phase::Ignore;
                break;
            }
            source_ = Source::Sfdp;
            address_left_ = kAddressBytes;
            dummy_left_ = kSfdpDummyBytes;
            phase_ = Phase::Address;
            break;
        case kFlashCmdRead:
            source_ = Source::Array;
            address_left_ = kAddressBytes;
            phase_ = Phase::Address;
            break;
        default:
            phase_ = Phase::Ignore;
            break;
        }
        break;
    case Phase::Address:
        address_ = ((address_ << 8) | byte) & kAddressMask;
        if (--address_left_ == 0) phase_ = dummy_left_ ? Phase::Dummy : Phase::Data;
        break;
    case Phase::Dummy:
        if (--dummy_left_ == 0) phase_ = Phase::Data;
        break;
    default:
        break;  // data phase: the chip ignores MOSI
    }
}

u8 SpiNorFlash::next_out_byte() {
    switch (source_) {
    case Source::Id: {
        const u32 i = data_pos_++;
        return i < kIdBytes ? static_cast<u8>(id_ >> (8 * (kIdBytes - 1 - i))) : 0;
    }
    case Source::Sfdp: {
        const u32 a = address_;
        address_ = (address_ + 1) & kAddressMask;
        return a < kSfdpSize ? sfdp_[a] : kFloating;
    }
    case Source::Array: {
        const u32 a = address_;
        address_ = (address_ + 1) & kAddressMask;
        return array_[a % kArraySize];
    }
    default:
        return kFloating;
    }
}

}  // namespace hw
