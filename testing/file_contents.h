// A whole file's bytes, for the checks that read fixtures and documents.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The bytes of the file at `path`; empty when it cannot be read, which the
// caller's comparison then shows.
inline std::string FileContents(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}
