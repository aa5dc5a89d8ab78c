#include "NewsManager/InternetReachability.h"

#include "network/Reachability.h"

bool internetIsReachable()
{
    auto internet = Reachability::reachabilityForInternetConnection();
    if (!internet)
        return false;
    const NetworkStatus status = internet->currentReachabilityStatus();
    return status == ReachableViaWWAN || status == ReachableViaWiFi;
}
