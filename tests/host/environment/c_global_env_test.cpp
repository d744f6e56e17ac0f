/*
 * Tests CGlobalEnv's reference counting. The process-wide instance is set with SetGlobalEnv and
 * read with GetGlobalEnv. SetDataMgr keeps one reference to the data manager and releases the one
 * it replaces. AddPackage parks an object under a nonzero integer, and TakePackage hands it back
 * once. Packages never taken are released with the environment, and adding and taking work from
 * many threads at once.
 */
#include "host/environment/c_global_env.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zel {
namespace {

// Writes true through the given pointer when destroyed, so a test can see when the last reference
// went.
class Tracked : public CUnknown {
 public:
  explicit Tracked(bool* destroyed) : destroyed_(destroyed) {}
  ~Tracked() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(CGlobalEnvTest, TheHostInstallsAndRemovesTheEnvironment) {
  EXPECT_FALSE(CGlobalEnv::GetGlobalEnv());
  bool destroyed = false;
  {
    ComPtr<CGlobalEnv> env(new CGlobalEnv());
    CGlobalEnv::SetGlobalEnv(env);
    ComPtr<CGlobalEnv> taken = CGlobalEnv::GetGlobalEnv();
    EXPECT_EQ(taken.get(), env.get());
    // The test's, the process's and `taken`'s.
    EXPECT_EQ(env->AddRef(), 4u);
    env->Release();
    // No other holder keeps this object, so it should live exactly as long as the environment.
    env->SetDataMgr(new Tracked(&destroyed));
  }
  // Dropping the process's reference, the last one left, destroys the environment and, with it,
  // the data manager.
  CGlobalEnv::SetGlobalEnv(nullptr);
  EXPECT_FALSE(CGlobalEnv::GetGlobalEnv());
  EXPECT_TRUE(destroyed);
}

TEST(CGlobalEnvTest, KeepsOneReferenceToItsDataManager) {
  bool first_destroyed = false;
  bool second_destroyed = false;
  ComPtr<CGlobalEnv> env(new CGlobalEnv());
  ComPtr<IUnknown> first(new Tracked(&first_destroyed));
  // SetDataMgr takes its own reference, so the object survives `first` being cleared below.
  env->SetDataMgr(first.get());
  EXPECT_EQ(env->m_pDataMgr, first.get());
  first = nullptr;
  EXPECT_FALSE(first_destroyed);
  // Replacing the data manager releases the previous one.
  env->SetDataMgr(new Tracked(&second_destroyed));
  EXPECT_TRUE(first_destroyed);
  env->SetDataMgr(nullptr);
  EXPECT_TRUE(second_destroyed);
  EXPECT_EQ(env->m_pDataMgr, nullptr);
}

TEST(CGlobalEnvTest, WindowsTakeTheirPackagesOutOnce) {
  ComPtr<CGlobalEnv> env(new CGlobalEnv());
  bool destroyed = false;
  auto* package = new Tracked(&destroyed);
  package->AddRef();
  // AddPackage takes a reference of its own: the count goes from 1 to 2, and the Release below
  // returns 1.
  intptr_t lparam = env->AddPackage(package);
  EXPECT_NE(lparam, 0);
  // The completion drops its reference right after; the environment keeps the package.
  EXPECT_EQ(package->Release(), 1u);
  EXPECT_FALSE(destroyed);

  // A handle that was never issued gives an empty pointer.
  EXPECT_FALSE(env->TakePackage(lparam + 1));
  ComPtr<IUnknown> taken = env->TakePackage(lparam);
  EXPECT_EQ(taken.get(), package);
  // A handle can be taken only once.
  EXPECT_FALSE(env->TakePackage(lparam));
  taken = nullptr;
  EXPECT_TRUE(destroyed);

  // A null package gets handle 0, the value that means no package.
  EXPECT_EQ(env->AddPackage(nullptr), 0);
}

TEST(CGlobalEnvTest, PackagesNeverTakenGoWithTheEnvironment) {
  bool destroyed = false;
  intptr_t first = 0;
  intptr_t second = 0;
  {
    ComPtr<CGlobalEnv> env(new CGlobalEnv());
    ComPtr<Tracked> package(new Tracked(&destroyed));
    first = env->AddPackage(package.get());
    // The same object added twice gets two distinct handles, and both references are released when
    // the environment goes.
    second = env->AddPackage(package.get());
  }
  EXPECT_NE(first, second);
  EXPECT_TRUE(destroyed);
}

TEST(CGlobalEnvTest, PackagesComeAndGoFromManyThreads) {
  ComPtr<CGlobalEnv> env(new CGlobalEnv());
  std::vector<std::thread> threads;
  std::vector<int> taken(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&env, &taken, t] {
      for (int i = 0; i < 500; ++i) {
        bool destroyed = false;
        ComPtr<Tracked> package(new Tracked(&destroyed));
        intptr_t lparam = env->AddPackage(package.get());
        package = nullptr;
        // Once the thread drops its own reference, the environment holds the only one. A take must
        // return a package still alive. Per-thread counters keep the threads from writing to
        // shared data.
        if (env->TakePackage(lparam) && !destroyed) ++taken[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int count : taken) EXPECT_EQ(count, 500);
}

}  // namespace
}  // namespace zel
