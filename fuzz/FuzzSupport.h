// What the fuzz targets share: a checked promise that aborts (so libFuzzer
// keeps the input), a scratch home, a silenced log and a strict comparison
// of values.

#pragma once

#include "foundation/Log.h"
#include "foundation/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzzing {

inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// A home of its own (KESTROVA_HOME), so that the defaults and files a target
// writes never touch the user's; removed at exit, after the defaults' own
// exit handler (registered later, so run earlier) has saved into it.
inline void useScratchHome()
{
    static char home[] = "/tmp/kestrova-fuzz-XXXXXX";
    check(mkdtemp(home) != nullptr, "a scratch home can be made");
    setenv("KESTROVA_HOME", home, 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    });
}

// Drops the program's log lines. Code that reports a damaged input in the
// log says so for nearly every input a fuzzer makes: millions of lines that
// slow the run and bury libFuzzer's own report.
inline void silenceLog()
{
    fnd::setLogHook([](const std::string&) {});
}

// Equal in type and content, stricter than Value's ==: a real keeps its sign
// (-0 is not 0), and a NaN equals a NaN (formats that keep one give it back).
inline bool identical(const fnd::Value& a, const fnd::Value& b)
{
    if (a.type() != b.type())
        return false;
    if (a.isArray()) {
        if (a.count() != b.count())
            return false;
        for (size_t i = 0; i < a.count(); ++i)
            if (!identical(a[i], b[i]))
                return false;
        return true;
    }
    if (a.isDictionary()) {
        const auto& x = a.dictionaryValue();
        const auto& y = b.dictionaryValue();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !identical(i->second, j->second))
                return false;
        return true;
    }
    if (a.isReal()) {
        if (std::isnan(a.doubleValue()))
            return std::isnan(b.doubleValue());
        return a.doubleValue() == b.doubleValue() && std::signbit(a.doubleValue()) == std::signbit(b.doubleValue());
    }
    return a == b;
}

}  // namespace fuzzing
