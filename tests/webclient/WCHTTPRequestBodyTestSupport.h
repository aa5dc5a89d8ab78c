#pragma once

#include "WCHTTPRequestTestSupport.h"

#include "foundation/Value.h"

#include <string>

namespace wc_request_test {

// The echo responder the body tests share (see responder.py, mode "echo").
std::string echoURL(const std::string& path);
// Runs `request` and reads the responder's JSON reply (null when the
// request failed or the reply is not JSON, with a test failure).
fnd::Value echoRun(const std::shared_ptr<WCHTTPRequest>& request);
// A file of the test's home with these bytes; its path.
std::string writeTestFile(const std::string& name, const fnd::Data& bytes);
// `count` bytes running through every value, so a shift or a gap shows.
fnd::Data patternBytes(size_t count);
// The bytes as the responder's Latin-1 text arrives here (UTF-8).
std::string latin1(const fnd::Data& bytes);
// A loopback port nothing listens on.
int closedPort();
// Waits (real time) until the worker's stream has handed `bytes` of body to the kernel.
bool runUntilSent(WorkerRun& run, WCHTTPRequest& request, uint64_t bytes);

}  // namespace wc_request_test
