#include "services/PrintDestination.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <cups/cups.h>

namespace svc {

namespace {

std::vector<std::string> extraPrinterURIs()
{
    std::vector<std::string> uris;
    const std::string setting = fnd::Settings::shared().string(PrintDestination::kExtraPrintersKey);
    size_t start = 0;
    while (start < setting.size()) {
        const size_t end = setting.find_first_of(", \t", start);
        if (end != start)
            uris.push_back(setting.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return uris;
}

}  // namespace

PrintDestination::PrintDestination(cups_dest_s* owned, std::string displayName, bool direct)
    : dest_(owned), displayName_(std::move(displayName)), direct_(direct)
{
}

PrintDestination::~PrintDestination() { cupsFreeDests(1, dest_); }

std::vector<std::shared_ptr<PrintDestination>> PrintDestination::listAll()
{
    std::vector<std::shared_ptr<PrintDestination>> printers;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        cups_dest_t* copy = nullptr;
        if (cupsCopyDest(&dests[i], 0, &copy) == 1)
            printers.push_back(std::shared_ptr<PrintDestination>(new PrintDestination(copy, dests[i].name, false)));
    }
    cupsFreeDests(count, dests);
    for (const std::string& uri : extraPrinterURIs()) {
        cups_dest_t* dest = cupsGetDestWithURI(nullptr, uri.c_str());
        if (!dest) {
            fnd::log("print: the printer URI \"" + uri + "\" of setting " + kExtraPrintersKey +
                     " is not usable: " + cupsLastErrorString());
            continue;
        }
        printers.push_back(std::shared_ptr<PrintDestination>(new PrintDestination(dest, uri, true)));
    }
    return printers;
}

}  // namespace svc
