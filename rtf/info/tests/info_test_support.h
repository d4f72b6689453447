// Runs the engine as the SQL layer does and gives the JSON text.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "rtf/info/info_json.h"
#include "rtf/info/rtf_info.h"

inline RtfInfo ReadInfo(std::string_view document, RtfInputForm form = RtfInputForm::kText)
{
    RtfInfo info;
    // The length goes along with the pointer, so the view needs no terminator and may hold zero
    // bytes.
    const RtfReaderStatus status =
        ReadRtfInfo(document.data(), document.size(), {form, {}, nullptr}, {nullptr, nullptr}, info);
    // A failed expectation does not stop the helper: the caller still gets whatever was read and
    // its own checks run too.
    EXPECT_EQ(status, RtfReaderStatus::kOk);
    return info;
}

inline std::string InfoJson(std::string_view document, RtfInputForm form = RtfInputForm::kText)
{
    return RtfInfoToJson(ReadInfo(document, form));
}

inline std::string ReadFixture(const std::string &name)
{
    // Binary mode keeps line endings as stored, so byte offsets match the fixture.
    std::ifstream file(std::string(RTF_INFO_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
