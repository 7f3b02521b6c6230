// SPDX-License-Identifier: LicenseRef-Proprietary
// A JSON writer into Text: commas and nesting kept here, strings escaped.
#pragma once

#include "zorvctl/text.h"

namespace zorvctl {

class Json {
public:
    explicit Json(Text &t) : t_(t) {}
    Json &obj();
    Json &end_obj();
    Json &arr();
    Json &end_arr();
    Json &key(const char *k);
    Json &str(const char *s);
    Json &str(const char *s, usize n);
    Json &str_or_null(const char *s) { return s ? str(s) : null(); }
    Json &num(long v);
    Json &boolean(bool b);
    Json &null();

private:
    void value_start();
    void quote(const char *s, usize n);
    static constexpr int kMaxDepth = 16;
    Text &t_;
    bool first_[kMaxDepth] = {};
    int depth_ = 0;
    bool after_key_ = false;
};

}  // namespace zorvctl
