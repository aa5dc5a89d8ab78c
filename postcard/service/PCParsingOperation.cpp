#include "postcard/service/PCParsingOperation.h"

#include "postcard/json/PC_JSONDecoder.h"

#include <mutex>

namespace {

std::mutex sharedParsingQueueMutex;
std::shared_ptr<fnd::OperationQueue> sharedParsingQueue;

}  // namespace

std::shared_ptr<PCParsingOperation> PCParsingOperation::operationWithData(fnd::Data data)
{
    return std::make_shared<PCParsingOperation>(std::move(data));
}

std::shared_ptr<fnd::OperationQueue> PCParsingOperation::sharedParsingOperationQueue()
{
    std::lock_guard lock(sharedParsingQueueMutex);
    if (!sharedParsingQueue || sharedParsingQueue->operationCount() == 0) {
        sharedParsingQueue = std::make_shared<fnd::OperationQueue>();
        sharedParsingQueue->setName("PCParsingOperationQueue");
    }
    return sharedParsingQueue;
}

void PCParsingOperation::beginOperation() { sharedParsingOperationQueue()->addOperation(shared_from_this()); }

void PCParsingOperation::main()
{
    if (isCancelled())
        return;
    data_ = PC_JSONDecoder::decoder()->objectWithData(&dataToBeParsed_);
}
