// The last step of a write that may not replace: a rename that fails with EEXIST when the
// new name exists (renameat2 with RENAME_NOREPLACE on Linux). Where the kernel or the file
// system cannot do that (EINVAL, ENOSYS) the safe writer links the temporary file to the
// target, which cannot exist twice either, and removes the temporary name. The writer calls
// the rename through a pointer, so that a test can stand in for such a system.
#pragma once

namespace rastra {

// Returns 0, or -1 with errno set, as rename does.
using NoReplaceRenameFn = int (*)(const char* from, const char* to);

// Makes the safe writer use `rename` (null: the system's again); returns the one used
// before. Not for use while another thread writes.
NoReplaceRenameFn SetNoReplaceRename(NoReplaceRenameFn rename);

} // namespace rastra
