#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/user_folders.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::string HomeFolder() {
  if (auto home = Environment("HOME")) return *home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "/";
}

std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// user-dirs.dirs holds lines such as XDG_DESKTOP_DIR="$HOME/桌面": a quoted absolute path or one relative
// to $HOME.
std::optional<std::string> DesktopFromUserDirs(const std::string& home) {
  std::string config = Environment("XDG_CONFIG_HOME").value_or(home + "/.config");
  std::ifstream file(config + "/user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
  while (std::getline(file, line)) {
    std::string_view text = line;
    if (!text.starts_with(kKey)) continue;
    text.remove_prefix(kKey.size());
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    text = text.substr(1, text.size() - 2);
    if (text.starts_with("$HOME")) return home + std::string(text.substr(5));
    if (text.starts_with("/")) return std::string(text);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::wstring DesktopFolder() {
  if (auto desktop = Environment("XDG_DESKTOP_DIR")) return Utf8ToWide(WithoutTrailingSeparator(*desktop));
  std::string home = HomeFolder();
  if (auto desktop = DesktopFromUserDirs(home)) return Utf8ToWide(WithoutTrailingSeparator(*desktop));
  return Utf8ToWide(WithoutTrailingSeparator(home + "/Desktop"));
}

std::wstring ApplicationsFolder() {
  std::string data = Environment("XDG_DATA_HOME").value_or(HomeFolder() + "/.local/share");
  return Utf8ToWide(WithoutTrailingSeparator(data) + "/applications");
}

}  // namespace zel
