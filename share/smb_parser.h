// Reader of the file-share sections of a Samba configuration file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace smb {

struct SharedFolder {
    std::string name;
    std::string path;
    std::string comment;
    bool browseable = true;
    bool readOnly = true;
    // Keys outside the recognised set, lower-cased, with the value of their
    // last line in the section.
    std::map<std::string, std::string> otherParameters;
};

class SmbConfParser {
public:
    explicit SmbConfParser(const std::string &configPath);

    // True when the file was opened; then the share list is rebuilt from it.
    // False (with a line on standard error) leaves the earlier list in place.
    bool parse();

    const std::vector<SharedFolder> &getSharedFolders() const;

    // A copy of the first share whose name equals `name` byte for byte.
    std::optional<SharedFolder> getShare(const std::string &name) const;

    // Report of all shares on standard output.
    void printShares() const;

    std::string trim(const std::string &text) const;
    bool isSection(const std::string &line, std::string &name) const;
    bool isKeyValue(const std::string &line, std::string &key, std::string &value) const;
    bool isSpecialSection(const std::string &name) const;
    bool parseBool(const std::string &value) const;

private:
    void applyKeyValue(SharedFolder &share, const std::string &key, const std::string &value) const;

    std::string configPath;
    std::vector<SharedFolder> sharedFolders;
};

}  // namespace smb
