#include "updater/download/downloader.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "configcrypt/encrypted_document.h"
#include "platform/app/program_folder.h"
#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "platform/xml/xml_document.h"
#include "updater/common/folder_tools.h"
#include "updater/download/entry_unpacker.h"
#include "updater/filelist/file_list.h"
#include "updater/filelist/file_md5.h"
#include "updater/filelist/install_targets.h"
#include "updater/http/url_path.h"
#include "updater/log/updater_log.h"
#include "updater/settings/update_settings.h"

namespace zel {

namespace {

constexpr int kDownloadAttempts = 3;

// Version and zipsize are left out: a new version text or archive alone brings no new file.
bool SameFile(const FileInfo& a, const FileInfo& b) {
  return a.md5 == b.md5 && a.name == b.name && a.localpath == b.localpath && a.remotepath == b.remotepath &&
         a.restart == b.restart && a.type == b.type && a.filesize == b.filesize;
}

// List sizes are unsigned 32-bit values.
double ListSize(std::int32_t size) { return static_cast<double>(static_cast<std::uint32_t>(size)); }

std::wstring SettingsPath() { return ProgramFolder() + L"Config/urlconfig.xml"; }

void LogMissingSetting(const std::wstring& key) {
  Status loaded = UpdateSettings::Instance().Load();
  if (!loaded.ok()) {
    ZLOG_ERROR << "读取升级配置失败：" << SettingsPath() << Because(loaded);
  } else {
    ZLOG_ERROR << "升级配置缺少设置：" << key << "，文件：" << SettingsPath();
  }
}

// The list's plain file, else its ".yt" form: whichever the reader would open. 0 when neither is there.
std::uint64_t ListFileBytes(const std::wstring& path) {
  std::error_code error;
  for (const std::wstring& candidate : {path, path + L".yt"}) {
    std::uintmax_t bytes = std::filesystem::file_size(WideToUtf8(candidate), error);
    if (!error) return bytes;
  }
  return 0;
}

bool ListSizeAllowed(const std::wstring& path) {
  std::uint64_t bytes = ListFileBytes(path);
  if (bytes <= kMaxFileListBytes) return true;
  ZLOG_ERROR << "文件列表过大，拒绝解析：" << path << " 大小：" << bytes << " 上限：" << kMaxFileListBytes;
  return false;
}

// Removes what a failed download or unpacking left, so that "Update/" holds only verified files.
void RemovePartialFile(const std::wstring& path) {
  if (!Files().Exists(path) || Files().DeleteFile(path)) return;
  Status failure = Status::PosixError(L"unlink " + path, LastSystemError());
  ZLOG_ERROR << "删除未完成的文件失败：" << path << Because(failure);
}

// The list's "ID" text; empty (with a record) when the list is refused or has none.
std::wstring ListIdOrLog(const std::wstring& path) {
  if (!ListSizeAllowed(path)) return {};
  std::wstring error;
  std::wstring id = ReadFileListId(path, &error);
  if (id.empty()) ZLOG_ERROR << "读取文件列表ID失败：" << path << "，错误原因：" << error;
  return id;
}

// A list's identifier as a number; an identifier that is not one is recorded and refused.
std::optional<std::uint64_t> ListIdentifierOrLog(const std::wstring& path, const std::wstring& id) {
  std::optional<std::uint64_t> number = ReadListIdentifier(id);
  if (!number) ZLOG_ERROR << "文件列表ID不是数字：" << path << " ID：" << id;
  return number;
}

VersionCheck CheckFailed(Status failure) { return {.status = std::move(failure), .newer = false}; }

}  // namespace

Downloader::Downloader() : http_(std::make_shared<HttpClient>()) {
  http_->options().connectTimeoutMs = 60000;
  http_->options().timeoutMs = 20000;
}

VersionCheck Downloader::checkVersionUpdate() {
  std::wstring base = GetUpdateSetting(L"update");
  if (base.empty()) {
    LogMissingSetting(L"update");
    return CheckFailed(Status::NotFound("升级配置缺少设置：update"));
  }
  std::wstring url = base + L"filelists.xml";
  std::wstring update_folder = ProgramFolder() + L"Update/";
  // Downloads go into Update/ itself, never through a link in its place.
  bool link_removed = false;
  Status own = EnsureOwnFolder(update_folder, link_removed);
  if (link_removed) ZLOG_ERROR << "升级目录是符号链接，已删除该链接并新建目录：" << update_folder;
  if (!own.ok()) {
    ZLOG_ERROR << "创建路径：" << update_folder << "失败" << Because(own);
    return {.status = own, .newer = false};
  }
  // The body takes the list's name only once it arrived whole: an error page or a cut transfer never replaces
  // the list that an earlier look fetched.
  std::wstring list = update_folder + L"filelists.xml";
  std::wstring arriving = list + L".part";
  // A list too large to be real is not even downloaded whole.
  auto too_large = std::make_shared<std::atomic<bool>>(false);
  auto watch_size = [too_large](double done, double total) {
    if (done > kMaxFileListBytes || total > kMaxFileListBytes) too_large->store(true);
  };
  HttpResponse response = http_->DownloadFile(WideToUtf8(url), WideToUtf8(arriving), watch_size, too_large);
  if (too_large->load()) {
    RemovePartialFile(arriving);
    ZLOG_ERROR << "文件列表过大，拒绝下载：" << url << " 上限：" << kMaxFileListBytes;
    return CheckFailed(Status::TooLarge("文件列表过大，拒绝下载：" + WideToUtf8(url)));
  }
  if (!response.cause.ok()) {
    RemovePartialFile(arriving);
    ZLOG_ERROR << "下载文件列表失败：" << url << Because(response.cause);
    return CheckFailed(response.cause.WithContext("下载文件列表失败：" + WideToUtf8(url)));
  }
  if (!Files().RenameFile(arriving, list)) {
    Status failure = Status::PosixError(L"rename " + arriving + L" to " + list, LastSystemError());
    RemovePartialFile(arriving);
    ZLOG_ERROR << "保存文件列表失败：" << list << Because(failure);
    return {.status = failure, .newer = false};
  }
  return checkVersion();
}

VersionCheck Downloader::checkVersion() {
  std::wstring local_path = ProgramFolder() + L"filelists.xml";
  std::wstring server_path = ProgramFolder() + L"Update/filelists.xml";
  std::wstring local = ListIdOrLog(local_path);
  if (local.empty()) return CheckFailed(Status::Corrupt("读取文件列表ID失败：" + WideToUtf8(local_path)));
  std::wstring remote = ListIdOrLog(server_path);
  if (remote.empty()) return CheckFailed(Status::Corrupt("读取文件列表ID失败：" + WideToUtf8(server_path)));
  ZLOG_INFO << "本地filelists文件ID:" << local << " 服务端filelists文件ID:" << remote;
  std::optional<std::uint64_t> local_number = ListIdentifierOrLog(local_path, local);
  std::optional<std::uint64_t> remote_number = ListIdentifierOrLog(server_path, remote);
  if (!local_number || !remote_number) return CheckFailed(Status::Corrupt("文件列表ID不是数字"));
  return {.status = {}, .newer = *local_number < *remote_number};
}

Status Downloader::adoptServerList() {
  std::wstring server_list = ProgramFolder() + L"Update/filelists.xml";
  std::wstring local_list = ProgramFolder() + L"filelists.xml";
  if (Files().RenameFile(server_list, local_list)) return {};
  Status failure = Status::PosixError(L"rename " + server_list + L" to " + local_list, LastSystemError());
  ZLOG_ERROR << "更新本地文件列表失败：" << local_list << Because(failure);
  return failure;
}

bool Downloader::parseFileList(const std::wstring& path, FileMap& map, ListSource source) {
  ZLOG_INFO << "开始解析：" << path;
  if (!Files().Exists(path)) {
    ZLOG_ERROR << "文件不存在：" << path;
    return false;
  }
  if (!ListSizeAllowed(path)) return false;
  XmlDocument document;
  try {
    if (!LoadEncryptedDocument(document, path)) {
      ZLOG_ERROR << "解析文件失败：" << document.GetError();
      return false;
    }
    if (!document.FindElem(L"filelist")) {
      ZLOG_ERROR << "解析文件失败：缺少filelist元素";
      return false;
    }
    document.IntoElem();
    std::wstring program_folder = ProgramFolder();
    InstallTargets targets(program_folder);
    for (std::size_t entries = 1; document.FindElem(L"file"); ++entries) {
      if (entries > kMaxFileListEntries) {
        ZLOG_ERROR << "文件列表条目过多，拒绝解析：" << path << " 上限：" << kMaxFileListEntries;
        map.clear();
        return false;
      }
      FileInfo info = ReadFileInfo(document);
      if (source == ListSource::kInstallation) {
        if (auto localpath = NormalLocalPath(info.localpath)) info.localpath = std::move(*localpath);
        map[FileListKey(program_folder, info)] = std::move(info);
        continue;
      }
      // A server's list is refused whole before anything is downloaded or the client stopped.
      if (!StaysInsideFolder(info)) {
        ZLOG_ERROR << "文件路径超出程序目录，拒绝下载：localpath=" << info.localpath << " name=" << info.name;
        map.clear();
        return false;
      }
      Status admitted = targets.Admit(info);
      if (!admitted.ok()) {
        ZLOG_ERROR << "文件列表条目不可安装，拒绝升级：localpath=" << info.localpath << " name=" << info.name
                   << Because(admitted);
        map.clear();
        return false;
      }
      map[FileListKey(program_folder, info)] = std::move(info);
    }
    return true;
  } catch (...) {
    ZLOG_ERROR << "解析文件失败：" << document.GetError();
    return false;
  }
}

namespace {

void CorrectMd5(const std::wstring& key, FileInfo& info) {
  if (!Files().Exists(key)) return;
  std::wstring computed = GetFileMd5(key);
  if (computed == info.md5) return;
  ZLOG_INFO << "修正文件MD5：" << key << " 记录MD5: " << info.md5 << " 计算MD5: " << computed;
  info.md5 = computed;
}

bool SameFileButMd5(const FileInfo& a, const FileInfo& b) {
  FileInfo same_md5 = a;
  same_md5.md5 = b.md5;
  return SameFile(same_md5, b);
}

}  // namespace

bool Downloader::correctLocalFileList(FileMap& map, const FileMap& server) {
  if (map.empty()) return false;
  for (auto& [key, info] : map) {
    auto found = server.find(key);
    if (found != server.end() && SameFileButMd5(info, found->second)) CorrectMd5(key, info);
  }
  return true;
}

Status Downloader::DownLoad() {
  ZLOG_INFO << "开始下载文件...";
  std::wstring base = GetUpdateSetting(L"update");
  std::wstring tips = GetUpdateSetting(L"updatetips");
  if (base.empty() || tips.empty()) {
    const wchar_t* key = base.empty() ? L"update" : L"updatetips";
    LogMissingSetting(key);
    return Status::NotFound("升级配置缺少设置：" + WideToUtf8(key));
  }
  std::wstring local_path = ProgramFolder() + L"filelists.xml";
  std::wstring server_path = ProgramFolder() + L"Update/filelists.xml";
  if (!Files().Exists(local_path) || !Files().Exists(server_path)) {
    ZLOG_ERROR << "filelists 文件存在缺失！";
    return Status::NotFound("filelists 文件存在缺失");
  }
  FileMap local;
  FileMap server;
  if (!parseFileList(local_path, local)) return Status::Corrupt("解析文件失败：" + WideToUtf8(local_path));
  if (!parseFileList(server_path, server, ListSource::kServer)) {
    return Status::Corrupt("解析文件失败：" + WideToUtf8(server_path));
  }
  // Only the installed files whose digest can make a difference are read.
  if (!correctLocalFileList(local, server) || !generateUpdateFileList(local, std::move(server))) {
    return Status::Refused("解析本地和下载的filelists文件存在空或路径不合法");
  }
  if (update_list_.empty()) {
    ZLOG_INFO << "新的文件列表没有需要更新的文件";
    return {};
  }
  return downloadFile(base);
}

bool Downloader::generateUpdateFileList(const FileMap& local, FileMap server) {
  if (local.empty() || server.empty()) {
    ZLOG_ERROR << "解析本地和下载的filelists文件存在空！";
    return false;
  }
  update_list_.clear();
  zip_total_ = 0;
  file_total_ = 0;
  for (auto next = server.begin(); next != server.end();) {
    auto current = next++;
    const auto& [key, info] = *current;
    auto found = local.find(key);
    if (found != local.end() && SameFile(found->second, info)) continue;
    // The list comes from the network: none of its files may land outside the program folder.
    if (!StaysInsideFolder(info)) {
      ZLOG_ERROR << "文件路径超出程序目录，拒绝下载：localpath=" << info.localpath << " name=" << info.name;
      update_list_.clear();
      zip_total_ = 0;
      file_total_ = 0;
      return false;
    }
    zip_total_ += ListSize(info.zipsize);
    file_total_ += ListSize(info.filesize);
    // Moved, not copied: a list at its cap is held once.
    update_list_.insert(server.extract(current));
  }
  return true;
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
  std::wstring update_root = ProgramFolder() + L"Update";
  for (const auto& [key, info] : update_list_) {
    std::wstring folder = update_root + info.localpath;
    if (!Files().CreateFoldersBelow(ProgramFolder(), folder, nullptr)) {
      int error = LastSystemError();
      ZLOG_ERROR << "创建路径：" << folder << "失败，错误原因：" << SystemErrorText(error);
      return Status::PosixError(L"mkdir " + folder, error);
    }
    std::wstring file = folder + info.name;
    if (Files().Exists(file) && ReadAndRememberFileMd5(file, known_digests_) == info.md5) {
      done_total_ += ListSize(info.zipsize);
      ReportProgress(done_total_, zip_total_);
      continue;
    }
    // Names may hold a space, "#", "%" or any letter: each reaches the server as part of its name.
    std::wstring url = base + Utf8ToWide(EscapeUrlPath(WideToUtf8(info.remotepath + info.name + L".zip")));
    Status downloaded = downloadZip(url, file + L".zip", file, info.md5, info.zipsize, info.filesize);
    if (!downloaded.ok()) {
      ZLOG_ERROR << "文件下载出现异常，下载终止..." << Because(downloaded);
      // Archives that an interrupted earlier run left are of no use to a later one either.
      for (const auto& [other_key, other] : update_list_)
        RemovePartialFile(update_root + other.localpath + other.name + L".zip");
      return downloaded;
    }
  }
  ReportProgress(zip_total_, zip_total_);
  return {};
}

Status Downloader::downloadZip(const std::wstring& url, const std::wstring& archive, const std::wstring& file,
                               const std::wstring& md5, std::int32_t zipsize, std::int32_t filesize) {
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
    HttpResponse response = http_->DownloadFile(narrow_url, narrow_archive, on_progress, too_large);
    if (too_large->load()) {
      RemovePartialFile(archive);
      Status oversized = Status::TooLarge("压缩包超出列表大小：" + std::to_string(static_cast<std::uint32_t>(zipsize)) +
                                          " 字节（允许多出 " + std::to_string(kArchiveSlack) + " 字节）");
      ZLOG_ERROR << "[下载失败] 第 " << attempt << " 次，错误原因：" << oversized.cause();
      return oversized;
    }
    if (!response.cause.ok()) {
      ZLOG_ERROR << "[下载失败] 第 " << attempt << " 次，错误原因：" << response.cause.cause();
      RemovePartialFile(archive);
      last_failure = response.cause;
      continue;
    }
    auto eagle_id = response.headers.find("EagleId");
    ZLOG_INFO << "文件下载成功，EagleId：" << (eagle_id == response.headers.end() ? "" : eagle_id->second);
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
  StatusOr<KnownDigest> unpacked = UnpackFirstEntry(archive, file, static_cast<std::uint32_t>(filesize), writer);
  RemovePartialFile(archive);
  if (unpacked.status().code() == StatusCode::kTooLarge) {
    ZLOG_ERROR << "解压文件超出列表大小：" << file << " 列表大小：" << static_cast<std::uint32_t>(filesize);
  }
  if (!unpacked.ok()) {
    ZLOG_ERROR << "解压失败：" << archive << Because(unpacked.status());
    RemovePartialFile(file);
    return unpacked.status();
  }
  if (unpacked->md5 == md5) {
    known_digests_[file] = std::move(unpacked).value();
    return {};
  }
  ZLOG_ERROR << "MD5 不一致，计算值：" << unpacked->md5 << " 期望值：" << md5;
  RemovePartialFile(file);
  return Status::Corrupt("MD5 不一致：" + WideToUtf8(file));
}

void Downloader::ReportProgress(double done, double total) const {
  if (progress_) progress_(done, total);
}

}  // namespace zel
