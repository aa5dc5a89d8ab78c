#pragma once

#include <memory>
#include <string>
#include <vector>

struct cups_dest_s;

namespace svc {

// A printer the print panel offers: a CUPS destination, either one the
// scheduler knows or one made from an IPP URI of the settings (reached
// directly, without a scheduler).
class PrintDestination {
public:
    // The setting holding extra IPP printer URIs, separated by commas or spaces.
    static constexpr const char* kExtraPrintersKey = "print_extra_printers";

    // Every printer: the scheduler's (cupsGetDests2 on the default server,
    // which honours CUPS_SERVER; none at once when no scheduler answers),
    // then those of the setting, each asked for its name (a few seconds at
    // most each). Blocks on the network: call it on a worker.
    static std::vector<std::shared_ptr<PrintDestination>> listAll();

    ~PrintDestination();
    PrintDestination(const PrintDestination&) = delete;
    PrintDestination& operator=(const PrintDestination&) = delete;

    // What the panel shows: the scheduler's description of the queue (else
    // its name), or the name a direct printer gives itself (else its URI).
    const std::string& displayName() const { return displayName_; }
    // Made from a URI: connected as a device, not through a scheduler.
    bool isDirect() const { return direct_; }
    cups_dest_s* dest() const { return dest_; }

private:
    PrintDestination(cups_dest_s* owned, std::string displayName, bool direct);

    cups_dest_s* dest_;  // owned, freed with cupsFreeDests
    std::string displayName_;
    bool direct_;
};

}  // namespace svc
