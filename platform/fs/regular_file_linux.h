// Opening a regular file for reading without following a link at its name and without waiting, shared by the
// platform's Linux readers. Any thread.
#pragma once

namespace zel {

// The file `name` in the folder open at `folder` (AT_FDCWD: the current directory, or an absolute name), opened for
// reading; -1 when it cannot be, with `error` set to errno (ELOOP for a link, EISDIR for a folder) or to 0 when
// something else that is no regular file stands there (a FIFO, a device, a socket). Never waits for a FIFO's writer and
// never makes a terminal the controlling one.
int OpenRegularFileAt(int folder, const char* name, int& error);

}  // namespace zel
