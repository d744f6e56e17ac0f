// The update program's version check and download of changed files into "Update/". One thread at a time
// per Downloader; its progress callable runs on that thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "updater/common/status.h"
#include "updater/download/digesting_writer.h"
#include "updater/filelist/file_info.h"
#include "updater/filelist/known_digests.h"
#include "updater/http/http_client.h"
#include "updater/http/progress_callback.h"

namespace zel {

class Downloader {
 public:
  // What an archive may exceed its listed size by before its download is stopped.
  static constexpr std::uint64_t kArchiveSlack = 4096;

  Downloader();

  // Fetches the server's list into "Update/filelists.xml" and tells whether its identifier is greater than the
  // installation's. A list that did not arrive whole (an error status, a cut or stalled transfer) leaves
  // "Update/filelists.xml" as it was. A failure says why; nothing is recorded but the two identifiers.
  StatusOr<bool> checkVersionUpdate();
  // The same comparison of "filelists.xml" with "Update/filelists.xml", without fetching. Identifiers are
  // unsigned 64-bit numbers; one that is not a number is a failure.
  StatusOr<bool> checkVersion();
  // Makes "Update/filelists.xml" the installation's list, for a newer list that changes no file: the list that
  // DownLoad() read, and no other.
  Status adoptServerList();

  // Where a list comes from: the installation's own, or the server's, whose entries are going to be installed.
  enum class ListSource { kInstallation, kServer };

  // Entries of a list file by entry key, each localpath normalised ("\bin\.\" reads as "\bin\"). The
  // installation's list keeps the later of two entries for one file; a server's list is refused whole, the
  // failure naming the entry and why, when one of its entries is not installable (InstallTargets). A list larger
  // than kMaxFileListBytes or with more than kMaxFileListEntries entries is refused. A server's list is parsed
  // from the bytes that its digest, serverListMd5(), is taken of.
  StatusOr<FileMap> parseFileList(const std::wstring& path, ListSource source = ListSource::kInstallation);
  // Replaces the recorded MD5 by the digest of the file on disk for the entries whose digest decides whether a
  // server entry is new: those that `server` holds under the same key and that agree with it in everything but
  // the MD5. Other files are not read. An empty `map` is a failure.
  Status correctLocalFileList(FileMap& map, const FileMap& server);

  // Brings every new or changed file of the server's list into "Update/", verified by its MD5. A failure leaves
  // there only files that were verified, and says why. A list that changes no file leaves the update list empty.
  Status DownLoad();
  // The server entries that are new or differ from the local ones; sets the totals. Either list empty, or an
  // entry leading outside the program folder, is a failure.
  Status generateUpdateFileList(const FileMap& local, FileMap server);
  // Downloads, unpacks and verifies every entry of the update list; `base` is the server's address.
  Status downloadFile(const std::wstring& base);
  // One entry: up to three transfers of its archive (each stopped past `zipsize` + kArchiveSlack bytes), then
  // unpacking (at most `filesize` bytes) and the digest check. On failure neither the archive nor the file is
  // left behind.
  Status downloadZip(const std::wstring& url, const std::wstring& archive, const std::wstring& file,
                     const std::wstring& md5, std::uint64_t zipsize, std::uint64_t filesize);

  // The digest of the server's list that the last DownLoad() chose the files by: only that list may be
  // installed with them.
  const std::wstring& serverListMd5() const { return server_list_md5_; }
  // Whether the last DownLoad() found files to install.
  bool hasUpdates() const { return !update_list_.empty(); }
  // The files that the replacement installs, after a successful DownLoad(), handed over and leaving this list
  // empty: the replacement holds a list at its cap only once.
  FileMap takeUpdateFileList() { return std::move(update_list_); }
  // The digests of the verified files under "Update/", for the replacement to check them by without reading
  // them again while they stay unchanged.
  KnownDigests takeKnownDigests() { return std::move(known_digests_); }

  // Reports (archive bytes done, archive bytes in all).
  void setProgressCallback(ProgressCallback progress) { progress_ = std::move(progress); }
  HttpClientOptions& httpOptions() { return http_->options(); }

  double zipTotal() const { return zip_total_; }
  double fileTotal() const { return file_total_; }
  double doneTotal() const { return done_total_; }

 private:
  // downloadFile()'s work on each entry, with the run's writer.
  Status downloadEntries(const std::wstring& base);
  // Whether `file` is in "Update/" already, whole and verified by `md5`.
  bool AlreadyDownloaded(const std::wstring& file, const std::wstring& md5);
  void ReportProgress(double done, double total) const;

  std::shared_ptr<HttpClient> http_;
  FileMap update_list_;
  std::wstring server_list_md5_;
  KnownDigests known_digests_;
  // One for the whole of downloadFile(): its worker (for large files) is started once.
  std::optional<DigestingWriter> writer_;
  double zip_total_ = 0;
  double file_total_ = 0;
  double done_total_ = 0;
  ProgressCallback progress_;
};

}  // namespace zel
