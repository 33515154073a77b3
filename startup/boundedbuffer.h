#pragma once

#include <QBuffer>

// A reply nobody reads: its first bytes are kept, up to a bound; a write beyond the bound
// fails, which ends a reply that would otherwise stream on without end.
class BoundedBuffer : public QBuffer
{
    Q_OBJECT

public:
    explicit BoundedBuffer(qint64 limit, QObject *parent = nullptr);

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    qint64 m_limit;
};
