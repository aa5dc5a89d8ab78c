#include "webclient/QJJsonStreamParserAdapter.h"

QJJsonStreamParserAdapter::QJJsonStreamParserAdapter()
{
    _keyStack.reserve(32);
    _stack.reserve(32);
}

void QJJsonStreamParserAdapter::start(fnd::Value container, CurrentType type)
{
    ++_depth;
    if (_depth > _levelsToSkip) {
        _stack.push_back(std::move(container));
        _currentType = type;
    }
}

void QJJsonStreamParserAdapter::pop()
{
    _stack.pop_back();
    if (_stack.empty())
        _currentType = kNone;
    else
        _currentType = _stack.back().isArray() ? kArray : kDictionary;
}

void QJJsonStreamParserAdapter::end()
{
    const uint32_t before = _depth;
    if (_depth > 0)
        --_depth;
    if (before > _levelsToSkip && !_stack.empty()) {
        fnd::Value finished = std::move(_stack.back());
        pop();
        parserFound(_parser, std::move(finished));
    }
}

void QJJsonStreamParserAdapter::parserFound(QJJsonStreamParser* parser, fnd::Value value)
{
    switch (_currentType) {
    case kNone:
        if (_delegate) {
            if (value.isArray())
                _delegate->parserFoundArray(parser, std::move(value));
            else
                _delegate->parserFoundObject(parser, std::move(value));
        }
        break;
    case kArray: _stack.back().mutableArray().push_back(std::move(value)); break;
    case kDictionary:
        if (!_keyStack.empty()) {
            // A key given twice keeps the value given last.
            _stack.back().mutableDictionary().insert_or_assign(std::move(_keyStack.back()), std::move(value));
            _keyStack.pop_back();
        }
        break;
    }
}

void QJJsonStreamParserAdapter::parserFoundObjectStart(QJJsonStreamParser* parser)
{
    _parser = parser;
    start(fnd::Value::dictionary(), kDictionary);
}

void QJJsonStreamParserAdapter::parserFoundObjectKey(QJJsonStreamParser*, std::string key)
{
    _keyStack.push_back(std::move(key));
}

void QJJsonStreamParserAdapter::parserFoundObjectEnd(QJJsonStreamParser* parser)
{
    _parser = parser;
    end();
}

void QJJsonStreamParserAdapter::parserFoundArrayStart(QJJsonStreamParser* parser)
{
    _parser = parser;
    start(fnd::Value::array(), kArray);
}

void QJJsonStreamParserAdapter::parserFoundArrayEnd(QJJsonStreamParser* parser)
{
    _parser = parser;
    end();
}

void QJJsonStreamParserAdapter::parserFoundBoolean(QJJsonStreamParser* parser, bool value)
{
    parserFound(parser, fnd::Value(value));
}

void QJJsonStreamParserAdapter::parserFoundNull(QJJsonStreamParser* parser) { parserFound(parser, fnd::Value()); }

void QJJsonStreamParserAdapter::parserFoundNumber(QJJsonStreamParser* parser, fnd::Value number)
{
    parserFound(parser, std::move(number));
}

void QJJsonStreamParserAdapter::parserFoundString(QJJsonStreamParser* parser, std::string string)
{
    parserFound(parser, fnd::Value(std::move(string)));
}
