#include "services/PrintDestination.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <cups/cups.h>

#include <iterator>
#include <string>

namespace svc {

namespace {

// How long a printer of the settings may take to answer for its name: the
// list waits for it.
constexpr int kNameConnectTimeoutMilliseconds = 3000;
constexpr double kNameReplyTimeoutSeconds = 3;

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

// The name a printer reached by its URI gives itself: its description
// ("printer-info"), else its name, else its make and model, asked with a
// Get-Printer-Attributes request; empty when it does not answer.
std::string askPrinterName(cups_dest_t* dest, const std::string& uri)
{
    char resource[1024] = "";
    http_t* http = cupsConnectDest(dest, CUPS_DEST_FLAGS_DEVICE, kNameConnectTimeoutMilliseconds, nullptr, resource,
                                   sizeof resource, nullptr, nullptr);
    if (!http)
        return {};
    httpSetTimeout(http, kNameReplyTimeoutSeconds, nullptr, nullptr);
    static const char* const kNameAttributes[] = {"printer-info", "printer-name", "printer-make-and-model"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kNameAttributes)),
                  nullptr, kNameAttributes);
    ipp_t* response = cupsDoRequest(http, request, resource);  // takes the request
    std::string name;
    for (const char* attribute : kNameAttributes) {
        ipp_attribute_t* found = response ? ippFindAttribute(response, attribute, IPP_TAG_ZERO) : nullptr;
        const char* value = found ? ippGetString(found, 0, nullptr) : nullptr;
        if (value && *value) {
            name = value;
            break;
        }
    }
    ippDelete(response);
    httpClose(http);
    return name;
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
        if (cupsCopyDest(&dests[i], 0, &copy) != 1)
            continue;
        // The scheduler's description of the queue, else the queue's name.
        const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
        printers.push_back(
            std::shared_ptr<PrintDestination>(new PrintDestination(copy, info && *info ? info : dests[i].name, false)));
    }
    cupsFreeDests(count, dests);
    for (const std::string& uri : extraPrinterURIs()) {
        cups_dest_t* dest = cupsGetDestWithURI(nullptr, uri.c_str());
        if (!dest) {
            fnd::log("print: the printer URI \"" + uri + "\" of setting " + kExtraPrintersKey +
                     " is not usable: " + cupsLastErrorString());
            continue;
        }
        std::string name = askPrinterName(dest, uri);
        if (name.empty()) {
            fnd::log("print: the printer " + uri + " did not tell its name: " + cupsLastErrorString());
            name = uri;
        }
        printers.push_back(std::shared_ptr<PrintDestination>(new PrintDestination(dest, name, true)));
    }
    return printers;
}

}  // namespace svc
