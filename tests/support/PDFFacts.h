#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace testing_support {

// What a test asks of a small PDF, read from its uncompressed object
// dictionaries (the page tree and image headers are never in a compressed
// stream in the files the writers here make).
struct PDFFacts {
    int pageCount = 0;
    std::vector<double> mediaBox;  // x0 y0 x1 y1 of the first MediaBox
    struct ImageSize {
        int width = 0, height = 0;
    };
    std::vector<ImageSize> images;

    static PDFFacts read(const std::vector<uint8_t>& bytes)
    {
        const std::string text(bytes.begin(), bytes.end());
        PDFFacts facts;
        static const std::regex page(R"(/Type\s*/Page[^s])");
        facts.pageCount = int(std::distance(std::sregex_iterator(text.begin(), text.end(), page), {}));
        static const std::regex box(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])");
        std::smatch match;
        if (std::regex_search(text, match, box))
            for (int i = 1; i <= 4; ++i)
                facts.mediaBox.push_back(std::stod(match[i]));
        static const std::regex image(R"(/Subtype\s*/Image([^>]*))");
        static const std::regex width(R"(/Width\s+(\d+))"), height(R"(/Height\s+(\d+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), image); it != std::sregex_iterator(); ++it) {
            const std::string dictionary = (*it)[1];
            std::smatch w, h;
            if (std::regex_search(dictionary, w, width) && std::regex_search(dictionary, h, height))
                facts.images.push_back({std::stoi(w[1]), std::stoi(h[1])});
        }
        return facts;
    }
};

}  // namespace testing_support
