// The descriptor through which the program's end requests arrive, shared by the platform's Linux files. Any thread.
#pragma once

namespace zel {

// Readable from the first end request on, once an EndRequestWatch took the requests; -1 before.
int TakenEndRequests();

}  // namespace zel
