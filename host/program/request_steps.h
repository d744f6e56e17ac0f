// ZelHost's steps with the data component in the order the command line gives them: each request offered to its
// observer, each named query asked once the requests before it are answered, and the notifications received in
// between. The host's thread.
#pragma once

#include <atomic>

#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/data_arrival_queue.h"
#include "host/environment/c_global_env.h"
#include "host/program/host_options.h"

namespace zel {

// Takes the steps of `options`, printing what comes back; once `end_requested` holds (an interrupt, or an output
// that takes no more), no further step is taken. kSuccessExitCode when every step was taken and answered,
// kNotAnsweredExitCode when one was not, kThreadNotStartedExitCode when the wait for answers could not start.
int TakeRequestSteps(CDataMgr& data_mgr, DataArrivalQueue& arrivals, CGlobalEnv& env, const HostOptions& options,
                     const std::atomic<bool>& end_requested);

}  // namespace zel
