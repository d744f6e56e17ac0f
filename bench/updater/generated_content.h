// Generated file contents for the update program's benchmarks. One thread per source.
#pragma once

#include <random>
#include <string>

namespace zel {

// Bytes that deflate shrinks to about four fifths, like program files do.
class ContentSource {
 public:
  explicit ContentSource(unsigned seed) : random_(seed) {}
  void Fill(std::string& piece) {
    for (auto& byte : piece) byte = static_cast<char>(random_() % 64 + (random_() % 8 == 0 ? 128 : 32));
  }

 private:
  std::minstd_rand random_;
};

}  // namespace zel
