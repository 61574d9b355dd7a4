// The temporary files this process has created beside their targets and not yet moved into
// place or removed. Whoever creates one (the safe writer) notes it here and forgets it once
// it is gone, so that a signal handler can remove what an interrupted write leaves, and a
// batch's parent process can hear of its workers' files (and remove them when a worker dies).
#pragma once

#include <string>

namespace rastra {

void NoteTempFile(const std::string& path);
void ForgetTempFile(const std::string& path);

// Removes every noted file. Async-signal-safe: only reads the table and calls unlink.
void RemoveNotedTempFiles();

// Called (on the thread that notes or forgets) with created true after a file was noted and
// false after it was forgotten; one observer per process, null for none.
using TempFileObserver = void (*)(void* context, bool created, const std::string& path);
void SetTempFileObserver(TempFileObserver observer, void* context);

} // namespace rastra
