// What the fuzz drivers of the share path resolution share: both write
// their input to a configuration file and read it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A scratch file in a private directory under /tmp, removed at exit.
class ScratchFile {
public:
    ScratchFile();
    const std::string &path() const { return filePath; }
    void write(const std::uint8_t *data, std::size_t size) const;

private:
    std::string filePath;
};

// The drivers' configuration file, made by LLVMFuzzerInitialize (defined
// with it), which also adds -close_fd_mask=3 in front of the command line:
// the code under test writes its log lines to /dev/null while libFuzzer
// keeps its own output. A -close_fd_mask given on the command line still
// wins, as it comes later.
const ScratchFile &ScratchConfig();
