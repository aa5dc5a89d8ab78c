#include "ShareManager/ServiceShareRun.h"

#include "ShareManager/VTShareManager.h"

void ServiceShareRun::evaluateCompletionBlock(bool result) const
{
    VTShareManager::defaultManager()->evaluateCompletionBlock(completionBlock_, result);
}

void ServiceShareRun::evaluatePostAuthorizationBlock() const
{
    if (postAuthorizationBlock_)
        postAuthorizationBlock_();
}
