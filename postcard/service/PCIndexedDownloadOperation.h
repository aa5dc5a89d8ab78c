#pragma once

#include "postcard/service/PCNetworkOperation.h"
#include "uikit/IndexPath.h"

// A download that belongs to one row of a table, so that its delegate knows
// which row to update.
class PCIndexedDownloadOperation : public PCNetworkOperation {
public:
    static std::shared_ptr<PCIndexedDownloadOperation>
    indexedDownloadOperationWithURLString(std::string url, std::weak_ptr<PCNetworkOperationDelegate> delegate,
                                          ui::IndexPath indexPath)
    {
        return std::make_shared<PCIndexedDownloadOperation>(std::move(url), std::move(delegate), indexPath);
    }

    PCIndexedDownloadOperation(std::string url, std::weak_ptr<PCNetworkOperationDelegate> delegate,
                               ui::IndexPath indexPath)
        : PCNetworkOperation(std::move(url), std::move(delegate)), indexPath_(indexPath)
    {
    }

    const ui::IndexPath& indexPath() const { return indexPath_; }

private:
    const ui::IndexPath indexPath_;
};
