#pragma once

// Whether the network at large can be reached now, through WWAN or Wi-Fi:
// asked before every feed fetch and before a banner link is opened. Flags
// that cannot be read count as offline.
bool internetIsReachable();
