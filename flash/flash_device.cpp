// SPDX-License-Identifier: LicenseRef-Proprietary
// The record and both buffers are the caller's: they are reached only
// through the checked user copies, with no lock held, and the read routines
// see only the handler's own storage.
#include "flash/flash_device.h"

#include "flash/flash_read.h"
#include "platform/errno.h"

namespace zorv {

namespace {

// Copies one field of the caller's record in; false when it faults.
bool read_field(zk_uptr arg, zk_size_t offset, u32 *out) {
    return zk_copy_from_user(out, arg + offset, sizeof *out) == 0;
}

bool write_status(zk_uptr arg, s32 status) {
    return zk_copy_to_user(arg + ZK_OFFSETOF(flash_cmd_arg, status), &status, sizeof status) == 0;
}

long get_id(zk_uptr arg) {
    u32 id_buf;
    if (!read_field(arg, ZK_OFFSETOF(flash_cmd_arg, id_buf), &id_buf)) return -ZK_EFAULT;

    const u32 v = flash_read_id();
    if (v == 0) return write_status(arg, kFlashStatusFailed) ? 0 : -ZK_EFAULT;

    if (!write_status(arg, kFlashStatusOk)) return -ZK_EFAULT;
    u8 bytes[kFlashIdBytes];
    for (u32 i = 0; i < kFlashIdBytes; ++i)
        bytes[i] = static_cast<u8>(v >> (kByteBits * (kFlashIdBytes - 1 - i)));
    return zk_copy_to_user(zk_user_address(id_buf), bytes, sizeof bytes) == 0 ? 0 : -ZK_EFAULT;
}

// The record read answers its length, 0 for a record without its signature
// or -1 for a read that did not finish: only a length is copied out.
bool flash_record_result_ok(s32 n) { return n >= 1 && n <= kFlashRecordLen; }

long get_data(zk_uptr arg) {
    u32 data_buf;
    if (!read_field(arg, ZK_OFFSETOF(flash_cmd_arg, data_buf), &data_buf)) return -ZK_EFAULT;

    u8 record[kFlashRecordLen];
    const s32 n = flash_read_data(record, kFlashRecordLen);
    if (!flash_record_result_ok(n)) return write_status(arg, kFlashStatusFailed) ? 0 : -ZK_EFAULT;

    if (!write_status(arg, kFlashStatusOk)) return -ZK_EFAULT;
    return zk_copy_to_user(zk_user_address(data_buf), record, static_cast<unsigned long>(n)) == 0
               ? 0
               : -ZK_EFAULT;
}

}  // namespace

s32 flash_cmd_major = kFlashCmdMajor;

long flash_cmd_ioctl(zk_file *, unsigned int cmd, unsigned long arg) {
    switch (cmd) {
    case FLASH_CMD_GET_ID:
        return get_id(zk_user_address(arg));
    case FLASH_CMD_GET_DATA:
        return get_data(zk_user_address(arg));
    default:
        return 0;  // the record is neither read nor written
    }
}

const zk_file_operations flash_cmd_fops = {flash_cmd_ioctl};

}  // namespace zorv
