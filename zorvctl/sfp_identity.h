// SPDX-License-Identifier: LicenseRef-Proprietary
// The SFP identity the fibre port's sfp_data prints, split into its fields.
#pragma once

#include "zorvctl/json.h"
#include "zorvctl/text.h"

namespace zorvctl {

constexpr unsigned kSfpFields = 7;
extern const char *const kSfpKeys[kSfpFields];  // connector vendor oui part rev serial date

struct SfpIdentity {
    char value[kSfpFields][32];  // trailing padding spaces dropped
};

// The seven "key=value" lines in their fixed order. A text field may hold
// any byte, a newline included, so a value ends only where the next key's
// line begins (or at the final newline).
bool parse_sfp_identity(const char *text, SfpIdentity &id);

void text_sfp_identity(Text &t, const SfpIdentity &id, const char *indent);
void json_sfp_identity(Json &j, const SfpIdentity &id);

}  // namespace zorvctl
