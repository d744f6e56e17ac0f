#include "host/program/request_steps.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <system_error>

#include "host/program/answer_printer.h"
#include "host/program/arrival_receiver.h"
#include "host/program/host_exit_code.h"
#include "host/program/thread_start_failure.h"
#include "platform/com/com_ptr.h"
#include "platform/window/window_messages.h"

namespace zel {

namespace {

// The message with which the host's windows hear of arrived data.
constexpr uint32_t kDataArrivedMessage = WM_APP + 1;
// Longer than any exchange of the transport may last, its wait for a connection included.
constexpr std::chrono::seconds kAnswerWait(120);

// Asks `query` on this thread, as the client does, and prints its result and the answer it holds.
void AskQuery(CDataMgr& data_mgr, const HostQuery& query) {
  PrintQueryAnswer(query, data_mgr.SendSyncNotification(query.name, query.message));
}

// The host's thread receives the notifications posted to it as they arrive and hands each window its package;
// `not_printed` counts those whose lines did not reach standard output.
Reception ReceiveNotifications(CDataMgr& data_mgr, DataArrivalQueue& arrivals, CGlobalEnv& env, bool print_records,
                               size_t& not_printed) {
  Reception reception =
      ReceiveUntilAnswered(data_mgr, arrivals, kAnswerWait, [&](const CDataMgr::DataArrival& arrival) {
        ComPtr<IUnknown> package = env.TakePackage(arrival.lparam);
        PrintNotification(arrival, package.get(), print_records);
        // Once the output is lost it stays so.
        if (!std::cout) ++not_printed;
      });
  // One write per line, so that the failures that other threads report do not break into it.
  if (reception.ended && !reception.answered) {
    std::cerr << "interrupted: the requests still under way were dropped\n" << std::flush;
  } else if (!reception.answered) {
    std::cerr << "some requests were not answered within " + std::to_string(kAnswerWait.count()) + " s\n" << std::flush;
  }
  return reception;
}

// Offers `asked` to the data component's observer, as the client does, and says whether it was taken.
void DispatchRequest(CDataMgr& data_mgr, const HostRequest& asked) {
  QvRequest request;
  request.requestType = asked.type;
  request.parameters = asked.parameters.get();
  request.message = kDataArrivedMessage;
  bool taken = data_mgr.DispatchRequest(QVManagerType::kDataCom, &request);
  std::cout << "request " << asked.type << ": " << (taken ? "taken" : "declined") << std::endl;
}

}  // namespace

int TakeRequestSteps(CDataMgr& data_mgr, DataArrivalQueue& arrivals, CGlobalEnv& env, const HostOptions& options,
                     const std::atomic<bool>& end_requested) {
  bool all_answered = true;
  bool ended = false;
  bool thread_failed = false;
  size_t not_printed = 0;
  // The end request may still be on its way to the host's queue when the output has already failed here.
  auto stopping = [&] { return ended || end_requested || !std::cout; };
  // Steps in the order given: a query waits for the answers of the requests before it, which may fill what it
  // reads (the kept column menu).
  size_t dispatched = 0;
  size_t asked = 0;
  auto dispatch_until = [&](size_t end) {
    if (dispatched == end) return false;
    for (; dispatched < end && !stopping(); ++dispatched) DispatchRequest(data_mgr, options.requests[dispatched]);
    return true;
  };
  auto receive = [&] {
    try {
      Reception reception = ReceiveNotifications(data_mgr, arrivals, env, options.print_records, not_printed);
      all_answered &= reception.answered;
      ended |= reception.ended;
    } catch (const std::system_error& error) {
      // Nothing received: the host takes no further step and cuts the exchanges under way short at its end.
      ReportThreadNotStarted("the wait for answers", error);
      thread_failed = true;
      ended = true;
    }
  };
  for (const HostQuery& query : options.queries) {
    if (dispatch_until(query.requestsBefore)) receive();
    if (stopping()) break;
    AskQuery(data_mgr, query);
    ++asked;
    // Its exchange was cut short.
    if (end_requested) {
      std::cerr << "interrupted: the named query " + query.name + " was cut short\n" << std::flush;
      all_answered = false;
      break;
    }
  }
  if (!stopping()) {
    dispatch_until(options.requests.size());
    receive();
  }
  // The steps that an end left out are unanswered.
  if (dispatched < options.requests.size() || asked < options.queries.size()) all_answered = false;
  if (not_printed > 0) {
    std::cerr << std::to_string(not_printed) + (not_printed == 1 ? " notification was" : " notifications were") +
                     " not printed\n"
              << std::flush;
  }
  if (thread_failed) return kThreadNotStartedExitCode;
  return all_answered ? kSuccessExitCode : kNotAnsweredExitCode;
}

}  // namespace zel
