// Outside text (names and paths from a file list, a server's answer) made safe for one log record. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// `text` with every control character written out ("\n", "\r", "\t", "\x1b", "\u009b") and every byte that is
// not UTF-8 as "\xe9": no text can start a record of its own or reach a terminal as a command.
std::string EscapeForLog(std::string_view text);

}  // namespace zel
