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

// The longest value of each field: the connector's name, then the widths
// of the module's memory fields (the OUI is always "HH-HH-HH").
extern const usize kSfpWidths[kSfpFields];

enum class SfpParse {
    Fields,  // every field recovered
    NotIdentity,  // no reading of the text as the seven lines
    Ambiguous,  // more than one reading: the fields cannot be told apart
};

// The seven "key=value" lines in their fixed order. A text field is the
// module maker's data and may hold any byte but NUL, a newline and another
// key's name included, so a value ends where the next key's line begins
// within the field's width. The text is read every way the widths allow: a
// text two readings fit gives Ambiguous, and id holds nothing to show.
SfpParse parse_sfp_identity(const char *text, SfpIdentity &id);

void text_sfp_identity(Text &t, const SfpIdentity &id, const char *indent);
void json_sfp_identity(Json &j, const SfpIdentity &id);

}  // namespace zorvctl
