#pragma once

// A web service that cannot be reached, as when it is down: the settings the
// service's fake wrote, with the ports of some of its hosts replaced by a
// loopback port that refuses every connection. What a row of the
// unreachable-service tables asks of the log: one line per failure kind,
// naming the refused host and a path, and no secret of the settings.

#include "ServiceShareTest.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"

#include "foundation/FileManager.h"
#include "foundation/Settings.h"

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace kestrova_test {

class UnreachableServiceTest : public ServiceShareTest {
protected:
    // Rewrites the settings file: each of `keys` names the refusing port
    // instead of its own. Fails the test when a key is not in the file.
    void refuseHosts(const std::vector<std::string>& keys)
    {
        const auto text = fnd::FileManager::readTextFile(fnd::Settings::filePath());
        ASSERT_TRUE(text.ok());
        settingsText = text.value();
        std::string rewritten;
        std::set<std::string> found;
        const std::regex line(R"(^(\s*([a-z0-9_]+)\s*=\s*)(.*)$)");
        for (size_t start = 0; start < settingsText.size();) {
            const size_t end = std::min(settingsText.find('\n', start), settingsText.size());
            std::string current = settingsText.substr(start, end - start);
            std::smatch match;
            if (std::regex_match(current, match, line) &&
                std::find(keys.begin(), keys.end(), match[2].str()) != keys.end()) {
                found.insert(match[2].str());
                current = match[1].str() +
                    std::regex_replace(match[3].str(), std::regex(R"(:[0-9]+)"), ":" + std::to_string(refusing.port()),
                                       std::regex_constants::format_first_only);
            }
            rewritten += current + "\n";
            start = end + 1;
        }
        for (const std::string& key : keys)
            ASSERT_TRUE(found.count(key)) << key << " is not in the settings:\n" << settingsText;
        testing_support::writeSettingsFile(rewritten);
    }

    // The values of the settings that are secrets (keys, secrets, tokens):
    // none may reach the log.
    std::vector<std::string> secrets() const
    {
        std::vector<std::string> values;
        const std::regex secret(R"(^\s*[a-z0-9_]*(key|secret|token)[a-z0-9_]*\s*=\s*(\S+)\s*$)");
        for (size_t start = 0; start < settingsText.size();) {
            const size_t end = std::min(settingsText.find('\n', start), settingsText.size());
            const std::string current = settingsText.substr(start, end - start);
            std::smatch match;
            if (std::regex_match(current, match, secret) && match[2].length() >= 6)
                values.push_back(match[2].str());
            start = end + 1;
        }
        return values;
    }

    // The log's "<service> request failed: <host> <path>: <cause>" lines
    // of the refused port, by host and path: each must be there once.
    void expectOneLinePerFailureKind(const testing_support::LogCapture& log, const std::string& service,
                                     const std::string& expectedPath)
    {
        std::map<std::string, int> linesByRequest;
        const std::string refusedPort = ":" + std::to_string(refusing.port()) + " ";
        const std::string prefix = service + " request failed: ";
        for (const std::string& entry : log.lines()) {
            if (!entry.starts_with(prefix) || entry.find(refusedPort) == std::string::npos)
                continue;
            const size_t pathEnd = entry.find(": ", prefix.size());
            ASSERT_NE(pathEnd, std::string::npos) << entry;
            EXPECT_GT(entry.size(), pathEnd + 2) << "a cause: " << entry;
            ++linesByRequest[entry.substr(prefix.size(), pathEnd - prefix.size())];
        }
        bool expectedPathSeen = false;
        for (const auto& [request, lines] : linesByRequest) {
            EXPECT_EQ(lines, 1) << request << "\n" << log.text();
            expectedPathSeen |= request.find(" " + expectedPath) != std::string::npos;
        }
        EXPECT_TRUE(expectedPathSeen) << expectedPath << " in\n" << log.text();
        for (const std::string& value : secrets())
            EXPECT_FALSE(log.contains(value)) << "a secret in the log: " << value << "\n" << log.text();
    }

    testing_support::RefusingLoopbackPort refusing;
    std::string settingsText;
};

}  // namespace kestrova_test
