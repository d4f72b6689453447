// Helpers shared by the fuzz drivers of the share path resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Adds -close_fd_mask=3 in front of the command line, so the code under test
// writes its log lines to /dev/null while libFuzzer keeps its own output.
// A -close_fd_mask given on the command line still wins, as it comes later.
void SilenceTargetOutput(int *argc, char ***argv);

// A scratch file in a private directory under /tmp, removed at exit.
class ScratchFile {
public:
    ScratchFile();
    const std::string &path() const { return filePath; }
    void write(const std::uint8_t *data, std::size_t size) const;

private:
    std::string filePath;
};
