/*
 * Creates a uniquely named directory, writes test files into it and deletes the whole tree on
 * destruction.
 */
#include "share/tests/temp_directory.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

TempDirectory::TempDirectory()
{
    // A writable array, because mkdtemp replaces the X characters in place with the chosen name.
    char pattern[] = "/tmp/quorvale-share-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root = pattern;
}

TempDirectory::~TempDirectory()
{
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string TempDirectory::write(const std::string &name, const std::string &contents) const
{
    const std::string path = pathOf(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TempDirectory::pathOf(const std::string &name) const
{
    return root + "/" + name;
}
