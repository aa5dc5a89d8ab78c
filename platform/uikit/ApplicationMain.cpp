#include "uikit/ApplicationMain.h"

#include "uikit/Application.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ui {

fnd::Result<FrontEndOptions> parseFrontEndOptions(const std::vector<std::string>& args)
{
    FrontEndOptions o;
    auto fail = [](const std::string& m) { return fnd::Error::make("KestrovaUIErrorDomain", 10, m); };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return fail("--headless needs the path of the PNG file to write");
            o.kind = FrontEndOptions::Kind::Headless;
            o.outputPath = args[++i];
        } else if (a == "--quit-after") {
            if (i + 1 >= args.size())
                return fail("--quit-after needs a number of seconds");
            char* end = nullptr;
            const double v = std::strtod(args[i + 1].c_str(), &end);
            if (!end || *end != '\0' || !std::isfinite(v) || v <= 0)
                return fail("--quit-after needs a positive number of seconds, not \"" + args[i + 1] + "\"");
            o.quitAfterSeconds = v;
            ++i;
        } else {
            return fail("unknown option \"" + a + "\" (use --headless PATH or --quit-after SECONDS)");
        }
    }
    return o;
}

int ApplicationMain(int argc, char** argv, const DelegateFactory& makeDelegate)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    auto options = parseFrontEndOptions(args);
    if (!options) {
        std::fprintf(stderr, "%s\n", options.error().localizedDescription().c_str());
        return 2;
    }
    fnd::RunLoop::setMainThread();
    Application::sharedApplication().setDelegate(makeDelegate ? makeDelegate() : nullptr);
    const int status = options->kind == FrontEndOptions::Kind::Headless ? runHeadless(*options) : runWindow(*options);
    // Windows, controllers and the delegate go while the services they
    // unregister from (notification centre, run loop) still exist.
    Application::sharedApplication().reset();
    return status;
}

}  // namespace ui
