// The system's reason the last failed write of this thread failed, so a front end can say
// "cannot write OUTPUT: No space left on device" where the writers only answer false. The
// safe writer notes it at the step that failed; nothing else is kept.
#pragma once

#include <string>

namespace rastra {

// Forgets the last reason; a write starts with this.
void ClearWriteFailure();
// Keeps the error number of a failed step, unless an earlier step of this write failed
// already (the first failure is the cause). 0 is ignored.
void NoteWriteFailure(int error);
// The reason in the system's words, empty when none was noted.
std::string LastWriteFailure();
// The error number noted, 0 when none was.
int LastWriteFailureError();

} // namespace rastra
