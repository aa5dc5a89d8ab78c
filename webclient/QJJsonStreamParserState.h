#pragma once

#include <string>

class QJJsonStreamParser;

// The stream parser's states: stateless, one shared instance per class, so a
// transition only replaces the parser's pointer and allocates nothing.
class QJJsonStreamParserState {
public:
    virtual ~QJJsonStreamParserState() = default;
    virtual bool parserShouldAcceptToken(QJJsonStreamParser* parser, int token) const;
    // The parse status when the input runs out here: 1, waiting for data.
    virtual int parserShouldReturn(QJJsonStreamParser* parser) const;
    virtual void parserShouldTransitionTo(QJJsonStreamParser* parser, int token) const;
    virtual bool needKey() const { return false; }
    virtual const char* name() const = 0;
    virtual bool isError() const { return false; }

protected:
    QJJsonStreamParserState() = default;
};

#define QJ_JSON_PARSER_STATE(Class)                                                                                    \
    class Class : public QJJsonStreamParserState {                                                                     \
    public:                                                                                                            \
        static const Class* sharedInstance();                                                                          \
        bool parserShouldAcceptToken(QJJsonStreamParser*, int) const override;                                         \
        int parserShouldReturn(QJJsonStreamParser*) const override;                                                    \
        void parserShouldTransitionTo(QJJsonStreamParser*, int) const override;                                        \
        bool needKey() const override;                                                                                 \
        const char* name() const override;                                                                             \
        bool isError() const override;                                                                                 \
    };

QJ_JSON_PARSER_STATE(QJJsonStreamParserStateStart)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateComplete)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateError)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateObjectStart)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateObjectGotKey)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateObjectSeparator)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateObjectGotValue)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateObjectNeedKey)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateArrayStart)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateArrayGotValue)
QJ_JSON_PARSER_STATE(QJJsonStreamParserStateArrayNeedValue)

#undef QJ_JSON_PARSER_STATE
