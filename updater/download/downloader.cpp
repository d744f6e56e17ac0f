#include "updater/download/downloader.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "platform/app/program_folder.h"
#include "platform/error/system_error.h"
#include "platform/fs/file_identity.h"
#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "platform/xml/xml_document.h"
#include "updater/common/config_document.h"
#include "updater/common/regular_file_pieces.h"
#include "updater/download/entry_unpacker.h"
#include "updater/filelist/file_list.h"
#include "updater/filelist/file_md5.h"
#include "updater/filelist/install_targets.h"
#include "updater/filelist/staged_release.h"
#include "updater/http/url_path.h"
#include "updater/layout/installation_layout.h"
#include "updater/layout/own_folders.h"
#include "updater/log/updater_log.h"
#include "updater/settings/update_settings.h"

namespace zel {

namespace {

constexpr int kDownloadAttempts = 3;

// Version and zipsize are left out: a new version text or archive alone brings no new file.
bool SameFile(const FileInfo& a, const FileInfo& b) {
  return SameMd5(a.md5, b.md5) && a.name == b.name && a.localpath == b.localpath && a.remotepath == b.remotepath &&
         a.restart == b.restart && a.type == b.type && a.filesize == b.filesize;
}

double ListSize(std::uint64_t size) { return static_cast<double>(size); }

Status FileMissing(const std::wstring& path) { return Status::NotFound("文件不存在：" + WideToUtf8(path)); }

// The size of the list's plain file, else of its ".yt" form: whichever the reader would open, for a record that
// names the size. None when neither is a regular file whose size can be read: the reader then refuses it or finds
// it missing, and its own bound holds whatever the size.
std::optional<std::uint64_t> ListFileBytes(const std::wstring& path) {
  for (const std::wstring& candidate : {path, path + L".yt"}) {
    if (std::optional<FileIdentity> found = GetFileIdentity(candidate)) return found->size;
  }
  return std::nullopt;
}

Status ListSizeAllowed(const std::wstring& path) {
  std::optional<std::uint64_t> bytes = ListFileBytes(path);
  if (!bytes || *bytes <= kMaxFileListBytes) return {};
  return Status::TooLarge("文件列表过大，拒绝解析：" + WideToUtf8(path) + " 大小：" + std::to_string(*bytes) +
                          " 上限：" + std::to_string(kMaxFileListBytes));
}

// The whole file, read once: a list's digest and its entries must come from the same bytes.
StatusOr<std::string> ReadListBytes(const std::wstring& path) {
  std::string bytes;
  ZEL_RETURN_IF_ERROR(ReadRegularFilePieces(path, [&](std::string_view piece) {
    bytes.append(piece);
    if (bytes.size() <= kMaxFileListBytes) return Status();
    return Status::TooLarge("文件列表过大，拒绝解析：" + WideToUtf8(path) + " 上限：" +
                            std::to_string(kMaxFileListBytes));
  }));
  return bytes;
}

// Removes what a failed download or unpacking left, so that "Update/" holds only verified files.
void RemovePartialFile(const std::wstring& path) {
  if (!Files().Exists(path) || Files().DeleteFile(path)) return;
  Status failure = Status::PosixError(L"unlink " + path, LastSystemError());
  ZLOG_ERROR << "删除未完成的文件失败：" << path << Because(failure);
}

// The list's "ID" text, or why it has none.
StatusOr<std::wstring> ListId(const std::wstring& path) {
  ZEL_RETURN_IF_ERROR(ListSizeAllowed(path));
  StatusOr<std::wstring> id = ReadFileListId(path);
  if (!id.ok()) return id.status().WithContext("读取文件列表ID失败：" + WideToUtf8(path));
  return id;
}

// A list's identifier as a number; an identifier that is not one is refused by name.
StatusOr<std::uint64_t> ListIdentifier(const std::wstring& path, const std::wstring& id) {
  std::optional<std::uint64_t> number = ReadListIdentifier(id);
  if (!number) return Status::Corrupt("文件列表ID不是数字：" + WideToUtf8(path) + " ID：" + WideToUtf8(id));
  return *number;
}

std::string EntryText(const FileInfo& info) {
  return "localpath=" + WideToUtf8(info.localpath) + " name=" + WideToUtf8(info.name);
}

// The list comes from the network: none of its files may land outside the program folder.
Status InsideProgramFolder(const FileInfo& info) {
  if (StaysInsideProgramFolder(info.localpath, info.name)) return {};
  return Status::Refused("文件路径超出程序目录，拒绝下载：" + EntryText(info));
}

}  // namespace

Downloader::Downloader() : http_(std::make_shared<HttpClient>()) {
  http_->options().connectTimeoutMs = 60000;
  http_->options().timeoutMs = 20000;
}

StatusOr<bool> Downloader::checkVersionUpdate() {
  ZEL_ASSIGN_OR_RETURN(const std::wstring base, GetUpdateSetting(L"update"));
  std::wstring url = base + kFileListName;
  const std::wstring root = ProgramFolder();
  const std::wstring update_folder = UpdateFolder(root) + L"/";
  // Downloads go into Update/ itself, never through a link in its place.
  Status own = MakeUpgradeFolder(update_folder);
  if (!own.ok()) return own.WithContext("创建路径：" + WideToUtf8(update_folder) + "失败");
  // The body takes the list's name only once it arrived whole: an error page or a cut transfer never replaces
  // the list that an earlier look fetched.
  const std::wstring list = ServerFileListPath(root);
  const std::wstring arriving = ArrivingFileListPath(root);
  // A list too large to be real is not even downloaded whole.
  auto too_large = std::make_shared<std::atomic<bool>>(false);
  auto watch_size = [too_large](double done, double total) {
    if (done > kMaxFileListBytes || total > kMaxFileListBytes) too_large->store(true);
  };
  StatusOr<HttpHeaders> fetched = http_->DownloadFile(WideToUtf8(url), WideToUtf8(arriving), watch_size, too_large);
  if (too_large->load()) {
    RemovePartialFile(arriving);
    return Status::TooLarge("文件列表过大，拒绝下载：" + WideToUtf8(url) + " 上限：" +
                            std::to_string(kMaxFileListBytes));
  }
  if (!fetched.ok()) {
    RemovePartialFile(arriving);
    return fetched.status().WithContext("下载文件列表失败：" + WideToUtf8(url));
  }
  if (!Files().RenameFile(arriving, list)) {
    Status failure = Status::PosixError(L"rename " + arriving + L" to " + list, LastSystemError());
    RemovePartialFile(arriving);
    return failure.WithContext("保存文件列表失败：" + WideToUtf8(list));
  }
  return checkVersion();
}

StatusOr<bool> Downloader::checkVersion() {
  const std::wstring local_path = FileListPath(ProgramFolder());
  const std::wstring server_path = ServerFileListPath(ProgramFolder());
  ZEL_ASSIGN_OR_RETURN(const std::wstring local, ListId(local_path));
  ZEL_ASSIGN_OR_RETURN(const std::wstring remote, ListId(server_path));
  ZLOG_INFO << "本地filelists文件ID:" << local << " 服务端filelists文件ID:" << remote;
  ZEL_ASSIGN_OR_RETURN(const std::uint64_t local_number, ListIdentifier(local_path, local));
  ZEL_ASSIGN_OR_RETURN(const std::uint64_t remote_number, ListIdentifier(server_path, remote));
  return local_number < remote_number;
}

Status Downloader::adoptServerList() {
  const std::wstring server_list = ServerFileListPath(ProgramFolder());
  const std::wstring local_list = FileListPath(ProgramFolder());
  ZEL_RETURN_IF_ERROR(CheckStagedList(ProgramFolder(), server_list_md5_));
  if (Files().RenameFile(server_list, local_list)) return {};
  return Status::PosixError(L"rename " + server_list + L" to " + local_list, LastSystemError())
      .WithContext("更新本地文件列表失败：" + WideToUtf8(local_list));
}

StatusOr<FileMap> Downloader::parseFileList(const std::wstring& path, ListSource source) {
  ZLOG_INFO << "开始解析：" << path;
  if (!Files().Exists(path)) return FileMissing(path);
  ZEL_RETURN_IF_ERROR(ListSizeAllowed(path));
  const std::string unreadable = "解析文件失败：" + WideToUtf8(path) + ": ";
  XmlDocument document;
  try {
    if (source == ListSource::kServer) {
      ZEL_ASSIGN_OR_RETURN(const std::string bytes, ReadListBytes(path));
      Md5Digest digest;
      digest.Update(bytes.data(), bytes.size());
      ZEL_ASSIGN_OR_RETURN(server_list_md5_, digest.Hex());
      if (!document.LoadBytes(bytes)) return Status::Corrupt(unreadable + WideToUtf8(document.GetError()));
    } else if (Status loaded = LoadConfigDocument(document, path, kMaxFileListBytes); !loaded.ok()) {
      return Status(loaded.code(), unreadable + loaded.cause());
    }
    if (!document.FindElem(L"filelist")) return Status::Corrupt(unreadable + "缺少filelist元素");
    document.IntoElem();
    std::wstring program_folder = ProgramFolder();
    InstallTargets targets(program_folder);
    FileMap map;
    for (std::size_t entries = 1; document.FindElem(L"file"); ++entries) {
      if (entries > kMaxFileListEntries) {
        return Status::TooLarge("文件列表条目过多，拒绝解析：" + WideToUtf8(path) + " 上限：" +
                                std::to_string(kMaxFileListEntries));
      }
      FileInfo info = ReadFileInfo(document);
      if (source == ListSource::kInstallation) {
        if (auto localpath = NormalLocalPath(info.localpath)) info.localpath = std::move(*localpath);
      } else {
        // A server's list is refused whole before anything is downloaded or the client stopped.
        Status values = CheckServerEntryValues(document);
        if (!values.ok()) return values.WithContext("文件列表条目有误，拒绝升级：" + EntryText(info));
        ZEL_RETURN_IF_ERROR(InsideProgramFolder(info));
        Status admitted = targets.Admit(info);
        if (!admitted.ok()) return admitted.WithContext("文件列表条目不可安装，拒绝升级：" + EntryText(info));
      }
      map[FileListKey(program_folder, info)] = std::move(info);
    }
    return map;
  } catch (const std::exception& failure) {
    // The document reader throws nothing of its own: what comes here is memory or a length that ran out.
    return Status::IoError(unreadable + failure.what());
  }
}

namespace {

// What an empty local list fails with, wherever it is found.
constexpr char kEmptyLocalList[] = "本地filelists文件没有条目";

void CorrectMd5(const std::wstring& key, FileInfo& info) {
  if (!Files().Exists(key)) return;
  // An installed file that cannot be read has no digest that a list could name: its server entry is downloaded
  // again, and the record shows an empty digest and why.
  StatusOr<std::wstring> computed = GetFileMd5(key);
  if (computed.ok() && *computed == info.md5) return;
  ZLOG_INFO << "修正文件MD5：" << key << " 记录MD5: " << info.md5 << " 计算MD5: " << computed.value_or(L"")
            << Because(computed.status());
  info.md5 = computed.value_or(L"");
}

bool SameFileButMd5(const FileInfo& a, const FileInfo& b) {
  FileInfo same_md5 = a;
  same_md5.md5 = b.md5;
  return SameFile(same_md5, b);
}

}  // namespace

Status Downloader::correctLocalFileList(FileMap& map, const FileMap& server) {
  if (map.empty()) return Status::NotFound(kEmptyLocalList);
  for (auto& [key, info] : map) {
    auto found = server.find(key);
    if (found != server.end() && SameFileButMd5(info, found->second)) CorrectMd5(key, info);
  }
  return {};
}

Status Downloader::DownLoad() {
  ZLOG_INFO << "开始下载文件...";
  ZEL_ASSIGN_OR_RETURN(const std::wstring base, GetUpdateSetting(L"update"));
  ZEL_RETURN_IF_ERROR(GetUpdateSetting(L"updatetips").status());
  const std::wstring local_path = FileListPath(ProgramFolder());
  const std::wstring server_path = ServerFileListPath(ProgramFolder());
  for (const std::wstring& path : {local_path, server_path}) {
    if (Files().Exists(path)) continue;
    ZLOG_ERROR << "filelists 文件存在缺失！";
    return FileMissing(path);
  }
  ZEL_ASSIGN_OR_RETURN(FileMap local, parseFileList(local_path));
  ZEL_ASSIGN_OR_RETURN(FileMap server, parseFileList(server_path, ListSource::kServer));
  // Only the installed files whose digest can make a difference are read.
  ZEL_RETURN_IF_ERROR(correctLocalFileList(local, server));
  ZEL_RETURN_IF_ERROR(generateUpdateFileList(local, std::move(server)));
  if (update_list_.empty()) {
    ZLOG_INFO << "新的文件列表没有需要更新的文件";
    return {};
  }
  return downloadFile(base);
}

Status Downloader::generateUpdateFileList(const FileMap& local, FileMap server) {
  if (local.empty() || server.empty()) {
    ZLOG_ERROR << "解析本地和下载的filelists文件存在空！";
    return Status::NotFound(local.empty() ? kEmptyLocalList : "服务端filelists文件没有条目");
  }
  update_list_.clear();
  zip_total_ = 0;
  file_total_ = 0;
  for (auto next = server.begin(); next != server.end();) {
    auto current = next++;
    const auto& [key, info] = *current;
    auto found = local.find(key);
    if (found != local.end() && SameFile(found->second, info)) continue;
    if (Status inside = InsideProgramFolder(info); !inside.ok()) {
      update_list_.clear();
      zip_total_ = 0;
      file_total_ = 0;
      return inside;
    }
    zip_total_ += ListSize(info.zipsize);
    file_total_ += ListSize(info.filesize);
    // Moved, not copied: a list at its cap is held once.
    update_list_.insert(server.extract(current));
  }
  return {};
}

Status Downloader::downloadFile(const std::wstring& base) {
  if (update_list_.empty()) {
    ZLOG_ERROR << "更新文件列表为空！";
    return Status::NotFound("更新文件列表为空");
  }
  // One writer for the run; its worker and buffers go with it.
  writer_.emplace();
  Status downloaded = downloadEntries(base);
  writer_.reset();
  return downloaded;
}

Status Downloader::downloadEntries(const std::wstring& base) {
  const std::wstring root = ProgramFolder();
  for (const auto& [key, info] : update_list_) {
    const std::wstring folder = UpdatePath(root, info.localpath, L"");
    if (!Files().CreateFoldersBelow(root, folder, nullptr)) {
      int error = LastSystemError();
      ZLOG_ERROR << "创建路径：" << folder << "失败，错误原因：" << SystemErrorText(error);
      return Status::PosixError(L"mkdir " + folder, error);
    }
    const std::wstring file = UpdatePath(root, info.localpath, info.name);
    if (AlreadyDownloaded(file, info.md5)) {
      done_total_ += ListSize(info.zipsize);
      ReportProgress(done_total_, zip_total_);
      continue;
    }
    // Names may hold a space, "#", "%" or any letter: each reaches the server as part of its name.
    std::wstring url = base + Utf8ToWide(EscapeUrlPath(WideToUtf8(info.remotepath + info.name + L".zip")));
    Status downloaded = downloadZip(url, file + L".zip", file, info.md5, info.zipsize, info.filesize);
    if (!downloaded.ok()) {
      ZLOG_ERROR << "文件下载出现异常，下载终止...";
      // Archives that an interrupted earlier run left are of no use to a later one either.
      for (const auto& [other_key, other] : update_list_)
        RemovePartialFile(UpdatePath(root, other.localpath, other.name) + L".zip");
      return downloaded;
    }
  }
  ReportProgress(zip_total_, zip_total_);
  return {};
}

Status Downloader::downloadZip(const std::wstring& url, const std::wstring& archive, const std::wstring& file,
                               const std::wstring& md5, std::uint64_t zipsize, std::uint64_t filesize) {
  std::string narrow_url = WideToUtf8(url);
  std::string narrow_archive = WideToUtf8(archive);
  // A server that sends far more than the list announced must not fill the disk.
  const double archive_limit = ListSize(zipsize) + static_cast<double>(kArchiveSlack);
  Status last_failure;
  bool downloaded = false;
  for (int attempt = 1; attempt <= kDownloadAttempts && !downloaded; ++attempt) {
    ZLOG_INFO << "[下载] 第 " << attempt << " 次尝试：" << url;
    double last_done = 0;
    double last_total = 0;
    auto too_large = std::make_shared<std::atomic<bool>>(false);
    auto on_progress = [&](double done, double total) {
      if (done > archive_limit || total > archive_limit) too_large->store(true);
      last_total = total;
      if (done == last_done) return;
      ReportProgress(done_total_ + done, zip_total_);
      last_done = done;
    };
    StatusOr<HttpHeaders> fetched = http_->DownloadFile(narrow_url, narrow_archive, on_progress, too_large);
    if (too_large->load()) {
      RemovePartialFile(archive);
      Status oversized = Status::TooLarge("压缩包超出列表大小：" + std::to_string(zipsize) + " 字节（允许多出 " +
                                          std::to_string(kArchiveSlack) + " 字节）");
      ZLOG_ERROR << "[下载失败] 第 " << attempt << " 次，错误原因：" << oversized.cause();
      return oversized;
    }
    if (!fetched.ok()) {
      ZLOG_ERROR << "[下载失败] 第 " << attempt << " 次，错误原因：" << fetched.status().cause();
      RemovePartialFile(archive);
      last_failure = fetched.status();
      continue;
    }
    auto eagle_id = fetched->find("EagleId");
    ZLOG_INFO << "文件下载成功，EagleId：" << (eagle_id == fetched->end() ? "" : eagle_id->second);
    // The transfer's size when the server announced one, else the bytes that arrived.
    double real_size = last_total > 0 ? last_total : last_done;
    done_total_ += real_size;
    zip_total_ += real_size - ListSize(zipsize);
    downloaded = true;
  }
  if (!downloaded) {
    ZLOG_ERROR << "[下载终止] 文件：" << file << " 连续失败 " << kDownloadAttempts << " 次";
    return last_failure;
  }
  // The list's size bounds the unpacked file: a small archive must not fill the disk.
  std::optional<DigestingWriter> own_writer;
  DigestingWriter& writer = writer_ ? *writer_ : own_writer.emplace();
  StatusOr<KnownDigest> unpacked = UnpackFirstEntry(archive, file, filesize, writer);
  RemovePartialFile(archive);
  if (!unpacked.ok()) {
    // The window's record carries the cause (an entry larger than the list allows among them).
    ZLOG_ERROR << "解压失败：" << archive;
    RemovePartialFile(file);
    return unpacked.status();
  }
  if (SameMd5(unpacked->md5, md5)) {
    known_digests_[file] = std::move(unpacked).value();
    return {};
  }
  ZLOG_ERROR << "MD5 不一致，计算值：" << unpacked->md5 << " 期望值：" << md5;
  RemovePartialFile(file);
  return Status::Corrupt("MD5 不一致：" + WideToUtf8(file));
}

bool Downloader::AlreadyDownloaded(const std::wstring& file, const std::wstring& md5) {
  // Only a plain file with no other name is taken as downloaded: a link, or a file that is also named elsewhere,
  // would bring that other file into the installation. Anything else, and a file that cannot be read, is
  // downloaded again in its place: a yes or no, never a failure, so a bool.
  std::optional<FileIdentity> found = GetFileIdentity(file);
  if (!found || found->links != 1) return false;
  StatusOr<std::wstring> digest = ReadAndRememberFileMd5(file, known_digests_);
  return digest.ok() && SameMd5(*digest, md5);
}

void Downloader::ReportProgress(double done, double total) const {
  if (progress_) progress_(done, total);
}

}  // namespace zel
