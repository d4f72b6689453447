/*
 * Prepares the fuzzing process before the first input: it extends the command line, creates a
 * private directory and registers its removal. Each write then replaces the contents of the same
 * file. ScratchConfig may be called only after LLVMFuzzerInitialize has made the object it hands
 * out.
 */
#include "share/fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

std::string scratchDirectory;
std::string scratchPath;
std::unique_ptr<ScratchFile> scratchConfig;

void RemoveScratch()
{
    // The file goes first because rmdir removes only an empty directory.
    unlink(scratchPath.c_str());
    rmdir(scratchDirectory.c_str());
}

void SilenceTargetOutput(int *argc, char ***argv)
{
    // Static, like the vector below, because argv still points at both after the return.
    static char closeBothStreams[] = "-close_fd_mask=3";
    static std::vector<char *> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, closeBothStreams);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    SilenceTargetOutput(argc, argv);
    scratchConfig = std::make_unique<ScratchFile>();
    return 0;
}

const ScratchFile &ScratchConfig()
{
    return *scratchConfig;
}

ScratchFile::ScratchFile()
{
    char pattern[] = "/tmp/quorvale-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        abort();
    scratchDirectory = pattern;
    scratchPath = scratchDirectory + "/smb.conf";
    filePath = scratchPath;
    // An exit handler takes no arguments, so it finds the paths in the file-wide strings.
    atexit(RemoveScratch);
}

void ScratchFile::write(const std::uint8_t *data, std::size_t size) const
{
    std::FILE *file = std::fopen(filePath.c_str(), "wb");
    if (file == nullptr)
        abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        abort();
    std::fclose(file);
}
