#pragma once

class QJJsonStreamWriter;

// The stream writer's states: stateless shared instances that decide the
// separator and line break before an item, whether a key is expected, and
// where the writer goes after an item.
class QJJsonStreamWriterState {
public:
    virtual ~QJJsonStreamWriterState() = default;
    // True (with the writer's error set) when nothing may be written here.
    virtual bool isInvalidState(QJJsonStreamWriter* writer) const;
    virtual void appendSeparator(QJJsonStreamWriter* writer) const;
    // True (with the writer's error set) when only a key may come here.
    virtual bool expectingKey(QJJsonStreamWriter* writer) const;
    virtual void transitionState(QJJsonStreamWriter* writer) const;
    // A line feed and two spaces per open container.
    virtual void appendWhitespace(QJJsonStreamWriter* writer) const;

protected:
    QJJsonStreamWriterState() = default;
};

class QJJsonStreamWriterStateObjectStart : public QJJsonStreamWriterState {
public:
    static const QJJsonStreamWriterStateObjectStart* sharedInstance();
    bool expectingKey(QJJsonStreamWriter* writer) const override;
    void transitionState(QJJsonStreamWriter* writer) const override;
};

class QJJsonStreamWriterStateObjectKey : public QJJsonStreamWriterStateObjectStart {
public:
    static const QJJsonStreamWriterStateObjectKey* sharedInstance();
    void appendSeparator(QJJsonStreamWriter* writer) const override;
};

class QJJsonStreamWriterStateObjectValue : public QJJsonStreamWriterState {
public:
    static const QJJsonStreamWriterStateObjectValue* sharedInstance();
    void appendSeparator(QJJsonStreamWriter* writer) const override;
    void transitionState(QJJsonStreamWriter* writer) const override;
    void appendWhitespace(QJJsonStreamWriter* writer) const override;
};

class QJJsonStreamWriterStateArrayStart : public QJJsonStreamWriterState {
public:
    static const QJJsonStreamWriterStateArrayStart* sharedInstance();
    void transitionState(QJJsonStreamWriter* writer) const override;
};

class QJJsonStreamWriterStateArrayValue : public QJJsonStreamWriterState {
public:
    static const QJJsonStreamWriterStateArrayValue* sharedInstance();
    void appendSeparator(QJJsonStreamWriter* writer) const override;
};

class QJJsonStreamWriterStateStart : public QJJsonStreamWriterState {
public:
    static const QJJsonStreamWriterStateStart* sharedInstance();
    void transitionState(QJJsonStreamWriter* writer) const override;
};

class QJJsonStreamWriterStateComplete : public QJJsonStreamWriterState {
public:
    static const QJJsonStreamWriterStateComplete* sharedInstance();
    bool isInvalidState(QJJsonStreamWriter* writer) const override;
};

class QJJsonStreamWriterStateError : public QJJsonStreamWriterState {
public:
    static const QJJsonStreamWriterStateError* sharedInstance();
};
