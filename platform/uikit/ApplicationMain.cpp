#include "uikit/ApplicationMain.h"

#include "uikit/Application.h"
#include "uikit/OpenURLChannel.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ui {

fnd::Result<FrontEndOptions> parseFrontEndOptions(const std::vector<std::string>& args)
{
    FrontEndOptions o;
    bool help = false;
    auto fail = [](const std::string& m) { return fnd::Error::make("KestrovaUIErrorDomain", 10, m); };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--url-schemes") {
            o.kind = FrontEndOptions::Kind::URLSchemes;
        } else if (a == "--headless") {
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
        } else if (a.rfind("-", 0) != 0 && !schemeOf(a).empty()) {
            if (!o.url.empty())
                return fail("only one URL can be opened at a time");
            o.url = a;
        } else {
            // Not quoted back: an argument may be a URL carrying a token.
            return fail(a.rfind("-", 0) == 0 ? "unknown option \"" + a + "\""
                                             : "an argument is neither an option nor a URL");
        }
    }
    if (!o.url.empty() && o.kind == FrontEndOptions::Kind::Headless)
        return fail("--headless opens no URL");
    // Asking for help wins over whatever else the line asks to do.
    if (help)
        o.kind = FrontEndOptions::Kind::Help;
    return o;
}

std::string frontEndUsage(const std::string& program)
{
    return "usage: " + program +
        " [--quit-after SECONDS] [URL]\n"
        "       " +
        program +
        " --headless PATH\n"
        "       " +
        program +
        " --url-schemes\n"
        "\n"
        "Opens the editor in a window; the window can be resized, and the interface is scaled to fit it.\n"
        "\n"
        "  --headless PATH         render the first screen without a display into the PNG file PATH, then exit\n"
        "  --quit-after SECONDS    close the window by itself after SECONDS seconds\n"
        "  URL                     open URL (a sign-in reply) in the running editor, or in this one\n"
        "  --url-schemes           print the URL schemes the editor answers, one a line, and exit\n"
        "  -h, --help              show this help and exit\n";
}

int ApplicationMain(int argc, char** argv, const DelegateFactory& makeDelegate, const URLSchemesSource& extraURLSchemes)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::string program = argc > 0 && argv[0] ? argv[0] : "kestrova";
    program = program.substr(program.find_last_of('/') + 1);
    auto options = parseFrontEndOptions(args);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), options.error().localizedDescription().c_str(),
                     frontEndUsage(program).c_str());
        return 2;
    }
    if (options->kind == FrontEndOptions::Kind::Help) {
        std::fputs(frontEndUsage(program).c_str(), stdout);
        return 0;
    }
    auto urlSchemes = [&] {
        return applicationURLSchemes(extraURLSchemes ? extraURLSchemes() : std::vector<std::string>{});
    };
    if (options->kind == FrontEndOptions::Kind::URLSchemes) {
        for (const std::string& scheme : urlSchemes())
            std::printf("%s\n", scheme.c_str());
        return 0;
    }
    fnd::RunLoop::setMainThread();
    auto installDelegate = [&] {
        Application::sharedApplication().setDelegate(makeDelegate ? makeDelegate() : nullptr);
    };
    int status = 0;
    if (options->kind == FrontEndOptions::Kind::Headless) {
        installDelegate();
        status = runHeadless(*options);
    } else {
        const std::string channelPath = OpenURLChannel::socketPath();
        if (!options->url.empty() && OpenURLChannel::sendToRunningInstance(channelPath, options->url))
            return 0;
        std::unique_ptr<OpenURLChannel> channel;
        status = runWindow(*options, [&] {
            installDelegate();
            Application& app = Application::sharedApplication();
            registerApplicationURLSchemes(app, urlSchemes());
            auto listening = OpenURLChannel::listen(channelPath, [](const std::string& url) {
                Application::sharedApplication().openURLFromOutside(url);
                raiseWindow();
            });
            if (listening)
                channel = std::move(*listening);
            else
                fnd::log(listening.error().localizedDescription());
            // Posted now, run on the loop's first turn: after the launch.
            if (!options->url.empty())
                fnd::RunLoop::main().post(
                    [url = options->url] { Application::sharedApplication().openURLFromOutside(url); });
        });
        channel.reset();
    }
    // Windows, controllers and the delegate go while the services they
    // unregister from (notification centre, run loop) still exist.
    Application::sharedApplication().reset();
    return status;
}

}  // namespace ui
