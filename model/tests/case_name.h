#pragma once
// Names of the cases of a parameterised test, made from each case's description (`what`) so the
// test list reads "Table/SimPregnancy.X/ewes_with_their_lambs" rather than a dump of its bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace case_name {

// Letters and digits kept; every other run of characters becomes one underscore, none at the ends.
inline std::string FromWhat(std::string_view what) {
    std::string name;
    bool gap = false;
    for (const char ch : what) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            if (gap && !name.empty()) name += '_';
            name += ch;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

// The name generator to give INSTANTIATE_TEST_SUITE_P for a case type with a `what` field.
struct ByWhat {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return FromWhat(info.param.what);
    }
};

}  // namespace case_name
