#include "ui/skins/shell_open.h"

#include <QDesktopServices>

namespace {

void DesktopOpen(const QUrl& target) {
    QDesktopServices::openUrl(target);
}

ShellOpenFunction& Current() {
    static ShellOpenFunction open = DesktopOpen;
    return open;
}

} // namespace

void ShellOpen(const QUrl& target) {
    Current()(target);
}

ShellOpenFunction SetShellOpen(ShellOpenFunction open) {
    ShellOpenFunction previous = std::move(Current());
    Current() = open ? std::move(open) : ShellOpenFunction(DesktopOpen);
    return previous;
}
