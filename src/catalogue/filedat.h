#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <limits>

class Folder;

// A file's last-write time as the file system keeps it: nanoseconds since 1970, UTC. Unlike the
// day count it knows no time zone and no two-second steps. NoExactTime where it is not known:
// records of catalogues written before it was kept, and of files that were not found.
constexpr qint64 NoExactTime = std::numeric_limits<qint64>::min();

// Digest states of a record; the numbers are stored and shown, so they are fixed.
enum DigestState : quint8 {
    StateDone = 0,      // md5 holds the digest
    StateComputing = 1, // the worker is digesting the record
    StateMissing = 2,   // the real file was not found
    StatePending = 3,   // no digest yet
};

// What verification last found wrong with a record, kept in the catalogue file beside the digest
// state (which loading sets from the digest alone). The numbers are stored, so they are fixed.
enum VerifyFinding : quint8 {
    FindingNone = 0,
    FindingMissing = 1,   // no file at its place
    FindingCorrupted = 2, // same size and date, another content
};

// A stored value as a record keeps it: a finding it knows or none, seconds it can hold or none.
inline quint8 verifyFindingOf(qint64 stored)
{
    return stored == FindingMissing || stored == FindingCorrupted ? quint8(stored) : quint8(FindingNone);
}
inline quint32 verifySecondsOf(qint64 stored)
{
    return stored > 0 && stored <= std::numeric_limits<quint32>::max() ? quint32(stored) : 0;
}

// An MD5 code kept inline in its record: a catalogue of a million records would otherwise
// spend a heap block on every code. Holds at most 32 characters; longer texts are cut.
class Md5Code
{
public:
    static constexpr int Capacity = 32;

    Md5Code() = default;
    Md5Code(QStringView text) { assign(text); }
    Md5Code &operator=(QStringView text)
    {
        assign(text);
        return *this;
    }

    void assign(QStringView text);
    void clear() { m_length = 0; }
    bool isEmpty() const { return m_length == 0; }
    int size() const { return m_length; }
    QStringView view() const { return QStringView(m_chars.data(), m_length); }
    QString toString() const { return view().toString(); }

    friend bool operator==(const Md5Code &a, const Md5Code &b) { return a.view() == b.view(); }

private:
    std::array<char16_t, Capacity> m_chars{};
    quint8 m_length = 0;
};

// One catalogued file. Records live at stable addresses, owned by their folder, so the digest
// queue, list rows and duplicate sets hold plain pointers to them.
struct FileDat
{
    QString name;         // file name without folder
    qint64 size = 0;      // bytes; -1 when the file was not found when the record was made
    double fileDate = 0;  // local last-write time as a day count; -1 when not found
    QString realPath;     // disk folder of the real file; empty once the user removed it
    Md5Code md5;          // 32 lower-case hex digits, or empty
    quint8 state = StatePending; // beside md5, in the room its alignment leaves
    quint8 finding = FindingNone; // likewise
    quint16 disk = 0; // the shelf's number of the disk its real file is on; 0 when not known
    QString comment;
    Folder *folder = nullptr; // the folder whose record list holds this record; not owning
    qint64 exactTime = NoExactTime; // the last-write time fileDate was taken from
    // Seconds since 1970 UTC, 0 for never; 32 bits reach the year 2106 at half the room.
    quint32 confirmedAt = 0;  // when its file was last read and found equal to md5
    quint32 findingSince = 0; // since when finding holds; 0 when not known
    // The name as the file system holds it, in the lossless form of filenames.h, where that is
    // not name itself: a name that is not UTF-8, which name holds the best reading of.
    QString nameOnDisk;

    // The name that reaches the real file.
    const QString &diskName() const { return nameOnDisk.isEmpty() ? name : nameOnDisk; }
    // Takes the name of a file as the file system gives it, in the lossless form.
    void setNameFromDisk(const QString &exactName);
    // Takes the name on disk as the catalogue file keeps it; a value that could name another
    // place than a file of the record's folder is passed over, leaving name to reach the file.
    void setNameOnDiskOfHex(QStringView hex);
    // The real file: realPath, a separator unless realPath ends with one, then the name on disk.
    // In the lossless form: it reaches the file, and readablePath() shows it.
    QString filePath() const;

    // Records come from the record pool.
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size);
};

// Where records that wait for their digest go as they are made, oldest first. It owns nothing.
class RecordQueue
{
public:
    virtual void enqueue(FileDat *record) = 0;

protected:
    ~RecordQueue() = default;
};
