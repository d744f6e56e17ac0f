// A file system for tests that passes every call to the real one unless the test's rule refuses it; in
// place (Files()) for its lifetime. One thread.
#pragma once

#include <functional>
#include <string>

#include "platform/fs/file_system.h"

namespace zel {

class FaultFileSystem final : public FileSystem {
 public:
  enum class Operation {
    kExists,
    kIsFolder,
    kCreateFolders,
    kCopy,
    kMove,
    kDelete,
    kDeleteFolder,
    kList,
    kReplace,
    kOverwrite,
    kFlush,
  };
  // Called before each operation with its paths (`second` empty for one-path operations). A non-zero result
  // refuses the operation, leaving that value in errno.
  using Rule = std::function<int(Operation operation, const std::wstring& first, const std::wstring& second)>;

  explicit FaultFileSystem(Rule rule);
  ~FaultFileSystem() override;
  FaultFileSystem(const FaultFileSystem&) = delete;
  FaultFileSystem& operator=(const FaultFileSystem&) = delete;

  bool Exists(const std::wstring& path) override;
  // As Exists (Operation::kExists).
  bool NameTaken(const std::wstring& path) override;
  bool IsFolder(const std::wstring& path) override;
  bool CreateFolders(const std::wstring& path) override;
  // Creating folders as well (Operation::kCreateFolders, with `path`).
  bool CreateFoldersBelow(const std::wstring& base, const std::wstring& path,
                          std::vector<std::wstring>* created) override;
  bool CopyFile(const std::wstring& source, const std::wstring& destination) override;
  bool MoveFile(const std::wstring& source, const std::wstring& destination) override;
  // A move as well (Operation::kMove).
  bool RenameFile(const std::wstring& source, const std::wstring& destination) override;
  bool FlushFile(const std::wstring& path) override;
  bool FlushFolder(const std::wstring& path) override;
  bool DeleteFile(const std::wstring& path) override;
  bool DeleteFolder(const std::wstring& path) override;
  bool ListFolder(const std::wstring& path, std::vector<std::wstring>& names) override;
  bool ReplaceFileContent(const std::wstring& path, std::string_view bytes) override;
  bool OverwriteFileBytes(const std::wstring& path, std::uint64_t offset, std::string_view bytes) override;

 private:
  bool Allowed(Operation operation, const std::wstring& first, const std::wstring& second = {});

  Rule rule_;
};

}  // namespace zel
