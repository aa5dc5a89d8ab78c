#pragma once

#include "foundation/Value.h"

#include <string>

class QJJsonStreamParser;

// Receives every structural event of a stream parse, in input order.
class QJJsonStreamParserDelegate {
public:
    virtual ~QJJsonStreamParserDelegate() = default;
    virtual void parserFoundObjectStart(QJJsonStreamParser* parser) = 0;
    virtual void parserFoundObjectKey(QJJsonStreamParser* parser, std::string key) = 0;
    virtual void parserFoundObjectEnd(QJJsonStreamParser* parser) = 0;
    virtual void parserFoundArrayStart(QJJsonStreamParser* parser) = 0;
    virtual void parserFoundArrayEnd(QJJsonStreamParser* parser) = 0;
    virtual void parserFoundBoolean(QJJsonStreamParser* parser, bool value) = 0;
    virtual void parserFoundNull(QJJsonStreamParser* parser) = 0;
    // An integer or a real value.
    virtual void parserFoundNumber(QJJsonStreamParser* parser, fnd::Value number) = 0;
    virtual void parserFoundString(QJJsonStreamParser* parser, std::string string) = 0;
};
