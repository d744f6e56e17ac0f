/*
 * Builds a C library locale whose only category is LC_NUMERIC, with a chosen one-character decimal
 * point. It writes a locale source and a one-character character map into a temporary folder, runs
 * localedef on them, and loads the result with newlocale while LOCPATH points at that folder. It
 * then writes 25.5 under the new locale to check that the point really changed. Every step that
 * cannot go on records why in why_not_ and stops, leaving ready() false, instead of throwing. Use
 * swaps the calling thread's locale and puts the previous one back when it goes.
 */
#include "tests/support/decimal_point_locale.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/text/wide_text.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"

namespace zel {

namespace {

// Run by its full path, and checked to exist beforehand, because posix_spawn does no PATH search.
constexpr char kLocaledef[] = "/usr/bin/localedef";
// The folder name localedef writes into, and the name newlocale looks up under LOCPATH.
constexpr char kMadeName[] = "xx_POINT";

// Runs `arguments` (the program first) with its output and errors dropped, for at most 30 s.
void RunQuietly(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // If the program could not start, there is nothing to wait for.
  if (error != 0) return;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // waitpid returns 0 while the child still runs; it is polled every 10 ms until it ends or 30 s
  // pass.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child so it does not stay behind as a zombie.
      waitpid(pid, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The source of a locale with only its numbers, and the character map of the one character it uses.
std::string NumbersSource(char32_t point) {
  char name[16];
  // Names the character by its code point, for example "," (U+002C) becomes "<U002C>".
  std::snprintf(name, sizeof name, "<U%04X>", static_cast<unsigned>(point));
  // An empty thousands separator with grouping -1 means the locale never groups digits.
  return std::string("LC_NUMERIC\ndecimal_point \"") + name + "\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
}

// Maps the one symbolic name to its UTF-8 bytes written as /x escapes: "," gives "<U002C> /x2c".
// mb_cur_max is 4 because a UTF-8 character takes at most four bytes.
std::string CharacterMap(char32_t point, const std::string& utf8) {
  char line[64];
  int length = std::snprintf(line, sizeof line, "<U%04X> ", static_cast<unsigned>(point));
  std::string map = "<code_set_name> POINT-ONLY\n<escape_char> /\n<mb_cur_max> 4\n<mb_cur_min> 1\nCHARMAP\n";
  map.append(line, static_cast<size_t>(length));
  for (unsigned char byte : utf8) {
    std::snprintf(line, sizeof line, "/x%02x", byte);
    map += line;
  }
  return map + " DECIMAL POINT\nEND CHARMAP\n";
}

}  // namespace

DecimalPointLocale::DecimalPointLocale(const std::string& point) {
  std::wstring wide = Utf8ToWide(point);
  // An empty string or a string of two or more characters is refused before any file is written.
  if (wide.size() != 1) {
    why_not_ = "the decimal point is not one character";
    return;
  }
  if (!std::filesystem::exists(kLocaledef)) {
    why_not_ = std::string("no ") + kLocaledef + " to make a locale with";
    return;
  }
  // The folder lives only for the rest of the constructor, so the locale has to be loaded from it
  // here.
  TempFolder folder;
  folder.Write("source", NumbersSource(static_cast<char32_t>(wide[0])));
  folder.Write("charmap", CharacterMap(static_cast<char32_t>(wide[0]), point));
  const std::filesystem::path made = folder.path() / kMadeName;
  // The categories left out make localedef end with 1 even when forced; the file made tells.
  RunQuietly({kLocaledef, "-c", "-i", (folder.path() / "source").string(), "-f", (folder.path() / "charmap").string(),
              made.string()});
  if (!std::filesystem::exists(made / "LC_NUMERIC")) {
    why_not_ = "localedef made no locale";
    return;
  }
  {
    // LOCPATH is set only around newlocale, so that newlocale looks for xx_POINT in this folder.
    ScopedEnvironmentVariable path("LOCPATH", folder.path().string());
    // With a null base locale, the categories outside the mask come from the POSIX locale.
    locale_ = newlocale(LC_NUMERIC_MASK, kMadeName, nullptr);
  }
  if (!locale_) {
    why_not_ = "the locale that localedef made does not load";
    return;
  }
  char text[16];
  {
    // The guard ends before the comparison, so the thread's own locale is back in place when the
    // constructor returns.
    Use use(locale_);
    std::snprintf(text, sizeof text, "%.1f", 25.5);
  }
  // For "," the text must be "25,5"; any other text, such as "25.5", is recorded and makes ready()
  // false.
  if (text != "25" + point + "5") why_not_ = std::string("the locale writes 25.5 as ") + text;
}

DecimalPointLocale::~DecimalPointLocale() {
  // Null when loading failed, so there is nothing to free.
  if (locale_) freelocale(locale_);
}

}  // namespace zel
