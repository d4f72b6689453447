// RtfInfo as a JSON object, the text that the SQL layer turns into jsonb.
#pragma once

#include <string>

#include "rtf_info.h"

// UTF-8 JSON text of one object; a value that is absent has no key. Only
// the characters JSON requires are escaped, so the text keeps the
// document's characters as they are.
std::string RtfInfoToJson(const RtfInfo &info);
