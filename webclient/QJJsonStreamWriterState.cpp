#include "webclient/QJJsonStreamWriterState.h"

#include "webclient/QJJsonStreamWriter.h"

#include <string>

#define QJ_WRITER_STATE_INSTANCE(Class)                                                                                \
    const Class* Class::sharedInstance()                                                                               \
    {                                                                                                                  \
        static const Class instance;                                                                                   \
        return &instance;                                                                                              \
    }

QJ_WRITER_STATE_INSTANCE(QJJsonStreamWriterStateObjectStart)
QJ_WRITER_STATE_INSTANCE(QJJsonStreamWriterStateObjectKey)
QJ_WRITER_STATE_INSTANCE(QJJsonStreamWriterStateObjectValue)
QJ_WRITER_STATE_INSTANCE(QJJsonStreamWriterStateArrayStart)
QJ_WRITER_STATE_INSTANCE(QJJsonStreamWriterStateArrayValue)
QJ_WRITER_STATE_INSTANCE(QJJsonStreamWriterStateStart)
QJ_WRITER_STATE_INSTANCE(QJJsonStreamWriterStateComplete)
QJ_WRITER_STATE_INSTANCE(QJJsonStreamWriterStateError)

#undef QJ_WRITER_STATE_INSTANCE

bool QJJsonStreamWriterState::isInvalidState(QJJsonStreamWriter*) const { return false; }
void QJJsonStreamWriterState::appendSeparator(QJJsonStreamWriter*) const {}
bool QJJsonStreamWriterState::expectingKey(QJJsonStreamWriter*) const { return false; }
void QJJsonStreamWriterState::transitionState(QJJsonStreamWriter*) const {}

void QJJsonStreamWriterState::appendWhitespace(QJJsonStreamWriter* writer) const
{
    // Indentation is at most a few dozen levels with any sane maxDepth; build
    // it in one piece so the delegate sees one append.
    std::string line(1 + 2 * writer->stateStack().size(), ' ');
    line[0] = '\n';
    writer->appendBytes(line.data(), line.size());
}

bool QJJsonStreamWriterStateObjectStart::expectingKey(QJJsonStreamWriter* writer) const
{
    writer->setError("JSON object key must be string");
    return true;
}

void QJJsonStreamWriterStateObjectStart::transitionState(QJJsonStreamWriter* writer) const
{
    writer->setState(QJJsonStreamWriterStateObjectValue::sharedInstance());
}

void QJJsonStreamWriterStateObjectKey::appendSeparator(QJJsonStreamWriter* writer) const
{
    writer->appendBytes(",", 1);
}

void QJJsonStreamWriterStateObjectValue::appendSeparator(QJJsonStreamWriter* writer) const
{
    writer->appendBytes(":", 1);
}

void QJJsonStreamWriterStateObjectValue::transitionState(QJJsonStreamWriter* writer) const
{
    writer->setState(QJJsonStreamWriterStateObjectKey::sharedInstance());
}

void QJJsonStreamWriterStateObjectValue::appendWhitespace(QJJsonStreamWriter* writer) const
{
    writer->appendBytes(" ", 1);
}

void QJJsonStreamWriterStateArrayStart::transitionState(QJJsonStreamWriter* writer) const
{
    writer->setState(QJJsonStreamWriterStateArrayValue::sharedInstance());
}

void QJJsonStreamWriterStateArrayValue::appendSeparator(QJJsonStreamWriter* writer) const
{
    writer->appendBytes(",", 1);
}

void QJJsonStreamWriterStateStart::transitionState(QJJsonStreamWriter* writer) const
{
    writer->setState(QJJsonStreamWriterStateComplete::sharedInstance());
}

bool QJJsonStreamWriterStateComplete::isInvalidState(QJJsonStreamWriter* writer) const
{
    writer->setError("Stream is closed");
    return true;
}
