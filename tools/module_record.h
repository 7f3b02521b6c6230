// SPDX-License-Identifier: LicenseRef-Proprietary
// The module record of a kernel module file, as modinfo shows it: the
// "key=value" strings of its .modinfo section.
#pragma once

#include <string>

#include "tools/backend.h"

namespace console {

// The record of the ELF image (32 or 64-bit, little-endian); the first
// name, license, vermagic and depends, and every parm in file order. A
// dependency named in `hidden` is left out of depends. False when the
// image has no .modinfo section.
bool read_module_record(const std::string &image, const std::string &hidden, ModuleInfo &info);

}  // namespace console
