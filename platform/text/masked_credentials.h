// Addresses made fit to be shown or logged: the user name and password that an address may carry never reach a
// log, a terminal or a trace. Any thread.
#pragma once

#include <string>

namespace zel {

// `text` with the user name and password of every address in it ("scheme://user:password@host") shown as "***".
std::string MaskedCredentials(std::string text);

}  // namespace zel
