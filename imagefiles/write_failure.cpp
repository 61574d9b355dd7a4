#include "imagefiles/write_failure.h"

#include <cstring>

namespace rastra {
namespace {

thread_local int t_error = 0;

} // namespace

void ClearWriteFailure() {
    t_error = 0;
}

void NoteWriteFailure(int error) {
    if (t_error == 0)
        t_error = error;
}

int LastWriteFailureError() {
    return t_error;
}

std::string LastWriteFailure() {
    return t_error == 0 ? std::string() : std::string(std::strerror(t_error));
}

} // namespace rastra
