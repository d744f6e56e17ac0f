/*
 * Turns the exports of an opened shared library into function pointers and calls them through
 * guards that give -1, E_FAIL or null while a pointer is unset. Load first drops any plug-in
 * already held. When Init, Release or GetClassObject is missing, it unloads again, so the host
 * never keeps a library without those three.
 */
#include "host/program/plugin_host.h"

#include <string>
#include <utility>

namespace zel {

namespace {

template <class Function>
Function Export(const SharedLibrary& library, const char* name) {
  // The address is cast to the export's type unchecked, and a missing symbol stays null for the
  // guards below.
  return reinterpret_cast<Function>(library.Symbol(name));
}

}  // namespace

HostStatus PluginHost::Load(const std::filesystem::path& library) {
  Unload();
  if (std::string error; !library_.Open(library, error)) return HostStatus::Failure(std::move(error));
  init_ = Export<InitFunction>(library_, "Init");
  release_ = Export<ReleaseFunction>(library_, "Release");
  get_class_object_ = Export<GetClassObjectFunction>(library_, "GetClassObject");
  get_error_desc_ = Export<GetErrorDescFunction>(library_, "GetErrorDesc");
  if (init_ && release_ && get_class_object_) return {};
  Unload();
  return HostStatus::Failure(library.string() + " does not export Init, Release and GetClassObject");
}

void PluginHost::Unload() {
  init_ = nullptr;
  release_ = nullptr;
  get_class_object_ = nullptr;
  get_error_desc_ = nullptr;
  library_.Close();
}

int32_t PluginHost::Init() const { return init_ ? init_() : -1; }

int32_t PluginHost::Release() const { return release_ ? release_() : -1; }

HRESULT PluginHost::GetClassObject(IUnknown** out, const wchar_t* class_id) const {
  return get_class_object_ ? get_class_object_(out, class_id) : E_FAIL;
}

const wchar_t* PluginHost::GetErrorDesc(int32_t code) const {
  return get_error_desc_ ? get_error_desc_(code) : nullptr;
}

void* PluginHost::Symbol(const char* name) const { return library_.IsOpen() ? library_.Symbol(name) : nullptr; }

}  // namespace zel
