#include <SimpleIni.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/fs/file_system.h"
#include "platform/shell/desktop_entry.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr const char* kGroup = "Desktop Entry";

// Escapes of every string value (\s \n \t \r \\).
std::string EscapeValue(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == ' ' && i == 0) {
      out += "\\s";
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeValue(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        out += next;
        break;
    }
  }
  return out;
}

// Exec's own rules: the program quoted, with " ` $ \ escaped inside the quotes, and % doubled everywhere
// because a single % starts a field code.
std::string QuoteProgram(std::string_view program) {
  std::string out = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string DoublePercents(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

std::string MakeExec(std::string_view target, std::string_view arguments) {
  std::string exec = QuoteProgram(target);
  if (!arguments.empty()) exec += " " + DoublePercents(arguments);
  return exec;
}

// Splits an unescaped Exec value into its program and the rest.
void SplitExec(std::string_view exec, std::string& target, std::string& arguments) {
  target.clear();
  size_t i = exec.find_first_not_of(" \t");
  if (i == std::string_view::npos) i = exec.size();
  bool quoted = i < exec.size() && exec[i] == '"';
  if (quoted) ++i;
  for (; i < exec.size(); ++i) {
    char c = exec[i];
    if (quoted && c == '"') {
      ++i;
      break;
    }
    if (!quoted && (c == ' ' || c == '\t')) break;
    if (quoted && c == '\\' && i + 1 < exec.size()) c = exec[++i];
    if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
    target += c;
  }
  size_t rest = exec.find_first_not_of(" \t", i);
  arguments.clear();
  if (rest == std::string_view::npos) return;
  for (size_t j = rest; j < exec.size(); ++j) {
    if (exec[j] == '%' && j + 1 < exec.size() && exec[j + 1] == '%') ++j;
    arguments += exec[j];
  }
}

bool Save(CSimpleIniCaseA& ini, const std::wstring& path) {
  std::string text;
  if (ini.Save(text) < 0) {
    errno = ENOMEM;
    return false;
  }
  if (!Files().ReplaceFileContent(path, text)) return false;
  return ::chmod(WideToUtf8(path).c_str(), 0755) == 0;
}

bool Load(CSimpleIniCaseA& ini, const std::wstring& path) {
  ini.SetUnicode(true);
  ini.SetSpaces(false);
  return ini.LoadFile(WideToUtf8(path).c_str()) >= 0;
}

// Loads the entry and splits its Exec; false without one.
bool LoadExec(CSimpleIniCaseA& ini, const std::wstring& path, std::string& target, std::string& arguments) {
  if (!Load(ini, path)) return false;
  const char* exec = ini.GetValue(kGroup, "Exec");
  if (!exec) return false;
  SplitExec(UnescapeValue(exec), target, arguments);
  return true;
}

std::wstring ReadValue(const CSimpleIniCaseA& ini, const char* key) {
  return Utf8ToWide(UnescapeValue(ini.GetValue(kGroup, key, "")));
}

}  // namespace

bool SaveDesktopEntry(const std::wstring& path, const DesktopEntry& entry) {
  CSimpleIniCaseA ini;
  ini.SetUnicode(true);
  ini.SetSpaces(false);
  ini.SetValue(kGroup, "Type", "Application");
  ini.SetValue(kGroup, "Name", EscapeValue(WideToUtf8(entry.name)).c_str());
  ini.SetValue(kGroup, "Exec", EscapeValue(MakeExec(WideToUtf8(entry.target), WideToUtf8(entry.arguments))).c_str());
  if (!entry.working_folder.empty())
    ini.SetValue(kGroup, "Path", EscapeValue(WideToUtf8(entry.working_folder)).c_str());
  if (!entry.icon.empty()) ini.SetValue(kGroup, "Icon", EscapeValue(WideToUtf8(entry.icon)).c_str());
  ini.SetValue(kGroup, "Terminal", "false");
  return Save(ini, path);
}

bool LoadDesktopEntry(const std::wstring& path, DesktopEntry& entry) {
  CSimpleIniCaseA ini;
  std::string target;
  std::string arguments;
  if (!LoadExec(ini, path, target, arguments)) return false;
  entry.name = ReadValue(ini, "Name");
  entry.target = Utf8ToWide(target);
  entry.arguments = Utf8ToWide(arguments);
  entry.working_folder = ReadValue(ini, "Path");
  entry.icon = ReadValue(ini, "Icon");
  return true;
}

bool SetDesktopEntryTarget(const std::wstring& path, const std::wstring& target) {
  CSimpleIniCaseA ini;
  std::string old_target;
  std::string arguments;
  if (!LoadExec(ini, path, old_target, arguments)) return false;
  ini.SetValue(kGroup, "Exec", EscapeValue(MakeExec(WideToUtf8(target), arguments)).c_str());
  return Save(ini, path);
}

}  // namespace zel
