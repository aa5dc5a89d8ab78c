#pragma once

#include "webclient/QJJsonStreamWriter.h"

// Collects every piece the writer emits.
class QJJsonStreamWriterAccumulator : public QJJsonStreamWriterDelegate {
public:
    QJJsonStreamWriterAccumulator() { _data.reserve(8096); }
    void writerAppendBytes(QJJsonStreamWriter*, const uint8_t* bytes, size_t length) override
    {
        _data.insert(_data.end(), bytes, bytes + length);
    }
    const fnd::Data& data() const { return _data; }
    fnd::Data takeData() { return std::move(_data); }

private:
    fnd::Data _data;
};
