#include "webclient/QJJsonStreamParser.h"

QJJsonStreamParser::QJJsonStreamParser() : _state(QJJsonStreamParserStateStart::sharedInstance())
{
    _stateStack.reserve(_maxDepth);
}

const char* QJJsonStreamParser::tokenName(int token)
{
    switch (token) {
    case QJJsonTokenArrayStart: return "start of array";
    case QJJsonTokenArrayEnd: return "end of array";
    case QJJsonTokenObjectStart: return "start of object";
    case QJJsonTokenObjectEnd: return "end of object";
    case QJJsonTokenSeparator: return "value separator";
    case QJJsonTokenKeyValueSeparator: return "key-value separator";
    case QJJsonTokenNumber: return "number";
    case QJJsonTokenString: return "string";
    case QJJsonTokenTrue:
    case QJJsonTokenFalse: return "boolean";
    case QJJsonTokenNull: return "null";
    default: return "";
    }
}

void QJJsonStreamParser::maxDepthError()
{
    _error = "Input depth exceeds max depth of " + std::to_string(_maxDepth);
    _state = QJJsonStreamParserStateError::sharedInstance();
}

void QJJsonStreamParser::handleObjectStart()
{
    if (_stateStack.size() >= _maxDepth) {
        maxDepthError();
        return;
    }
    if (_delegate)
        _delegate->parserFoundObjectStart(this);
    _stateStack.push_back(_state);
    _state = QJJsonStreamParserStateObjectStart::sharedInstance();
}

void QJJsonStreamParser::handleObjectEnd(int token)
{
    _state = _stateStack.back();
    _stateStack.pop_back();
    _state->parserShouldTransitionTo(this, token);
    if (_delegate)
        _delegate->parserFoundObjectEnd(this);
}

void QJJsonStreamParser::handleArrayStart()
{
    if (_stateStack.size() >= _maxDepth) {
        maxDepthError();
        return;
    }
    if (_delegate)
        _delegate->parserFoundArrayStart(this);
    _stateStack.push_back(_state);
    _state = QJJsonStreamParserStateArrayStart::sharedInstance();
}

void QJJsonStreamParser::handleArrayEnd(int token)
{
    _state = _stateStack.back();
    _stateStack.pop_back();
    _state->parserShouldTransitionTo(this, token);
    if (_delegate)
        _delegate->parserFoundArrayEnd(this);
}

void QJJsonStreamParser::handleTokenNotExpectedHere(int token)
{
    _error = std::string("Token '") + tokenName(token) + "' not expected " + _state->name();
    _state = QJJsonStreamParserStateError::sharedInstance();
}

int QJJsonStreamParser::parse(const uint8_t* bytes, size_t length)
{
    // Once in error, stay there without reading.
    if (_state->isError())
        return QJJsonParserError;
    _tokeniser.appendData(bytes, length);

    QJJsonTokenValue value;
    for (;;) {
        if (_state->isError())
            return QJJsonParserError;

        int token = _tokeniser.getToken(&value);
        if (token == QJJsonTokenError) {
            _state = QJJsonStreamParserStateError::sharedInstance();
            _error = _tokeniser.error();
            return QJJsonParserError;
        }
        if (token == QJJsonTokenEOF)
            return _state->parserShouldReturn(this);

        if (!_state->parserShouldAcceptToken(this, token)) {
            handleTokenNotExpectedHere(token);
            return QJJsonParserError;
        }

        switch (token) {
        case QJJsonTokenArrayStart: handleArrayStart(); continue;
        case QJJsonTokenObjectStart: handleObjectStart(); continue;
        case QJJsonTokenArrayEnd: handleArrayEnd(token); continue;
        case QJJsonTokenObjectEnd: handleObjectEnd(token); continue;
        case QJJsonTokenNumber:
            if (_delegate)
                _delegate->parserFoundNumber(this, std::move(value.number));
            break;
        case QJJsonTokenString:
            if (_delegate) {
                if (_state->needKey())
                    _delegate->parserFoundObjectKey(this, std::move(value.string));
                else
                    _delegate->parserFoundString(this, std::move(value.string));
            }
            break;
        case QJJsonTokenTrue:
        case QJJsonTokenFalse:
            if (_delegate)
                _delegate->parserFoundBoolean(this, token == QJJsonTokenTrue);
            break;
        case QJJsonTokenNull:
            if (_delegate)
                _delegate->parserFoundNull(this);
            break;
        default: break;  // separators report nothing
        }
        _state->parserShouldTransitionTo(this, token);
    }
}
