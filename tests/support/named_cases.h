// Parameterised cases that carry a `name`: the test names and every failure message show it
// instead of the case's bytes. A test file names its cases once with
//
//     using ::korvel::test::PrintTo;   // in the namespace of its case types
//     INSTANTIATE_TEST_SUITE_P(Cases, SomeTest, ::testing::Values(...), CaseName());
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace korvel::test {

template <typename Case>
concept NamedCase = requires(const Case& c) {
    std::string(c.name);
};

// Chosen over GoogleTest's byte dump for any case with a name, once a using-declaration brings
// it into the case type's namespace.
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The last argument of INSTANTIATE_TEST_SUITE_P: each case's name as its test's name.
struct CaseName {
    template <NamedCase Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace korvel::test
