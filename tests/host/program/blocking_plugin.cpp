// A plug-in for the host's tests whose request callback blocks inside the plug-in, as a long parse or a blocked
// read of a real one would: it holds the data manager and reads the FIFO that ZEL_TEST_PLUGIN_FIFO names until the
// test closes its end. Unloaded while a callback still runs, it writes the file that ZEL_TEST_PLUGIN_WITNESS names.
// Its exports run on the host's thread, its callbacks on the data manager's.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "host/datamgr/c_data_mgr.h"
#include "host/environment/c_global_env.h"
#include "platform/com/c_unknown.h"
#include "platform/com/com_ptr.h"

namespace zel {
namespace {

std::atomic<int> callbacks_running{0};

struct UnloadWitness {
  ~UnloadWitness() {
    const char* witness = std::getenv("ZEL_TEST_PLUGIN_WITNESS");
    if (callbacks_running > 0 && witness) std::ofstream(witness) << "unloaded while a callback ran\n";
  }
} unload_witness;

ComPtr<CDataMgr> DataMgr() {
  ComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  return env ? ComPtr<CDataMgr>(dynamic_cast<CDataMgr*>(env->m_pDataMgr)) : nullptr;
}

void BlockInside(std::shared_ptr<ReqInfo>, const char*, uint32_t) {
  ComPtr<CDataMgr> held = DataMgr();
  ++callbacks_running;
  if (const char* fifo = std::getenv("ZEL_TEST_PLUGIN_FIFO")) {
    int descriptor = open(fifo, O_RDONLY | O_CLOEXEC);
    char byte = 0;
    if (descriptor >= 0) {
      [[maybe_unused]] ssize_t read_bytes = read(descriptor, &byte, 1);
      close(descriptor);
    }
  }
  --callbacks_running;
}

class BlockingObserver : public QVDataMgrObject {
 public:
  void Init() override {}
  void UnInit() override {}
  bool Dispatch(QvRequest* request) override {
    ComPtr<CDataMgr> data_mgr = DataMgr();
    const char* url = std::getenv("ZEL_TEST_PLUGIN_URL");
    if (!data_mgr || !url) return false;
    auto info = std::make_shared<ParamReqInfo>();
    info->requestType = request->requestType;
    info->url = url;
    info->callback = BlockInside;
    data_mgr->CreateGetInterface(std::move(info));
    return true;
  }
} observer;

}  // namespace
}  // namespace zel

extern "C" __attribute__((visibility("default"))) int32_t Init() { return 0; }
extern "C" __attribute__((visibility("default"))) int32_t Release() { return 0; }
extern "C" __attribute__((visibility("default"))) zel::HRESULT GetClassObject(zel::IUnknown** out, const wchar_t*) {
  if (zel::ComPtr<zel::CDataMgr> data_mgr = zel::DataMgr()) {
    data_mgr->RegisterObserverItem(zel::QVManagerType::kDataCom, &zel::observer);
  }
  *out = new zel::CUnknown();
  (*out)->AddRef();
  return zel::S_OK;
}
