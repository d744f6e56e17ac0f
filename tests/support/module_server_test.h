// The fixture of a manager test whose requests all go to one module of the feature server, with tables of answers
// and what the window must find in each response. Tests call it on their own thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/feature_server.h"

namespace zel {

// An answer the server gives and what the window must find in the response.
template <class Resp>
struct AnswerCase {
  const char* name;
  std::string body;
  std::function<void(const Resp&)> check;
};

// A request a test dispatches and the parameters the interface must receive for it, in order.
struct RequestCase {
  const char* name;
  int32_t type;
  const void* parameters;
  const char* interface;
  Params sent;
};

template <class Resp>
void ExpectRequestEchoed(const Resp& response) {
  EXPECT_TRUE(response.request) << "the typed request is echoed whatever the answer";
}

class ModuleServerTest : public FeatureServerTest {
 protected:
  ModuleServerTest(std::string module, std::vector<std::string> interfaces, std::vector<ConfiguredEntry> entries = {})
      : FeatureServerTest({{module, std::move(interfaces)}}, std::move(entries)), module_(std::move(module)) {}

  const std::string& module() const { return module_; }

  // The response that the window finds for a request of `type` whose interface answers `body`.
  template <class Resp>
  Resp Ask(int32_t type, const void* parameters, const std::string& interface, const std::string& body = "{}") {
    return FeatureServerTest::Ask<Resp>(type, parameters, module_, interface, body);
  }

  // The last request that reached `interface`; an empty one when none did.
  ReceivedRequest LastReceived(const std::string& interface) {
    std::vector<ReceivedRequest> received = server().Received(module_, interface);
    return received.empty() ? ReceivedRequest() : received.back();
  }

  // The parameters of the last request to `interface` as the server received them, in the order sent: the query
  // of a GET, the form of a POST. Expects the request to have come with `method`.
  Params ReceivedParams(const std::string& interface, const std::string& method) {
    std::vector<ReceivedRequest> received = server().Received(module_, interface);
    if (received.empty()) {
      ADD_FAILURE() << "nothing reached " << interface;
      return {};
    }
    EXPECT_EQ(received.back().method, method);
    return method == "GET" ? received.back().query : DecodedPairs(received.back().body);
  }

  // Asks once per case with the case's answer; `each` checks what every response of these requests holds.
  template <class Resp>
  void ExpectAnswers(int32_t type, const void* parameters, const std::string& interface,
                     std::span<const AnswerCase<Resp>> cases, const std::function<void(const Resp&)>& each) {
    for (const AnswerCase<Resp>& c : cases) {
      SCOPED_TRACE(c.name);
      Resp response = Ask<Resp>(type, parameters, interface, c.body);
      each(response);
      c.check(response);
    }
  }

  // Asks once per case with the case's answer.
  template <class Resp>
  void ExpectAnswers(int32_t type, const void* parameters, const std::string& interface,
                     std::span<const AnswerCase<Resp>> cases) {
    ExpectAnswers<Resp>(type, parameters, interface, cases, [](const Resp&) {});
  }

 private:
  std::string module_;
};

}  // namespace zel
