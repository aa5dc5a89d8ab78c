#pragma once

#include "webclient/QJJsonDepth.h"
#include "webclient/QJJsonStreamParserDelegate.h"
#include "webclient/QJJsonStreamParserState.h"
#include "webclient/QJJsonTokeniser.h"

#include <cstdint>
#include <string>
#include <vector>

// Parse status.
enum QJJsonParserStatus : int {
    QJJsonParserComplete = 0,
    QJJsonParserWaitingForData = 1,
    QJJsonParserError = 2,
};

// An event-driven JSON parser: a state machine over the tokens that reports
// each structural event to its delegate. Input may arrive in pieces; when it
// ends inside a value, parse() answers "waiting for data" and resumes with
// the next piece. Nesting is tracked on an explicit stack, never by recursion.
class QJJsonStreamParser {
public:
    QJJsonStreamParser();

    // Adds the bytes to the input and parses as far as they go.
    int parse(const uint8_t* bytes, size_t length);
    int parse(std::string_view bytes) { return parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

    bool supportMultipleDocuments() const { return _supportMultipleDocuments; }
    void setSupportMultipleDocuments(bool v) { _supportMultipleDocuments = v; }
    // Not owned; must outlive the parse calls.
    QJJsonStreamParserDelegate* delegate() const { return _delegate; }
    void setDelegate(QJJsonStreamParserDelegate* delegate) { _delegate = delegate; }
    uint32_t maxDepth() const { return _maxDepth; }
    void setMaxDepth(uint32_t depth) { _maxDepth = boundedJsonDepth(depth); }  // at most kQJJsonDepthBound
    const std::string& error() const { return _error; }
    void setError(std::string error) { _error = std::move(error); }
    const QJJsonStreamParserState* state() const { return _state; }
    void setState(const QJJsonStreamParserState* state) { _state = state; }
    const std::vector<const QJJsonStreamParserState*>& stateStack() const { return _stateStack; }

    static const char* tokenName(int token);

private:
    void handleObjectStart();
    void handleObjectEnd(int token);
    void handleArrayStart();
    void handleArrayEnd(int token);
    void handleTokenNotExpectedHere(int token);
    void maxDepthError();

    QJJsonTokeniser _tokeniser;
    bool _supportMultipleDocuments = false;
    std::string _error;
    QJJsonStreamParserDelegate* _delegate = nullptr;
    uint32_t _maxDepth = 32;
    const QJJsonStreamParserState* _state;
    std::vector<const QJJsonStreamParserState*> _stateStack;
};
