#pragma once

#include "foundation/Value.h"
#include "webclient/QJJsonStreamParserDelegate.h"

#include <cstdint>
#include <string>
#include <vector>

// Receives what the adapter builds: with no levels skipped, exactly one
// finished outermost container per document.
class QJJsonStreamParserAdapterDelegate {
public:
    virtual ~QJJsonStreamParserAdapterDelegate() = default;
    virtual void parserFoundArray(QJJsonStreamParser* parser, fnd::Value array) = 0;
    virtual void parserFoundObject(QJJsonStreamParser* parser, fnd::Value object) = 0;
};

// Builds arrays and dictionaries from the stream parser's events. With
// `levelsToSkip` n, the n outermost levels are not built and each value found
// directly inside them reaches the delegate by itself.
class QJJsonStreamParserAdapter : public QJJsonStreamParserDelegate {
public:
    QJJsonStreamParserAdapter();

    void parserFoundObjectStart(QJJsonStreamParser* parser) override;
    void parserFoundObjectKey(QJJsonStreamParser* parser, std::string key) override;
    void parserFoundObjectEnd(QJJsonStreamParser* parser) override;
    void parserFoundArrayStart(QJJsonStreamParser* parser) override;
    void parserFoundArrayEnd(QJJsonStreamParser* parser) override;
    void parserFoundBoolean(QJJsonStreamParser* parser, bool value) override;
    void parserFoundNull(QJJsonStreamParser* parser) override;
    void parserFoundNumber(QJJsonStreamParser* parser, fnd::Value number) override;
    void parserFoundString(QJJsonStreamParser* parser, std::string string) override;

    // Not owned.
    QJJsonStreamParserAdapterDelegate* delegate() const { return _delegate; }
    void setDelegate(QJJsonStreamParserAdapterDelegate* delegate) { _delegate = delegate; }
    uint32_t levelsToSkip() const { return _levelsToSkip; }
    void setLevelsToSkip(uint32_t levels) { _levelsToSkip = levels; }

private:
    enum CurrentType : int32_t { kNone = 0, kArray = 1, kDictionary = 2 };

    void start(fnd::Value container, CurrentType type);
    void end();
    void pop();
    void parserFound(QJJsonStreamParser* parser, fnd::Value value);

    uint32_t _depth = 0;
    std::vector<std::string> _keyStack;
    std::vector<fnd::Value> _stack;  // the open containers being built; the last is current
    CurrentType _currentType = kNone;
    QJJsonStreamParserAdapterDelegate* _delegate = nullptr;
    uint32_t _levelsToSkip = 0;
    QJJsonStreamParser* _parser = nullptr;
};
