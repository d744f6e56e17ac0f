/*
 * Keeps the process-wide environment behind one mutex and, per environment, a table of packages
 * filed under counter values; SetDataMgr manages the data manager's reference by hand with AddRef
 * and Release.
 */
#include "host/environment/c_global_env.h"

namespace zel {

namespace {

std::mutex g_env_mutex;
ComPtr<CGlobalEnv> g_env;

}  // namespace

CGlobalEnv::CGlobalEnv() = default;

CGlobalEnv::~CGlobalEnv() { SetDataMgr(nullptr); }

ComPtr<CGlobalEnv> CGlobalEnv::GetGlobalEnv() {
  std::lock_guard lock(g_env_mutex);
  return g_env;
}

void CGlobalEnv::SetGlobalEnv(ComPtr<CGlobalEnv> env) {
  ComPtr<CGlobalEnv> previous;
  {
    std::lock_guard lock(g_env_mutex);
    // The old environment is moved out here, so its release runs when the function ends, after
    // g_env_mutex is unlocked.
    previous = std::move(g_env);
    g_env = std::move(env);
  }
}

intptr_t CGlobalEnv::AddPackage(IUnknown* package) {
  if (!package) return 0;
  std::lock_guard lock(mutex_);
  // Pre-incrementing makes the first value 1, so 0 stays free for the null-package answer.
  intptr_t lparam = ++last_package_;
  packages_.emplace(lparam, ComPtr<IUnknown>(package));
  return lparam;
}

ComPtr<IUnknown> CGlobalEnv::TakePackage(intptr_t lparam) {
  std::lock_guard lock(mutex_);
  auto found = packages_.find(lparam);
  if (found == packages_.end()) return nullptr;
  ComPtr<IUnknown> package = std::move(found->second);
  packages_.erase(found);
  return package;
}

void CGlobalEnv::SetDataMgr(IUnknown* data_mgr) {
  // AddRef comes before Release so that passing the current data manager again never drops its
  // count to zero in between.
  if (data_mgr) data_mgr->AddRef();
  IUnknown* previous = std::exchange(m_pDataMgr, data_mgr);
  if (previous) previous->Release();
}

}  // namespace zel
