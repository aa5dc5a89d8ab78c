#pragma once

#include "foundation/Operation.h"
#include "foundation/OperationQueue.h"
#include "foundation/Value.h"

#include <memory>
#include <optional>

// Decodes one reply off the main thread (strict options), so that a large
// reply never stalls the screens.
class PCParsingOperation : public fnd::Operation {
public:
    static std::shared_ptr<PCParsingOperation> operationWithData(fnd::Data data);
    explicit PCParsingOperation(fnd::Data data) : dataToBeParsed_(std::move(data)) {}

    // Adds the operation to the shared parsing queue.
    void beginOperation();
    void main() override;

    // The decoded reply, or nothing when it did not decode. Read it once the
    // operation is finished.
    const std::optional<fnd::Value>& data() const { return data_; }

    // The queue decodes run on (the machine's width); an idle queue is
    // replaced by a new one at the next request.
    static std::shared_ptr<fnd::OperationQueue> sharedParsingOperationQueue();

private:
    fnd::Data dataToBeParsed_;
    std::optional<fnd::Value> data_;
};
