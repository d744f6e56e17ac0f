// The colours of a strategy pool's category, read from texts such as "#1E90FF". Any thread; parsers run on the
// thread that delivers the completion.
#pragma once

#include <string>

#include "datacom/include/qv_strat_pool_records.h"

namespace zel {

// The two characters after the first for red, the next two for green and the two after them for blue, each read
// as base 16 the way std::stoi reads it, blue first, then green, then red. A piece that starts beyond the text or
// holds no hexadecimal digit stops the reading there: the components read before it keep their values, the
// others stay 0. A text of five characters or fewer therefore gives no colour.
QVStratPoolColor ColorOfText(const std::string& text);

}  // namespace zel
