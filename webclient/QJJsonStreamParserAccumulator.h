#pragma once

#include "webclient/QJJsonStreamParserAdapter.h"

// Keeps the last top-level container the adapter hands over.
class QJJsonStreamParserAccumulator : public QJJsonStreamParserAdapterDelegate {
public:
    void parserFoundArray(QJJsonStreamParser*, fnd::Value array) override { _value = std::move(array); }
    void parserFoundObject(QJJsonStreamParser*, fnd::Value object) override { _value = std::move(object); }
    const fnd::Value& value() const { return _value; }
    fnd::Value takeValue() { return std::move(_value); }

private:
    fnd::Value _value;
};
