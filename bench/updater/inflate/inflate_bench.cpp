// Compares three inflaters on the update server's release shapes: zlib's inflate (what unzip uses), ISA-L's
// isal_inflate (what the update program uses) and libdeflate, each with the CRC-32 that a zip entry is checked by.
//
//   inflate_bench [--rounds 7] [--megabytes 320] [--small-files 2000] [--small-kilobytes 100]
//
// Shapes: one large file of --megabytes MB, and --small-files files of --small-kilobytes KB, each deflated at
// level 6 (raw deflate, as zip archives hold it) from generated content that shrinks like program files do.
// zlib and ISA-L inflate as a stream, 64 KB of input at a time into a 256 KB output buffer, as an unpacker
// with bounded memory does; libdeflate takes whole buffers (the archive and the file in memory at once).
// Each round runs the three inflaters in a rotating order; figures are medians over the rounds, with the
// spread (lowest-highest) of the per-round ratios to zlib. Speeds are MB of unpacked output per second of the
// thread's CPU time. Left out: reading the archive and writing the file (the same for all three), the MD5.
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/run_figures.h"
#include "bench/updater/generated_content.h"

namespace zel {
namespace {

constexpr std::size_t kInputPiece = 64 * 1024;
constexpr std::size_t kOutputPiece = 256 * 1024;
constexpr int kLevel = 6;

struct Entry {
  std::string deflated;
  std::size_t size = 0;
  std::uint32_t crc = 0;
};

Entry Deflate(std::size_t size, unsigned seed) {
  Entry entry;
  entry.size = size;
  z_stream stream{};
  deflateInit2(&stream, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  ContentSource source(seed);
  std::string piece;
  std::string out(kOutputPiece, '\0');
  for (std::size_t left = size;;) {
    piece.resize(std::min(left, std::size_t{1} << 20));
    source.Fill(piece);
    left -= piece.size();
    entry.crc = static_cast<std::uint32_t>(
        crc32(entry.crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
    stream.next_in = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_in = static_cast<uInt>(piece.size());
    int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = static_cast<uInt>(out.size());
      result = deflate(&stream, flush);
      entry.deflated.append(out.data(), out.size() - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    if (left == 0) break;
  }
  deflateEnd(&stream);
  return entry;
}

// Each inflater unpacks one entry and returns the CRC-32 of what it produced.
using Inflater = std::function<std::uint32_t(const Entry&, std::string& output)>;

std::uint32_t ZlibInflate(const Entry& entry, std::string& output) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
  uLong crc = 0;
  std::size_t offset = 0;
  for (;;) {
    if (stream.avail_in == 0 && offset < entry.deflated.size()) {
      std::size_t piece = std::min(kInputPiece, entry.deflated.size() - offset);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.deflated.data() + offset));
      stream.avail_in = static_cast<uInt>(piece);
      offset += piece;
    }
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(kOutputPiece);
    int result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) throw std::runtime_error("inflate");
    auto produced = static_cast<uInt>(kOutputPiece - stream.avail_out);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(output.data()), produced);
    if (result == Z_STREAM_END) break;
    if (produced == 0 && stream.avail_in == 0 && offset == entry.deflated.size()) throw std::runtime_error("short");
  }
  inflateEnd(&stream);
  return static_cast<std::uint32_t>(crc);
}

std::uint32_t IsalInflate(const Entry& entry, std::string& output) {
  auto state = std::make_unique<inflate_state>();
  isal_inflate_init(state.get());
  // Raw deflate with the gzip CRC-32 (the zip one) computed on the way.
  state->crc_flag = ISAL_GZIP_NO_HDR;
  std::size_t offset = 0;
  while (state->block_state != ISAL_BLOCK_FINISH) {
    if (state->avail_in == 0 && offset < entry.deflated.size()) {
      std::size_t piece = std::min(kInputPiece, entry.deflated.size() - offset);
      state->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(entry.deflated.data() + offset));
      state->avail_in = static_cast<std::uint32_t>(piece);
      offset += piece;
    }
    state->next_out = reinterpret_cast<std::uint8_t*>(output.data());
    state->avail_out = static_cast<std::uint32_t>(kOutputPiece);
    if (isal_inflate(state.get()) != ISAL_DECOMP_OK) throw std::runtime_error("isal_inflate");
    bool produced = state->avail_out < kOutputPiece;
    if (!produced && state->avail_in == 0 && offset == entry.deflated.size() &&
        state->block_state != ISAL_BLOCK_FINISH) {
      throw std::runtime_error("short");
    }
  }
  return state->crc;
}

std::uint32_t LibdeflateInflate(const Entry& entry, std::string& output) {
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (libdeflate_deflate_decompress(decompressor.get(), entry.deflated.data(), entry.deflated.size(), output.data(),
                                    entry.size, nullptr) != LIBDEFLATE_SUCCESS) {
    throw std::runtime_error("libdeflate_deflate_decompress");
  }
  return libdeflate_crc32(0, output.data(), entry.size);
}

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Contender {
  const char* name;
  Inflater inflate;
};

void RunShape(const char* title, const std::vector<Entry>& entries, int rounds) {
  const Contender contenders[] = {
      {"zlib inflate", ZlibInflate}, {"ISA-L isal_inflate", IsalInflate}, {"libdeflate", LibdeflateInflate}};
  constexpr std::size_t kCount = std::size(contenders);
  double unpacked = 0;
  double deflated = 0;
  for (const Entry& entry : entries) {
    unpacked += static_cast<double>(entry.size);
    deflated += static_cast<double>(entry.deflated.size());
  }
  std::vector<double> seconds[kCount];
  std::vector<double> loads;
  std::size_t largest = kOutputPiece;
  for (const Entry& entry : entries) largest = std::max(largest, entry.size);
  // Touched once here, so that no inflater pays the first touch of its pages.
  std::string output(largest, '\0');
  for (int round = 0; round < rounds; ++round) {
    loads.push_back(LoadAverage());
    for (std::size_t turn = 0; turn < kCount; ++turn) {
      std::size_t which = (turn + static_cast<std::size_t>(round)) % kCount;
      double started = ThreadCpuSeconds();
      for (const Entry& entry : entries) {
        if (contenders[which].inflate(entry, output) != entry.crc) throw std::runtime_error("CRC-32 differs");
      }
      seconds[which].push_back(ThreadCpuSeconds() - started);
    }
  }
  Spread load = SpreadOf(loads);
  std::printf("\n== %s: %.1f MB unpacked from %.1f MB deflated, %d rounds, load %.1f (%.1f-%.1f)\n", title,
              unpacked / (1 << 20), deflated / (1 << 20), rounds, load.median, load.low, load.high);
  for (std::size_t i = 0; i < kCount; ++i) {
    std::vector<double> speeds;
    std::vector<double> ratios;
    for (std::size_t round = 0; round < seconds[i].size(); ++round) {
      speeds.push_back(unpacked / (1 << 20) / seconds[i][round]);
      ratios.push_back(seconds[0][round] / seconds[i][round]);
    }
    Spread speed = SpreadOf(speeds);
    Spread ratio = SpreadOf(ratios);
    std::printf("  %-20s %7.0f MB/s (%.0f-%.0f), %.2f s CPU; speed-up over zlib %.2fx (%.2f-%.2f)\n",
                contenders[i].name, speed.median, speed.low, speed.high, SpreadOf(seconds[i]).median, ratio.median,
                ratio.low, ratio.high);
  }
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
  int rounds = 7;
  std::size_t megabytes = 320;
  int small_files = 2000;
  std::size_t small_kilobytes = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    if (key == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (key == "--megabytes") megabytes = std::strtoull(argv[i + 1], nullptr, 10);
    if (key == "--small-files") small_files = std::atoi(argv[i + 1]);
    if (key == "--small-kilobytes") small_kilobytes = std::strtoull(argv[i + 1], nullptr, 10);
  }
  std::printf("generating and deflating the shapes\n");
  std::fflush(stdout);
  std::vector<zel::Entry> large{zel::Deflate(megabytes << 20, 99)};
  std::vector<zel::Entry> small;
  for (int i = 0; i < small_files; ++i)
    small.push_back(zel::Deflate(small_kilobytes << 10, static_cast<unsigned>(i + 1)));
  std::string large_title = "one large file";
  std::string small_title = std::to_string(small_files) + " files of " + std::to_string(small_kilobytes) + " KB";
  zel::RunShape(large_title.c_str(), large, rounds);
  zel::RunShape(small_title.c_str(), small, rounds);
  std::printf(
      "\nLeft out: reading the archives and writing the files (the same for every inflater) and the MD5. "
      "libdeflate needs the whole archive and the whole file in memory (or mapped) at once; the other two stream "
      "with %zu KB of buffers.\n",
      (zel::kInputPiece + zel::kOutputPiece) >> 10);
  return 0;
}
