#pragma once

#include <memory>
#include <string>

namespace svc {

enum class PrintInfoOutputType { General = 0, Photo = 1, Grayscale = 2 };
enum class PrintInfoDuplex { None = 0, LongEdge = 1, ShortEdge = 2 };

// What a print job says about itself: the kind of output, its name in the
// printer's queue and whether to print on both sides.
class PrintInfo {
public:
    static std::shared_ptr<PrintInfo> printInfo() { return std::make_shared<PrintInfo>(); }

    PrintInfoOutputType outputType() const { return outputType_; }
    void setOutputType(PrintInfoOutputType type) { outputType_ = type; }
    const std::string& jobName() const { return jobName_; }
    void setJobName(std::string name) { jobName_ = std::move(name); }
    PrintInfoDuplex duplex() const { return duplex_; }
    void setDuplex(PrintInfoDuplex duplex) { duplex_ = duplex; }

private:
    PrintInfoOutputType outputType_ = PrintInfoOutputType::General;
    std::string jobName_;
    PrintInfoDuplex duplex_ = PrintInfoDuplex::None;
};

}  // namespace svc
