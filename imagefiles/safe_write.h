// Writing a file without ever leaving a damaged one behind: the new content
// goes to a fresh temporary file beside the target, created with O_EXCL and
// written through the descriptor that created it (never reopened by name),
// which takes the target's name only after it was written, synced and closed
// without error. Without permission to replace, the last step cannot replace
// a file that exists at that moment, whoever made it meanwhile.
#pragma once

#include <cstdio>
#include <string>

namespace rastra {

enum class Replace { No, Yes };

// How a writer treats its target: whether an existing file may be replaced.
struct WriteTarget {
    Replace replace = Replace::No;
};

// The last failed write of this thread (write_failure.h) in a user's words: "OUTPUT
// exists" when the target was there and could not be replaced, else "cannot write
// OUTPUT: the system's reason".
std::string DescribeWriteFailure(const std::string& output);

class SafeWrite {
public:
    explicit SafeWrite(const std::string& target, Replace replace = Replace::No);
    // Removes the temporary file unless Commit succeeded.
    ~SafeWrite();
    SafeWrite(const SafeWrite&) = delete;
    SafeWrite& operator=(const SafeWrite&) = delete;

    // Creates the empty temporary file. False when the target exists and may
    // not be replaced, or cannot be replaced (not a writable regular file), or
    // its directory takes no new file.
    bool Begin();
    // The stream on the temporary file's descriptor, opened at the first call
    // and owned here (closed by Commit or Discard); null before Begin.
    std::FILE* Stream();
    // Puts the written temporary file in the target's place: flushes, syncs
    // and closes it, passes an existing target's permission bits on, and
    // renames it, with Replace::No only where no file of that name exists.
    // False (the temporary file removed, the target untouched) when any step
    // fails or the temporary name no longer names the file written; every
    // failure notes its reason (write_failure.h), EEXIST for an existing target.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();
    // Discard after the writing failed: notes errno (EIO when it holds none) as
    // the reason. Returns false.
    bool Abort();

    const std::string& TempName() const { return m_sTemp; }

private:
    bool Fail(int error);
    bool MoveIntoPlace();

    std::string m_sTarget;
    Replace m_Replace;
    std::string m_sTemp;
    int m_nFd = -1;
    std::FILE* m_pStream = nullptr;
    bool m_bTargetExisted = false;
    unsigned m_nTargetMode = 0;
};

// Flushes and closes a stream written with stdio; false when any write
// failed, the buffered rest could not be written or closing failed.
bool CloseChecked(std::FILE* stream);

} // namespace rastra
