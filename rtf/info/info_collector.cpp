#include "info_collector.h"

#include <iterator>
#include <utility>

#include "info_hyperlink.h"
#include "info_language.h"

namespace rtf_info {

namespace {

// The picture kinds by the control word that names a picture's format; a
// picture without one is "unknown".
struct PictureKind {
  std::string_view keyword;
  const char *kind;
};
constexpr PictureKind kPictureKinds[] = {
    {"", "unknown"},      {"pngblip", "png"},  {"jpegblip", "jpeg"}, {"emfblip", "emf"},    {"wmetafile", "wmf"},
    {"macpict", "pict"}, {"dibitmap", "dib"}, {"wbitmap", "bmp"},   {"pmmetafile", "os2"},
};

struct NamedTarget {
  std::string_view keyword;
  int target;
};

}  // namespace

void InfoCollector::GroupOpened() { ++depth_; }

void InfoCollector::GroupClosed() {
  if (depth_ == capture_.depth) EndCapture();
  if (depth_ == time_depth_) EndTime();
  if (depth_ == picture_depth_) {
    ++picture_counts_[picture_kind_];
    picture_depth_ = -1;
  }
  if (depth_ == alternate_picture_depth_) alternate_picture_depth_ = -1;
  if (depth_ == starred_depth_) starred_depth_ = -1;
  if (depth_ == unicode_alternate_depth_) unicode_alternate_depth_ = -1;
  if (depth_ == ansi_alternate_depth_) ansi_alternate_depth_ = -1;
  if (depth_ == info_depth_) info_depth_ = -1;
  --depth_;
  if (depth_ == 0) complete_ = true;
}

void InfoCollector::Text(std::string_view utf8) {
  if (capture_.target != kNoCapture) capture_.text.append(utf8);
}

void InfoCollector::StartCapture(CaptureTarget target) {
  if (capture_.target != kNoCapture) return;  // a capture inside another adds to it
  capture_.target = target;
  capture_.depth = depth_;
  capture_.text.clear();
}

std::optional<std::string> &InfoCollector::TextFor(CaptureTarget target) {
  switch (target) {
    case kTitle: return info_.title;
    case kSubject: return info_.subject;
    case kAuthor: return info_.author;
    case kManager: return info_.manager;
    case kCompany: return info_.company;
    case kOperator: return info_.operator_name;
    case kCategory: return info_.category;
    case kKeywords: return info_.keywords;
    case kComment: return info_.comment;
    case kDocComment: return info_.doccomm;
    case kHyperlinkBase: return info_.hlinkbase;
    default: return info_.generator;
  }
}

void InfoCollector::EndCapture() {
  const CaptureTarget target = capture_.target;
  capture_.target = kNoCapture;
  capture_.depth = -1;
  if (target == kFieldInstruction) {
    if (std::optional<std::string> link = HyperlinkTarget(capture_.text)) info_.hyperlinks.push_back(std::move(*link));
    return;
  }
  if (target == kGenerator && !capture_.text.empty() && capture_.text.back() == ';') capture_.text.pop_back();
  // The first of a repeated text is the document's: a writer that repeats
  // one puts the person who wrote the document before the one who saved it.
  std::optional<std::string> &text = TextFor(target);
  if (!text) text = std::move(capture_.text);
  capture_.text = std::string();
}

void InfoCollector::EndTime() {
  std::optional<std::string> iso = IsoLocalDateTime(time_);
  switch (time_target_) {
    case kCreated: info_.created = std::move(iso); break;
    case kRevised: info_.revised = std::move(iso); break;
    case kPrinted: info_.printed = std::move(iso); break;
    case kBackedUp: info_.backed_up = std::move(iso); break;
    case kNoTime: break;
  }
  time_target_ = kNoTime;
  time_depth_ = -1;
}

void InfoCollector::ControlWord(std::string_view name, std::int64_t parameter, bool has_parameter, bool starred) {
  if (starred && starred_depth_ < 0) starred_depth_ = depth_;
  if (name == "upr" && ansi_alternate_depth_ < 0) {
    ansi_alternate_depth_ = depth_;
    return;
  }
  if (name == "ud" && ansi_alternate_depth_ >= 0 && unicode_alternate_depth_ < 0) {
    unicode_alternate_depth_ = depth_;
    return;
  }
  if (info_depth_ >= 0) {
    InfoWord(name, parameter, has_parameter);
    return;
  }
  if (name == "info") {
    info_depth_ = depth_;
  } else if (name == "generator") {
    StartCapture(kGenerator);
  } else if (name == "fldinst") {
    StartCapture(kFieldInstruction);
  } else if (name == "field") {
    ++info_.fields;
  } else if (name == "ansicpg") {
    if (has_parameter && parameter > 0 && parameter <= 0xFFFF) info_.code_page = static_cast<std::int32_t>(parameter);
  } else if (name == "ansi") {
    info_.code_page = 1252;
  } else if (name == "mac") {
    info_.code_page = 10000;
  } else if (name == "pc") {
    info_.code_page = 437;
  } else if (name == "pca") {
    info_.code_page = 850;
  } else if (name == "deflang") {
    if (has_parameter && parameter >= 0 && parameter <= 0xFFFF) {
      info_.default_language = static_cast<std::int32_t>(parameter);
      const std::string_view tag = LanguageTagForLcid(parameter);
      info_.language_tag = tag.empty() ? std::nullopt : std::optional<std::string>(tag);
    }
  } else {
    PictureWord(name);
    if (starred_depth_ < 0) TableWord(name, parameter);
    // The document statistics are written inside \info, but are taken
    // wherever a writer put them.
    InfoWord(name, parameter, has_parameter);
  }
}

void InfoCollector::InfoWord(std::string_view name, std::int64_t parameter, bool has_parameter) {
  static constexpr NamedTarget kTexts[] = {
      {"title", kTitle},       {"subject", kSubject},       {"author", kAuthor},     {"manager", kManager},
      {"company", kCompany},   {"operator", kOperator},     {"category", kCategory}, {"keywords", kKeywords},
      {"comment", kComment},   {"doccomm", kDocComment},    {"hlinkbase", kHyperlinkBase},
  };
  static constexpr NamedTarget kTimes[] = {
      {"creatim", kCreated}, {"revtim", kRevised}, {"printim", kPrinted}, {"buptim", kBackedUp}};
  struct NamedNumber {
    std::string_view keyword;
    std::optional<std::int64_t> RtfInfo::*field;
  };
  static constexpr NamedNumber kNumbers[] = {
      {"version", &RtfInfo::version},     {"vern", &RtfInfo::internal_version}, {"edmins", &RtfInfo::editing_minutes},
      {"nofpages", &RtfInfo::pages},      {"nofwords", &RtfInfo::words},        {"nofchars", &RtfInfo::characters},
      {"nofcharsws", &RtfInfo::characters_with_spaces}, {"id", &RtfInfo::id},
  };
  using DateField = std::optional<std::int64_t> RtfDateTime::*;
  struct NamedDateField {
    std::string_view keyword;
    DateField field;
  };
  static constexpr NamedDateField kDateFields[] = {
      {"yr", &RtfDateTime::year},  {"mo", &RtfDateTime::month},   {"dy", &RtfDateTime::day},
      {"hr", &RtfDateTime::hour}, {"min", &RtfDateTime::minute}, {"sec", &RtfDateTime::second},
  };

  for (const NamedNumber &number : kNumbers) {
    if (name == number.keyword) {
      if (has_parameter) info_.*number.field = parameter;
      return;
    }
  }
  if (info_depth_ < 0) return;
  if (time_target_ != kNoTime) {
    for (const NamedDateField &date_field : kDateFields) {
      if (name == date_field.keyword) {
        if (has_parameter) time_.*date_field.field = parameter;
        return;
      }
    }
  }
  for (const NamedTarget &text : kTexts) {
    if (name == text.keyword) {
      const bool ansi_alternate = ansi_alternate_depth_ >= 0 && unicode_alternate_depth_ < 0;
      if (!ansi_alternate) StartCapture(static_cast<CaptureTarget>(text.target));
      return;
    }
  }
  for (const NamedTarget &time : kTimes) {
    if (name == time.keyword && time_target_ == kNoTime) {
      time_target_ = static_cast<TimeTarget>(time.target);
      time_depth_ = depth_;
      time_ = RtfDateTime{};
      return;
    }
  }
}

void InfoCollector::PictureWord(std::string_view name) {
  if (name == "nonshppict") {
    if (alternate_picture_depth_ < 0) alternate_picture_depth_ = depth_;
    return;
  }
  if (name == "pict") {
    if (alternate_picture_depth_ < 0 && picture_depth_ < 0) {
      picture_depth_ = depth_;
      picture_kind_ = 0;
    }
    return;
  }
  if (picture_depth_ != depth_ || picture_kind_ != 0) return;
  for (std::size_t kind = 1; kind < std::size(kPictureKinds); ++kind) {
    if (name == kPictureKinds[kind].keyword) {
      picture_kind_ = kind;
      return;
    }
  }
}

// A table is a run of rows: it begins with a row (\trowd, or a paragraph
// in a table) outside a table, and ends at a paragraph mark outside one.
void InfoCollector::TableWord(std::string_view name, std::int64_t parameter) {
  if (name == "trowd" || name == "intbl" || (name == "itap" && parameter > 0)) {
    if (name != "trowd") paragraph_in_table_ = true;
    if (!in_table_) {
      in_table_ = true;
      ++info_.tables;
    }
  } else if (name == "pard" || (name == "itap" && parameter <= 0)) {
    paragraph_in_table_ = false;
  } else if (name == "par") {
    if (!paragraph_in_table_) in_table_ = false;
  }
}

void InfoCollector::Finish(RtfInfo &info) {
  // Whatever is still open at the end keeps what it gathered.
  if (capture_.target != kNoCapture) EndCapture();
  if (time_target_ != kNoTime) EndTime();
  if (picture_depth_ >= 0) ++picture_counts_[picture_kind_];
  info_.complete = complete_;
  for (std::size_t kind = 1; kind <= std::size(kPictureKinds); ++kind) {
    const std::size_t index = kind % std::size(kPictureKinds);  // "unknown" last
    if (picture_counts_[index] > 0) info_.pictures.push_back({kPictureKinds[index].kind, picture_counts_[index]});
  }
  info_.is_rtf = true;
  info = std::move(info_);
}

}  // namespace rtf_info
