#include "html_link.h"

#include <cstddef>

namespace rtf_html {

namespace {

bool IsFieldSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool IsAsciiControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads a field argument: a quoted string (quotes may be straight or
// curly, the latter as their UTF-8), or a run up to white space.
class ArgumentReader {
 public:
  explicit ArgumentReader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipSpace();
    return position_ >= text_.size();
  }

  // The next argument; *is_switch says whether it was a bare \x switch.
  std::string_view Next(bool *is_switch) {
    SkipSpace();
    *is_switch = false;
    if (position_ >= text_.size()) return {};
    if (text_[position_] == '"') {
      const std::size_t start = ++position_;
      const std::size_t close = text_.find('"', start);
      const std::size_t stop = close == std::string_view::npos ? text_.size() : close;
      position_ = close == std::string_view::npos ? text_.size() : close + 1;
      return text_.substr(start, stop - start);
    }
    for (const std::string_view quote : {std::string_view("\xE2\x80\x9C"), std::string_view("\xE2\x80\x9D")}) {
      if (text_.substr(position_).starts_with(quote)) {
        const std::size_t start = position_ + quote.size();
        std::size_t stop = text_.find("\xE2\x80\x9D", start);
        if (stop == std::string_view::npos) stop = text_.size();
        position_ = stop == text_.size() ? stop : stop + 3;
        return text_.substr(start, stop - start);
      }
    }
    const std::size_t start = position_;
    while (position_ < text_.size() && !IsFieldSpace(text_[position_])) ++position_;
    const std::string_view word = text_.substr(start, position_ - start);
    *is_switch = word.size() >= 2 && word[0] == '\\';
    return word;
  }

 private:
  void SkipSpace() {
    while (position_ < text_.size() && IsFieldSpace(text_[position_])) ++position_;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

bool IsAllowedTarget(std::string_view target) {
  for (const char c : target) {
    if (IsAsciiControl(static_cast<unsigned char>(c))) return false;
  }
  const std::size_t delimiter = target.find_first_of(":/?#");
  if (delimiter == std::string_view::npos || target[delimiter] != ':') return true;  // relative
  const std::string_view scheme = target.substr(0, delimiter);
  std::string lowered;
  for (const char c : scheme) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                         c == '-' || c == '.';
    if (!allowed) return false;
    lowered += Lower(c);
  }
  return lowered == "http" || lowered == "https" || lowered == "mailto";
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && (IsFieldSpace(text.front()) || IsAsciiControl(static_cast<unsigned char>(text.front()))))
    text.remove_prefix(1);
  while (!text.empty() && (IsFieldSpace(text.back()) || IsAsciiControl(static_cast<unsigned char>(text.back()))))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> HyperlinkTarget(std::string_view instruction) {
  if (instruction.size() > kMaxLinkTarget) return std::nullopt;
  ArgumentReader reader(instruction);
  bool is_switch = false;
  const std::string_view name = reader.Next(&is_switch);
  if (name.size() != 9) return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Lower(name[i]) != "hyperlink"[i]) return std::nullopt;
  }
  std::string_view address;
  std::string_view bookmark;
  bool have_address = false;
  while (!reader.AtEnd()) {
    const std::string_view argument = reader.Next(&is_switch);
    if (!is_switch) {
      if (!have_address) {
        address = argument;
        have_address = true;
      }
      continue;
    }
    // \l names a bookmark; \o, \t and \m take an argument that is not a target.
    const char option = Lower(argument[1]);
    if (option == 'l' || option == 'o' || option == 't') {
      if (reader.AtEnd()) break;
      bool next_is_switch = false;
      const std::string_view value = reader.Next(&next_is_switch);
      if (option == 'l' && !next_is_switch) bookmark = value;
    }
  }
  address = TrimSpace(address);
  bookmark = TrimSpace(bookmark);
  if (address.empty() && bookmark.empty()) return std::nullopt;
  std::string target(address);
  if (!bookmark.empty()) {
    target += '#';
    target += bookmark;
  }
  if (!IsAllowedTarget(target)) return std::nullopt;
  return target;
}

}  // namespace rtf_html
