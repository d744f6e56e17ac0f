/*
 * Keeps one process-wide zip archive in memory and reads files out of it with minizip, through
 * callbacks over that buffer. OpenSkinArchive copies the bytes and the password and replaces any
 * archive already open; ReadSkinFile then locates, decrypts and fully reads one entry. All state
 * lives in a single Archive guarded by its mutex, and each public function holds the lock for its
 * whole run.
 */
#include "toolkit/skin_archive.h"

#include <unzip.h>

#include <cstring>
#include <mutex>

namespace zel::ui {

namespace {

// minizip reads the archive through these functions, from the bytes held in memory.
struct MemoryStream {
  // Points at Archive::bytes, which must outlive the stream.
  const std::string* bytes;
  uint64_t position = 0;
};

// The file name minizip passes in is ignored; opaque is the archive's byte string.
voidpf OpenStream(voidpf opaque, const void*, int) { return new MemoryStream{static_cast<const std::string*>(opaque)}; }

uLong ReadStream(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* memory = static_cast<MemoryStream*>(stream);
  // Copies at most what is left: with 100 bytes, position 90 and a request for 32, 10 bytes are
  // copied.
  uint64_t available = memory->bytes->size() - std::min<uint64_t>(memory->position, memory->bytes->size());
  uLong count = static_cast<uLong>(std::min<uint64_t>(size, available));
  std::memcpy(buffer, memory->bytes->data() + memory->position, count);
  memory->position += count;
  return count;
}

// Writes always report 0 bytes, so the archive can only be read.
uLong WriteStream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellStream(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

long SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* memory = static_cast<MemoryStream*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = memory->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = memory->bytes->size();
  // A seek past the end fails with -1 and leaves the position unchanged.
  if (base + offset > memory->bytes->size()) return -1;
  memory->position = base + offset;
  return 0;
}

int CloseStream(voidpf, voidpf stream) {
  delete static_cast<MemoryStream*>(stream);
  return 0;
}

int StreamError(voidpf, voidpf) { return 0; }

struct Archive {
  std::mutex mutex;
  std::string bytes;
  std::string password;
  unzFile zip = nullptr;
};

Archive& TheArchive() {
  // Allocated on first use and never deleted.
  static auto* archive = new Archive;
  return *archive;
}

// The caller must hold the mutex. The zip is closed before the bytes are cleared because its
// callbacks still read them.
void CloseLocked(Archive& archive) {
  if (archive.zip) unzClose(archive.zip);
  archive.zip = nullptr;
  archive.bytes.clear();
  archive.password.clear();
}

}  // namespace

bool OpenSkinArchive(const void* data, size_t size, const std::string& password) {
  Archive& archive = TheArchive();
  std::lock_guard lock(archive.mutex);
  CloseLocked(archive);
  // The bytes are copied, so the caller's buffer need not outlive the call.
  archive.bytes.assign(static_cast<const char*>(data), size);
  archive.password = password;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenStream;
  functions.zread_file = ReadStream;
  functions.zwrite_file = WriteStream;
  functions.ztell64_file = TellStream;
  functions.zseek64_file = SeekStream;
  functions.zclose_file = CloseStream;
  functions.zerror_file = StreamError;
  functions.opaque = &archive.bytes;
  archive.zip = unzOpen2_64("skin", &functions);
  // On failure the state is left empty and closed.
  if (!archive.zip) CloseLocked(archive);
  return archive.zip != nullptr;
}

void CloseSkinArchive() {
  Archive& archive = TheArchive();
  std::lock_guard lock(archive.mutex);
  CloseLocked(archive);
}

bool IsSkinArchiveOpen() {
  Archive& archive = TheArchive();
  std::lock_guard lock(archive.mutex);
  return archive.zip != nullptr;
}

bool ReadSkinFile(const std::string& path, std::string& bytes) {
  Archive& archive = TheArchive();
  std::lock_guard lock(archive.mutex);
  // Fails when no archive is open or the entry is missing; the path is matched case-sensitively.
  if (!archive.zip || unzLocateFile(archive.zip, path.c_str(), 1) != UNZ_OK) return false;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(archive.zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // An empty password opens the entry without one.
  const char* password = archive.password.empty() ? nullptr : archive.password.c_str();
  if (unzOpenCurrentFilePassword(archive.zip, password) != UNZ_OK) return false;
  std::string content;
  char buffer[16384];
  int read;
  while ((read = unzReadCurrentFile(archive.zip, buffer, sizeof buffer)) > 0) content.append(buffer, read);
  // Closing checks the CRC once everything was read.
  bool intact = unzCloseCurrentFile(archive.zip) == UNZ_OK;
  // A read error, a failed check on close or a short read each give false and leave `bytes`
  // untouched.
  if (read < 0 || !intact || content.size() != info.uncompressed_size) return false;
  bytes = std::move(content);
  return true;
}

}  // namespace zel::ui
