#include <gtest/gtest.h>

#include <string>

#include "conversion_harness.h"

namespace {

struct Countdown {
  int calls = 0;
  int fireOnCall = 0;  // 0: never fires
};

bool CountdownFires(void *context) {
  auto *countdown = static_cast<Countdown *>(context);
  ++countdown->calls;
  return countdown->calls == countdown->fireOnCall;
}

constexpr std::size_t documentBytes = 1 << 20;

// Documents of about 1 MiB: one long plain run, one long raw run, and many
// short groups and control words.
std::string PlainRunDocument() { return "{" + std::string(documentBytes, 'a') + "}"; }
std::string RawRunDocument() {
  return "{\\bin" + std::to_string(documentBytes) + " " + std::string(documentBytes, '}') + "}";
}
std::string GroupsDocument() {
  std::string document = "{";
  while (document.size() < documentBytes) document += "{\\b x\\par}";
  return document + "}";
}

struct DocumentMaker {
  const char *name;
  std::string (*make)();
};

void PrintTo(const DocumentMaker &maker, std::ostream *os) { *os << maker.name; }

class Interrupt : public testing::TestWithParam<DocumentMaker> {};

TEST_P(Interrupt, PendingInterruptStopsTheConversion) {
  const std::string document = GetParam().make();
  Countdown countdown{0, 3};
  const RtfInterruptCheck check{CountdownFires, &countdown};
  EXPECT_EQ(RunConversion(document, -1, &check).code, ecInterrupted);
  EXPECT_EQ(countdown.calls, 3);

  // The next conversion is not affected.
  EXPECT_EQ(RunConversion("{\\rtf1 after}", -1).text, "after");
}

TEST_P(Interrupt, QuietCheckChangesNothingAndRunsAtABoundedInterval) {
  const std::string document = GetParam().make();
  const ConversionResult unchecked = RunConversion(document, -1);
  Countdown countdown;
  const RtfInterruptCheck check{CountdownFires, &countdown};
  const ConversionResult checked = RunConversion(document, -1, &check);
  EXPECT_EQ(checked.code, unchecked.code);
  EXPECT_EQ(checked.text, unchecked.text);
  const int intervals = static_cast<int>(document.size() / rtfInterruptCheckInterval);
  EXPECT_GE(countdown.calls, intervals - 1);
  EXPECT_LE(countdown.calls, intervals + 1);
}

INSTANTIATE_TEST_SUITE_P(Documents, Interrupt, testing::Values(DocumentMaker{"plain_run", PlainRunDocument},
                                                         DocumentMaker{"raw_run", RawRunDocument},
                                                         DocumentMaker{"groups", GroupsDocument}));

TEST(Interrupt, LimitStopsBeforeAnyCheck) {
  Countdown countdown{0, 1};
  const RtfInterruptCheck check{CountdownFires, &countdown};
  EXPECT_EQ(RunConversion(PlainRunDocument(), 3, &check).text, "aaaaaaaa ...");
  EXPECT_EQ(countdown.calls, 0);
}

}  // namespace
