#include "webclient/QJJsonStreamParserState.h"

#include "webclient/QJJsonStreamParser.h"
#include "webclient/QJJsonTokeniser.h"

namespace {

bool isValueToken(int token)
{
    switch (token) {
    case QJJsonTokenArrayStart:
    case QJJsonTokenObjectStart:
    case QJJsonTokenNumber:
    case QJJsonTokenString:
    case QJJsonTokenTrue:
    case QJJsonTokenFalse:
    case QJJsonTokenNull: return true;
    default: return false;
    }
}

}  // namespace

bool QJJsonStreamParserState::parserShouldAcceptToken(QJJsonStreamParser*, int) const { return false; }
int QJJsonStreamParserState::parserShouldReturn(QJJsonStreamParser*) const { return QJJsonParserWaitingForData; }
void QJJsonStreamParserState::parserShouldTransitionTo(QJJsonStreamParser*, int) const {}

// Each state's instance is a function-local static: made once, on first use,
// safely from any thread, and shared read-only afterwards.
#define QJ_STATE_COMMON(Class, stateName, needsKey, errorState)                                                        \
    const Class* Class::sharedInstance()                                                                               \
    {                                                                                                                  \
        static const Class instance;                                                                                   \
        return &instance;                                                                                              \
    }                                                                                                                  \
    bool Class::needKey() const { return needsKey; }                                                                   \
    const char* Class::name() const { return stateName; }                                                              \
    bool Class::isError() const { return errorState; }

QJ_STATE_COMMON(QJJsonStreamParserStateStart, "before outer-most array or object", false, false)
QJ_STATE_COMMON(QJJsonStreamParserStateComplete, "after outer-most array or object", false, false)
QJ_STATE_COMMON(QJJsonStreamParserStateError, "in error", false, true)
QJ_STATE_COMMON(QJJsonStreamParserStateObjectStart, "at beginning of object", true, false)
QJ_STATE_COMMON(QJJsonStreamParserStateObjectGotKey, "after object key", false, false)
QJ_STATE_COMMON(QJJsonStreamParserStateObjectSeparator, "as object value", false, false)
QJ_STATE_COMMON(QJJsonStreamParserStateObjectGotValue, "after object value", false, false)
QJ_STATE_COMMON(QJJsonStreamParserStateObjectNeedKey, "in place of object key", true, false)
QJ_STATE_COMMON(QJJsonStreamParserStateArrayStart, "at array start", false, false)
QJ_STATE_COMMON(QJJsonStreamParserStateArrayGotValue, "after array value", false, false)
QJ_STATE_COMMON(QJJsonStreamParserStateArrayNeedValue, "as array value", false, false)

#undef QJ_STATE_COMMON

// ---- Start / Complete / Error

bool QJJsonStreamParserStateStart::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return token == QJJsonTokenArrayStart || token == QJJsonTokenObjectStart;
}
int QJJsonStreamParserStateStart::parserShouldReturn(QJJsonStreamParser*) const { return QJJsonParserWaitingForData; }
void QJJsonStreamParserStateStart::parserShouldTransitionTo(QJJsonStreamParser* parser, int) const
{
    // Reached when the outermost container closes.
    if (parser->supportMultipleDocuments())
        parser->setState(QJJsonStreamParserStateStart::sharedInstance());
    else
        parser->setState(QJJsonStreamParserStateComplete::sharedInstance());
}

bool QJJsonStreamParserStateComplete::parserShouldAcceptToken(QJJsonStreamParser*, int) const { return false; }
int QJJsonStreamParserStateComplete::parserShouldReturn(QJJsonStreamParser*) const { return QJJsonParserComplete; }
void QJJsonStreamParserStateComplete::parserShouldTransitionTo(QJJsonStreamParser*, int) const {}

bool QJJsonStreamParserStateError::parserShouldAcceptToken(QJJsonStreamParser*, int) const { return false; }
int QJJsonStreamParserStateError::parserShouldReturn(QJJsonStreamParser*) const { return QJJsonParserError; }
void QJJsonStreamParserStateError::parserShouldTransitionTo(QJJsonStreamParser*, int) const {}

// ---- Objects

bool QJJsonStreamParserStateObjectStart::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return token == QJJsonTokenObjectEnd || token == QJJsonTokenString;
}
int QJJsonStreamParserStateObjectStart::parserShouldReturn(QJJsonStreamParser*) const
{
    return QJJsonParserWaitingForData;
}
void QJJsonStreamParserStateObjectStart::parserShouldTransitionTo(QJJsonStreamParser* parser, int) const
{
    parser->setState(QJJsonStreamParserStateObjectGotKey::sharedInstance());
}

bool QJJsonStreamParserStateObjectGotKey::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return token == QJJsonTokenKeyValueSeparator;
}
int QJJsonStreamParserStateObjectGotKey::parserShouldReturn(QJJsonStreamParser*) const
{
    return QJJsonParserWaitingForData;
}
void QJJsonStreamParserStateObjectGotKey::parserShouldTransitionTo(QJJsonStreamParser* parser, int) const
{
    parser->setState(QJJsonStreamParserStateObjectSeparator::sharedInstance());
}

bool QJJsonStreamParserStateObjectSeparator::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return isValueToken(token);
}
int QJJsonStreamParserStateObjectSeparator::parserShouldReturn(QJJsonStreamParser*) const
{
    return QJJsonParserWaitingForData;
}
void QJJsonStreamParserStateObjectSeparator::parserShouldTransitionTo(QJJsonStreamParser* parser, int) const
{
    parser->setState(QJJsonStreamParserStateObjectGotValue::sharedInstance());
}

bool QJJsonStreamParserStateObjectGotValue::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return token == QJJsonTokenObjectEnd || token == QJJsonTokenSeparator;
}
int QJJsonStreamParserStateObjectGotValue::parserShouldReturn(QJJsonStreamParser*) const
{
    return QJJsonParserWaitingForData;
}
void QJJsonStreamParserStateObjectGotValue::parserShouldTransitionTo(QJJsonStreamParser* parser, int) const
{
    parser->setState(QJJsonStreamParserStateObjectNeedKey::sharedInstance());
}

bool QJJsonStreamParserStateObjectNeedKey::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return token == QJJsonTokenString;
}
int QJJsonStreamParserStateObjectNeedKey::parserShouldReturn(QJJsonStreamParser*) const
{
    return QJJsonParserWaitingForData;
}
void QJJsonStreamParserStateObjectNeedKey::parserShouldTransitionTo(QJJsonStreamParser* parser, int) const
{
    parser->setState(QJJsonStreamParserStateObjectGotKey::sharedInstance());
}

// ---- Arrays

bool QJJsonStreamParserStateArrayStart::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return token == QJJsonTokenArrayEnd || isValueToken(token);
}
int QJJsonStreamParserStateArrayStart::parserShouldReturn(QJJsonStreamParser*) const
{
    return QJJsonParserWaitingForData;
}
void QJJsonStreamParserStateArrayStart::parserShouldTransitionTo(QJJsonStreamParser* parser, int) const
{
    parser->setState(QJJsonStreamParserStateArrayGotValue::sharedInstance());
}

bool QJJsonStreamParserStateArrayGotValue::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return token == QJJsonTokenArrayEnd || token == QJJsonTokenSeparator;
}
int QJJsonStreamParserStateArrayGotValue::parserShouldReturn(QJJsonStreamParser*) const
{
    return QJJsonParserWaitingForData;
}
void QJJsonStreamParserStateArrayGotValue::parserShouldTransitionTo(QJJsonStreamParser* parser, int token) const
{
    if (token == QJJsonTokenSeparator)
        parser->setState(QJJsonStreamParserStateArrayNeedValue::sharedInstance());
}

bool QJJsonStreamParserStateArrayNeedValue::parserShouldAcceptToken(QJJsonStreamParser*, int token) const
{
    return isValueToken(token);
}
int QJJsonStreamParserStateArrayNeedValue::parserShouldReturn(QJJsonStreamParser*) const
{
    return QJJsonParserWaitingForData;
}
void QJJsonStreamParserStateArrayNeedValue::parserShouldTransitionTo(QJJsonStreamParser* parser, int) const
{
    parser->setState(QJJsonStreamParserStateArrayGotValue::sharedInstance());
}
