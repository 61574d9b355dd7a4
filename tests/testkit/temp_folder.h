// Temporary folders for tests: every file a test writes goes below the system's temporary
// directory and is removed afterwards.
#pragma once

#include <string>
#include <vector>

namespace testkit {

// A fresh folder of its own, removed with everything in it (entries a test made read-only
// included) when the object goes. Throws std::runtime_error when none can be made.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // Names of the folder's entries, hidden ones included, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string m_dir;
};

// A path named `name` in a folder this process shares among its tests, made on first use
// and removed when the process ends.
std::string TempPath(const std::string& name);

} // namespace testkit
