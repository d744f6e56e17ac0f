// Texts from outside the host (addresses, headers, answers, names) made fit to print: nothing a server sends may
// move the cursor, rewrite a line or set the terminal's title. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// `text` with each control character (C0, DEL and C1) and each byte that is no part of valid UTF-8 written as
// "\xHH", a line feed, carriage return and tab as "\n", "\r" and "\t", and the backslash as "\\".
std::string TerminalText(std::string_view text);

// JSON text as jsoncpp writes it, with what it leaves raw in its strings escaped: DEL and the C1 controls as
// "\u007f" to "\u009f", and each byte that is no part of valid UTF-8 as "\ufffd".
std::string TerminalJson(std::string_view json);

}  // namespace zel
