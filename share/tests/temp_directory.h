// A private directory under /tmp for configuration files written by a test,
// removed with everything in it when the object goes.
#pragma once

#include <string>

class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory &) = delete;
    TempDirectory &operator=(const TempDirectory &) = delete;

    // Writes `contents` byte for byte to the file `name` in the directory
    // and answers the file's path.
    std::string write(const std::string &name, const std::string &contents) const;

    // The path of `name` in the directory, whether or not it exists.
    std::string pathOf(const std::string &name) const;

private:
    std::string root;
};
