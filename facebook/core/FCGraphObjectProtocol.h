#pragma once

#include <string>
#include <vector>

// A protocol as graph objects need to reason about one: its name, the
// instance messages it requires and offers optionally, and the protocols it
// adopts. Protocols are compared by identity, so each is one long-lived
// descriptor (a static), and adopted protocols are pointers to others.
struct FCProtocol {
    std::string name;
    std::vector<std::string> requiredMessages;
    std::vector<std::string> optionalMessages;
    std::vector<const FCProtocol*> adoptedProtocols;

    // This protocol, or one it adopts directly or further down.
    bool conformsTo(const FCProtocol& other) const;
};

// The platform's base object protocol, which every class adopts.
const FCProtocol& FCBaseObjectProtocol();
// What a graph object answers: count, objectForKey:, keyEnumerator,
// removeObjectForKey:, setObject:forKey:; it adopts the base object protocol.
const FCProtocol& FCGraphObjectProtocol();
