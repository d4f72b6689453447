// The text reader for outputs other than the plain text: the groups and
// control words it reads, and the text of whatever groups the output asks
// for, decoded exactly as the document's text is (\uN with its fallbacks,
// the code pages of \ansicpg and the fonts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtf_to_text.h"

namespace rtf_text {

class ReaderEvents {
 public:
  virtual void GroupOpened() = 0;
  virtual void GroupClosed() = 0;
  // A control word the reader acted on, not one it skipped as the fallback
  // of \uN; `starred` when it follows \*. Control symbols are not handed on.
  virtual void ControlWord(std::string_view name, std::int64_t parameter, bool has_parameter, bool starred) = 0;
  // Whether the text of the current group is wanted, in whatever
  // destination it is; text the document hides with \v is never handed on.
  virtual bool WantsText() const = 0;
  // Text of wanted groups, valid UTF-8, in pieces that end at group and
  // control word boundaries.
  virtual void Text(std::string_view utf8) = 0;

 protected:
  ~ReaderEvents() = default;
};

enum class EventsRead : std::uint8_t { kNotRtf, kRead, kInterrupted };

// Reads a document as RtfToText does, into `events`. kNotRtf (and no
// events) for a value RtfToText would copy as plain text. Only
// std::bad_alloc can leave.
// The options' input form, interrupt check and code page table apply; its
// output capacity does not.
EventsRead ReadRtfEvents(const char *input, std::size_t length, const RtfToTextOptions &options,
                         ReaderEvents &events);

}  // namespace rtf_text
