// Replacing a file without ever leaving a damaged one behind: the new content
// is written to a fresh temporary file beside the target, which takes the
// target's place (by rename) only after it was written and closed without error.
#pragma once

#include <cstdio>
#include <string>

namespace rastra {

class SafeWrite {
public:
    explicit SafeWrite(const std::string& target);
    // Removes the temporary file unless Commit succeeded.
    ~SafeWrite();
    SafeWrite(const SafeWrite&) = delete;
    SafeWrite& operator=(const SafeWrite&) = delete;

    // Creates the empty temporary file. False when the target cannot be
    // replaced (an existing target that is not a writable regular file) or
    // its directory takes no new file.
    bool Begin();
    // The path the caller writes to (with fopen "wb") and closes before Commit.
    const std::string& TempName() const { return m_sTemp; }
    // Puts the written, closed temporary file in the target's place; an
    // existing target passes its permission bits on. False (and the
    // temporary file removed, the target untouched) when that fails.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    std::string m_sTarget;
    std::string m_sTemp;
    bool m_bTargetExists = false;
    unsigned m_nTargetMode = 0;
};

// Flushes and closes a stream written with stdio; false when any write
// failed, the buffered rest could not be written or closing failed.
bool CloseChecked(std::FILE* stream);

} // namespace rastra
