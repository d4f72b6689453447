#include <gtest/gtest.h>

#include <iostream>

#include "info_test_support.h"

namespace {

TEST(RtfInfoDump, Fixtures) {
  std::cout << InfoJson(ReadFixture("info_word_style.rtf")) << "\n";
  std::cout << InfoJson(ReadFixture("info_libreoffice.rtf")) << "\n";
}

}  // namespace
