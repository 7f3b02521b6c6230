// SPDX-License-Identifier: LicenseRef-Proprietary
// Fixed-width types for the hardware models, which build without any
// system header so that they can also run inside a kernel.
#pragma once

namespace hw {

using u8 = __UINT8_TYPE__;
using u16 = __UINT16_TYPE__;
using u32 = __UINT32_TYPE__;
using u64 = __UINT64_TYPE__;
using s32 = __INT32_TYPE__;
using size_t = __SIZE_TYPE__;

}  // namespace hw
