#pragma once

namespace testing_support {

// The ways a request to a web service fails that each client's failure
// table goes through: its host's name does not resolve, its port refuses
// connections, the reply stops mid-body, the reply is an HTTP 500 page, the
// reply is not what the client reads (not JSON, not XML).
enum class RequestFault { Unreachable, Refused, CutMidBody, ServerError, Unreadable };

// One row of such a table: what the client's one log line gives as the cause.
struct RequestFaultCase {
    const char* name;
    RequestFault fault;
    const char* cause;  // a part of the log line's cause
};

}  // namespace testing_support
