/*
 * Tests Status and StatusOr: the code and cause each factory sets, the "Code: cause" form of
 * ToString, how WithContext puts context before the cause, and how PosixError turns an errno into
 * a code and appends the system's text. The ZEL_ macros are tested through a small Parse, Check
 * and Doubled chain that must pass the first failure out unchanged. Death tests check that
 * misusing a StatusOr ends the process with a message showing the status.
 */
#include "updater/common/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace zel {
namespace {

TEST(StatusTest, CodesCausesAndTheirText) {
  // A success never carries text: a cause given with kOk and WithContext on a success both leave
  // the cause empty and ToString as plain "Ok". An empty PosixError context leaves the error text
  // alone, with no ": " in front.
  struct Case {
    const char* what;
    Status status;
    StatusCode code;
    std::string cause;
    std::string text;
  } cases[] = {
      {"success", Status(), StatusCode::kOk, "", "Ok"},
      {"success drops a cause", Status(StatusCode::kOk, "ignored"), StatusCode::kOk, "", "Ok"},
      {"not found", Status::NotFound("升级配置缺少设置：update"), StatusCode::kNotFound, "升级配置缺少设置：update",
       "NotFound: 升级配置缺少设置：update"},
      {"corrupt", Status::Corrupt("压缩包中没有条目"), StatusCode::kCorrupt, "压缩包中没有条目",
       "Corrupt: 压缩包中没有条目"},
      {"too large", Status::TooLarge("x"), StatusCode::kTooLarge, "x", "TooLarge: x"},
      {"refused", Status::Refused("x"), StatusCode::kRefused, "x", "Refused: x"},
      {"io error", Status::IoError("HTTP 500"), StatusCode::kIoError, "HTTP 500", "IoError: HTTP 500"},
      {"context before the cause", Status::IoError("HTTP 500").WithContext("下载文件列表失败：http://127.0.0.1/"),
       StatusCode::kIoError, "下载文件列表失败：http://127.0.0.1/: HTTP 500",
       "IoError: 下载文件列表失败：http://127.0.0.1/: HTTP 500"},
      {"no context on a success", Status().WithContext("never shown"), StatusCode::kOk, "", "Ok"},
      {"errno with its context", Status::PosixError("write /opt/app/a.dll", ENOSPC), StatusCode::kIoError,
       "write /opt/app/a.dll: No space left on device", "IoError: write /opt/app/a.dll: No space left on device"},
      {"errno of a wide context", Status::PosixError(std::wstring_view(L"mkdir /opt/应用"), EACCES),
       StatusCode::kPermissionDenied, "mkdir /opt/应用: Permission denied",
       "PermissionDenied: mkdir /opt/应用: Permission denied"},
      {"errno alone", Status::PosixError("", ENOENT), StatusCode::kNotFound, "No such file or directory",
       "NotFound: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.status.code(), c.code);
    // ok() must be true exactly when the code is kOk.
    EXPECT_EQ(c.status.ok(), c.code == StatusCode::kOk);
    EXPECT_EQ(c.status.cause(), c.cause);
    EXPECT_EQ(c.status.ToString(), c.text);
  }
}

// ENOTDIR counts as not found, ELOOP as refused and EFBIG as too large, while ENOSPC, EIO, EISDIR,
// ETXTBSY and even 0 all become IoError.
TEST(StatusTest, EachErrnoHasOneCode) {
  struct Case {
    int error_number;
    StatusCode code;
  } cases[] = {
      {ENOENT, StatusCode::kNotFound},        {ENOTDIR, StatusCode::kNotFound}, {EACCES, StatusCode::kPermissionDenied},
      {EPERM, StatusCode::kPermissionDenied}, {ELOOP, StatusCode::kRefused},    {EFBIG, StatusCode::kTooLarge},
      {ENOSPC, StatusCode::kIoError},         {EIO, StatusCode::kIoError},      {EISDIR, StatusCode::kIoError},
      {ETXTBSY, StatusCode::kIoError},        {0, StatusCode::kIoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error_number);
    EXPECT_EQ(StatusCodeOfErrno(c.error_number), c.code);
    // PosixError must take its code from the same mapping, so the two always agree.
    EXPECT_EQ(Status::PosixError("x", c.error_number).code(), c.code);
  }
}

// Doubles a number read from `text`, through the macros that pass failures on.
StatusOr<int> Parse(const std::string& text) {
  // Empty text and any non-digit, a sign included, are refused, so std::stoi sees only digit
  // strings.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return Status::Corrupt("不是数字：" + text);
  }
  return std::stoi(text);
}

// 100 is the first value refused, so "100" fails here while "21" goes on.
Status Check(int value) { return value < 100 ? Status() : Status::TooLarge("过大：" + std::to_string(value)); }

StatusOr<int> Doubled(const std::string& text) {
  // On failure the macro returns Parse's status from Doubled as it is. On success it declares
  // value from the result.
  ZEL_ASSIGN_OR_RETURN(const int value, Parse(text));
  ZEL_RETURN_IF_ERROR(Check(value));
  int doubled = 0;
  // The macro also assigns to a variable declared earlier. For "21": value is 21, Check passes,
  // "42" parses, and 42 is returned.
  ZEL_ASSIGN_OR_RETURN(doubled, Parse(std::to_string(value * 2)));
  return doubled;
}

TEST(StatusOrTest, ValueOrTheFailureThatKeptIt) {
  struct Case {
    const char* text;
    StatusCode code;
    int value;  // when ok
    std::string shown;
  } cases[] = {
      {"21", StatusCode::kOk, 42, "Ok"},
      {"2x", StatusCode::kCorrupt, 0, "Corrupt: 不是数字：2x"},
      {"", StatusCode::kCorrupt, 0, "Corrupt: 不是数字："},
      {"100", StatusCode::kTooLarge, 0, "TooLarge: 过大：100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    StatusOr<int> doubled = Doubled(c.text);
    EXPECT_EQ(doubled.ok(), c.code == StatusCode::kOk);
    EXPECT_EQ(doubled.status().code(), c.code);
    EXPECT_EQ(doubled.status().ToString(), c.shown);
    // value_or gives the fallback only for a failure and the held value otherwise.
    EXPECT_EQ(doubled.value_or(-1), doubled.ok() ? c.value : -1);
    if (doubled.ok()) {
      EXPECT_EQ(*doubled, c.value);
    }
  }
}

TEST(StatusOrDeathTest, MisuseEndsTheProgramInEveryBuild) {
  // In the threadsafe style, each death check runs in a fresh run of the test binary instead of a
  // plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each misuse must end the process with a message that includes the status's ToString: making a
  // StatusOr from a success, or reading value() or -> from a failure.
  struct Case {
    const char* what;
    std::function<void()> misuse;
    const char* message;
  } cases[] = {
      {"made from a success", [] { StatusOr<int> made(Status{}); }, "StatusOr made from a success: Ok"},
      {"value of a failure",
       [] {
         StatusOr<int> failed(Status::NotFound("文件不存在：a"));
         // The cast discards the result so the call stands alone as a statement.
         static_cast<void>(failed.value());
       },
       "value of a failed StatusOr read: NotFound: 文件不存在：a"},
      {"dereferenced failure",
       [] {
         const StatusOr<std::string> failed(Status::IoError("HTTP 500"));
         static_cast<void>(failed->size());
       },
       "value of a failed StatusOr read: IoError: HTTP 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // EXPECT_DEATH treats the message as a regular expression matched against the dying process's
    // error output.
    EXPECT_DEATH(c.misuse(), c.message);
  }
}

}  // namespace
}  // namespace zel
