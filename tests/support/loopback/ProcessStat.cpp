#include "support/loopback/ProcessStat.h"

#include <fstream>
#include <sstream>

namespace testing_support {

std::vector<std::string> processStatFields(const std::string& pid)
{
    std::ifstream file("/proc/" + pid + "/stat");
    std::string stat;
    std::getline(file, stat);
    const size_t nameEnd = stat.rfind(") ");
    if (nameEnd == std::string::npos)
        return {};
    std::istringstream in(stat.substr(nameEnd + 2));
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

}  // namespace testing_support
