/*
 * Replaces the program's global operator new and delete so that every block comes from malloc with
 * its size stored in a header just before the pointer handed out. Allocate counts the bytes on the
 * calling thread and in the process-wide live total, and Free reads the header back to take the
 * block off the live total. The throwing forms turn a refused or failed block into std::bad_alloc,
 * while the nothrow forms return null. ScopedLargeBlockRefusal sets the one shared size limit that
 * Allocate checks before it calls malloc.
 */
#include "tests/support/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace zel {

namespace {

// Each block starts with its size, in a header as wide as malloc's alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

// Only ever grows: Free takes nothing off it, so it counts every byte handed out, including blocks
// already freed.
thread_local size_t allocated_on_thread = 0;
std::atomic<size_t> live_bytes{0};
// The maximum means no limit, because no request can be larger.
std::atomic<size_t> largest_block{std::numeric_limits<size_t>::max()};

void* Allocate(size_t size) noexcept {
  // A request exactly as large as the limit still passes; only a larger one is refused, as if
  // memory had run out.
  if (size > largest_block.load(std::memory_order_relaxed)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  *reinterpret_cast<size_t*>(block) = size;
  allocated_on_thread += size;
  live_bytes.fetch_add(size, std::memory_order_relaxed);
  // The header is as wide as max_align_t, so the pointer handed out keeps malloc's alignment: with
  // a 16-byte header, malloc's p becomes p + 16.
  return block + kHeader;
}

void* AllocateOrThrow(size_t size) {
  void* memory = Allocate(size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void Free(void* memory) noexcept {
  if (!memory) return;
  auto* block = static_cast<unsigned char*>(memory) - kHeader;
  // Reads back the size that Allocate stored in the header.
  live_bytes.fetch_sub(*reinterpret_cast<size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

// Each thread sees only its own total, so work on other threads does not disturb a test's count.
size_t BytesAllocatedOnThisThread() { return allocated_on_thread; }

size_t LiveAllocatedBytes() { return live_bytes.load(std::memory_order_relaxed); }

// The destructor sets no limit at all rather than any limit that was in force before this guard.
ScopedLargeBlockRefusal::ScopedLargeBlockRefusal(size_t bytes) { largest_block.store(bytes); }

ScopedLargeBlockRefusal::~ScopedLargeBlockRefusal() { largest_block.store(std::numeric_limits<size_t>::max()); }

}  // namespace zel

void* operator new(size_t size) { return zel::AllocateOrThrow(size); }
void* operator new[](size_t size) { return zel::AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return zel::Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return zel::Allocate(size); }
void operator delete(void* memory) noexcept { zel::Free(memory); }
void operator delete[](void* memory) noexcept { zel::Free(memory); }
// The sized forms ignore the size they are given and use the one in the block's header.
void operator delete(void* memory, size_t) noexcept { zel::Free(memory); }
void operator delete[](void* memory, size_t) noexcept { zel::Free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { zel::Free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { zel::Free(memory); }
