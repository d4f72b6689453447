#include "info_hyperlink.h"

#include <cstddef>

namespace rtf_info {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads the instruction a token at a time: a quoted argument, a switch
// (\ and its letter) or a run of other characters.
class InstructionTokens {
 public:
  explicit InstructionTokens(std::string_view text) : text_(text) {}

  struct Token {
    std::string text;
    bool is_switch = false;
  };

  std::optional<Token> Next() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    if (at_ == text_.size()) return std::nullopt;
    Token token;
    if (text_[at_] == '"') {
      ++at_;
      while (at_ < text_.size() && text_[at_] != '"') {
        if (text_[at_] == '\\' && at_ + 1 < text_.size() && (text_[at_ + 1] == '\\' || text_[at_ + 1] == '"')) ++at_;
        token.text += text_[at_++];
      }
      if (at_ < text_.size()) ++at_;  // the closing quote
      return token;
    }
    if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
      // The switch is the backslash and one character, whole.
      token.is_switch = true;
      token.text = AsciiLower(text_[at_ + 1]);
      at_ += 2;
      while (at_ < text_.size() && (static_cast<unsigned char>(text_[at_]) & 0xC0) == 0x80) ++at_;
      return token;
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != '"') ++at_;
    token.text.assign(text_.substr(start, at_ - start));
    return token;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool IsHyperlinkName(std::string_view name) {
  static constexpr std::string_view kName = "hyperlink";
  if (name.size() != kName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiLower(name[i]) != kName[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> HyperlinkTarget(std::string_view instruction) {
  InstructionTokens tokens(instruction);
  const std::optional<InstructionTokens::Token> name = tokens.Next();
  if (!name || name->is_switch || !IsHyperlinkName(name->text)) return std::nullopt;
  std::optional<std::string> address;
  std::optional<std::string> place;
  while (std::optional<InstructionTokens::Token> token = tokens.Next()) {
    if (!token->is_switch) {
      if (!address) address = std::move(token->text);
      continue;
    }
    // \l names a place, \o a tooltip and \t a target frame, each with an
    // argument; \m and \n stand alone.
    const char letter = token->text[0];
    if (letter == 'l' || letter == 'o' || letter == 't') {
      std::optional<InstructionTokens::Token> argument = tokens.Next();
      if (letter == 'l' && argument && !argument->is_switch) place = std::move(argument->text);
    }
  }
  std::string target = address.value_or(std::string());
  if (place) target += "#" + *place;
  if (target.empty()) return std::nullopt;
  return target;
}

}  // namespace rtf_info
