// Copies of files that the update program moves across file systems or keeps aside: the destination's name shows
// what stood there or the whole copy, never part of one, and a link is copied as the link it is, never read
// through. Any thread.
#pragma once

#include <string>

namespace zel {

// Copies every byte from the descriptor `from` to `to`, from their current offsets, with copy_file_range where
// the file systems allow it and plain reads and writes otherwise. False with the errno of the call that failed.
bool CopyBytes(int from, int to);

// Puts a copy of the plain file or the link at `source` (never followed) at `destination`, replacing what stands
// there: made as a new file in the destination's folder, on disk, renamed over the name, and the folder flushed.
// The copy keeps the source's permission bits, and its owner where this process may give it. Anything else at
// `source` fails (EINVAL). False with errno of the call that failed; nothing is then left beside `destination`.
bool CopyFileWhole(const std::string& source, const std::string& destination);

}  // namespace zel
