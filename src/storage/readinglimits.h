#pragma once

#include <QString>
#include <QtGlobal>

// What reading a catalogue file may build before it refuses the document: a few compressed
// kilobytes can describe millions of elements or gigabytes of text. The writer keeps to the
// same limits, so that it never saves a catalogue that cannot be read back.
struct ReadingLimits
{
    // The longest text of a catalogue (a name, a path, a comment), in UTF-16 code units: far
    // beyond any path a system allows. Saving refuses a longer one, reading a document holding
    // one.
    static constexpr qsizetype LongestText = 512 * 1024;
    // The most bytes of the document one element or text may take: a record with its three
    // free texts at their longest, every character written as a character reference, fits.
    static constexpr qint64 LongestElement = 16 * 1024 * 1024;

    // Estimated memory of everything read: elements (records included) and their texts.
    qint64 memoryBytes = 0;
    // Attributes of one element; a catalogue's elements have at most six.
    int attributesPerElement = 256;

    // A quarter of this machine's memory (or of the address space the process may use): far
    // above any real catalogue, which needs a few hundred bytes a record.
    static ReadingLimits ofThisMachine();

    static QString textTooLongMessage();
    static QString elementTooLongMessage();
};

// Adds up what reading builds and tells when it passes the limits.
class ReadingBudget
{
public:
    // What one element is estimated to cost besides its texts: a record with its heap block,
    // its place in a list, and the parser's entry for it.
    static constexpr qint64 ElementBytes = 256;

    explicit ReadingBudget(const ReadingLimits &limits)
        : m_left(limits.memoryBytes)
    {}

    // False once the limit is passed.
    bool takeElement() { return take(ElementBytes); }
    bool takeText(qsizetype units) { return take(qint64(units) * qint64(sizeof(char16_t))); }
    bool exceeded() const { return m_left < 0; }

    static QString exceededMessage(const ReadingLimits &limits);

private:
    bool take(qint64 bytes)
    {
        m_left -= bytes;
        return m_left >= 0;
    }

    qint64 m_left;
};
