#pragma once

#include "storage/readinglimits.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <limits>
#include <memory>

// A conforming check of a document's bytes by expat, which refuses every document that is not
// well-formed XML; the general parser lets a few through (a control character in a name, a
// repeated pseudo-attribute in the declaration, a DOCTYPE inside the content). It also refuses
// what reading must not take on: elements with an absurd number of attributes (the parser's
// time grows with their square), entity declarations (expansion attacks) and attribute-list
// declarations (defaults that every element would receive).
class WellFormednessCheck
{
public:
    explicit WellFormednessCheck(const ReadingLimits &limits);
    ~WellFormednessCheck();
    WellFormednessCheck(const WellFormednessCheck &) = delete;
    WellFormednessCheck &operator=(const WellFormednessCheck &) = delete;

    // Checks the next bytes of the document; final says they end it, and nothing more is
    // checked after them.
    void check(const char *data, qint64 size, bool final);
    bool failed() const { return m_failedAt >= 0; }
    // The bytes of an unfinished token at the end of what was checked, which expat holds and
    // scans again with every call: a caller that hands over at least as many bytes at a time
    // keeps the check's time linear in the document's length.
    qint64 unfinishedBytes() const;
    // Where in the document the fault lies, counted in bytes.
    qint64 failedAt() const { return m_failedAt; }
    // "XML error at line L, column C: " and what is wrong.
    QString message() const { return m_message; }

private:
    struct Parser;
    void stop(const QString &problem);
    void recordFailure(const QString &problem);

    std::unique_ptr<Parser> m_parser;
    int m_attributeLimit;
    bool m_ended = false;
    qint64 m_checked = 0;
    qint64 m_failedAt = -1;
    QString m_message;
};

// Hands the general parser what the check has passed, and after a fault only a little more,
// so that the parser still reports the faults it finds itself, in its own words, but never
// parses far into a document already known to be faulty.
class CheckedDevice : public QIODevice
{
public:
    CheckedDevice(QIODevice &source, WellFormednessCheck &check);

    bool isSequential() const override { return true; }
    // The parser saw the end only because the check had stopped it.
    bool cutShort() const { return m_cutShort; }
    // Checks what the parser left unread, through to the document's end.
    void checkRest();

    // Lets the following reads deliver at most this many bytes in all; a read beyond them finds
    // the end and marks the limit as reached.
    void limitNextReads(qint64 bytes) { m_allowance = bytes; }
    bool limitReached() const { return m_limitReached; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // What the parser may still read once the check has found a fault.
    qint64 allowanceAfterFault() const;
    // Reads the next bytes of the source and has them checked; false at the source's end.
    bool checkMore();

    QIODevice &m_source;
    WellFormednessCheck &m_check;
    QByteArray m_ahead; // checked, not yet delivered from m_aheadAt on
    qsizetype m_aheadAt = 0;
    bool m_sourceEnded = false;
    qint64 m_delivered = 0;
    bool m_cutShort = false;
    bool m_limitReached = false;
    qint64 m_allowance = std::numeric_limits<qint64>::max();
};
