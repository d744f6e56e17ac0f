// scripts/test with stand-ins for cmake and ctest in its PATH: every preset runs whatever the one before did, and the
// end says how each went.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// The build of each preset named in FAIL_BUILD fails; ctest reports the counts TESTS_<preset>, FAILED_<preset> and
// SKIPPED_<preset>, or dies without results when TESTS_<preset> is "none".
constexpr char kCmake[] = R"(#!/bin/sh
[ "$1" = --preset ] && exec mkdir -p "build/$2"
case " $FAIL_BUILD " in *" $3 "*) echo "ninja: build stopped"; exit 1 ;; esac
)";
// Takes the preset from the second argument (as in `ctest --preset asan ...`), then shifts until
// $1 is --output-junit, so that "$2" becomes the report path. `${!name}` reads the variable whose
// name is held in `name`, such as TESTS_asan. A preset set to "none" ends with 8 and writes no
// report. The report always carries disabled="1". The last test makes the exit status nonzero
// whenever the failure count is above 0.
constexpr char kCtest[] = R"(#!/bin/bash
preset=$2
while [ $# -gt 0 ] && [ "$1" != --output-junit ]; do shift; done
tests=TESTS_$preset failed=FAILED_$preset skipped=SKIPPED_$preset
[ "${!tests}" = none ] && exit 8
printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x"\n\ttests="%s"\n\tfailures="%s"\n\tdisabled="1"\n\tskipped="%s"\n\thostname=""\n\t>\n</testsuite>\n' \
  "${!tests}" "${!failed}" "${!skipped}" > "$2"
[ "${!failed}" -eq 0 ]
)";

TEST(TestScriptTest, RunsEveryPresetAndSaysHowEachWent) {
  struct Case {
    const char* name;
    std::string environment;
    int exit_code;
    std::vector<std::string> printed;
  } cases[] = {
      {"both pass",
       "TESTS_default=10 FAILED_default=0 SKIPPED_default=2 TESTS_asan=10 FAILED_asan=0 SKIPPED_asan=0",
       0,
       {"   default  passed 7 passed, 0 failed, 3 skipped (0 min 0", "   asan     passed 9 passed, 0 failed, 1 skipped",
        "== all tests passed\n"}},
      {"the first build fails",
       "FAIL_BUILD=default TESTS_asan=10 FAILED_asan=0 SKIPPED_asan=0",
       1,
       {"== asan: running the tests", "   default  FAILED the build failed (0 min 0",
        "   asan     passed 9 passed, 0 failed, 1 skipped", "== FAILED: default\n"}},
      {"tests fail in both",
       "TESTS_default=10 FAILED_default=2 SKIPPED_default=0 TESTS_asan=none FAILED_asan=0 SKIPPED_asan=0",
       1,
       {"   default  FAILED 7 passed, 2 failed, 1 skipped",
        "   asan     FAILED ctest ended with 8 and wrote no results", "== FAILED: default asan\n"}},
  };
  // Each case gets a fresh folder, so no build directory or report from one case is seen by the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "scripts");
    std::filesystem::copy_file(ZEL_TEST_SCRIPT, folder.path() / "scripts" / "test");
    folder.Write("scripts/setup", "#!/bin/sh\necho '== packages: all installed'\n");
    folder.Write("bin/cmake", kCmake);
    folder.Write("bin/ctest", kCtest);
    // The written files get execute permission so that the shell can run them, and the cmake and
    // ctest in bin are found first through PATH.
    for (const char* program : {"scripts/setup", "bin/cmake", "bin/ctest"}) {
      std::filesystem::permissions(folder.path() / program, std::filesystem::perms(0755));
    }
    // The environment assignments go before the command, so only this run sees the counts and
    // FAIL_BUILD. "$PATH" is left for the shell to expand.
    HostRun run = RunHost("", "PATH=" + (folder.path() / "bin").string() + ":$PATH " + c.environment + " " +
                                  (folder.path() / "scripts" / "test").string());
    // The whole output goes with a failure, to show what the script printed.
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    for (const std::string& printed : c.printed) {
      EXPECT_NE(run.output.find(printed), std::string::npos) << printed << "\n" << run.output;
    }
  }
}

}  // namespace
}  // namespace zel
