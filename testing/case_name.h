// Names the cases of a parameterised test after their `name` member, so that
// a test's name says which case it runs and is the same in every build (the
// default is the case's index, which CTest would replace by the case's bytes).
#pragma once

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case> &info) const
    {
        return info.param.name;
    }
};
