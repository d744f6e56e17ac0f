/*
 * Starts a program of the given folder detached from this one, turning one parameter string into
 * an argument list first.
 */
#include "updater/process/launch_program.h"

#include <vector>

#include "platform/error/system_error.h"
#include "platform/process/process_launch.h"
#include "updater/common/folder_tools.h"

namespace zel {

namespace {

// Quotes toggle quoting and are dropped; `pending` keeps an empty quoted argument while runs of
// blanks add none: -a "b c" "" gives "-a", "b c" and "".
std::vector<std::wstring> SplitParameters(const std::wstring& parameters) {
  std::vector<std::wstring> arguments;
  std::wstring current;
  bool quoted = false;
  bool pending = false;
  for (wchar_t c : parameters) {
    if (c == L'"') {
      quoted = !quoted;
      pending = true;
    } else if (!quoted && (c == L' ' || c == L'\t')) {
      if (pending) arguments.push_back(std::move(current));
      current.clear();
      pending = false;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) arguments.push_back(std::move(current));
  return arguments;
}

}  // namespace

Status LaunchProgram(const std::wstring& folder, const std::wstring& file, const std::wstring& parameters) {
  if (file.empty()) return {};
  const std::wstring program = WithTrailingSlash(folder) + file;
  if (LaunchDetached(program, SplitParameters(parameters), folder)) return {};
  // The cause is the system error as LaunchDetached left it.
  return Status::PosixError(L"spawn " + program, LastSystemError());
}

}  // namespace zel
