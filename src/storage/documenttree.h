#pragma once

#include "catalogue/diskshelf.h"
#include "catalogue/filedat.h"
#include "catalogue/progress.h"
#include "storage/readinglimits.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class Inflater;

// The element names the reading walk tells apart.
enum class ElementKind : quint8 { Folder, Files, File, Other };

// The structure of a parsed catalogue document, as compact as a catalogue of millions of
// records needs: a small entry per element in document order, linked by 32-bit indices, with
// only what the reading walk asks of it. A "File" element that a folder can hold has its record
// made while parsing, so the walk moves records instead of copying texts.
class DocumentTree
{
public:
    using Index = quint32;
    static constexpr Index None = ~Index(0);

    // Parses the document the inflater delivers. Throws its CompressionError or FileError, or
    // FormatError with the parser's message and position, also when the document would take
    // more than the limits allow. Calls beat() every few thousand elements.
    static DocumentTree parse(Inflater &inflater, const ReadingLimits &limits,
                              const ProgressReport &progress = {});

    Index documentElement() const { return m_elements.empty() ? None : 0; }
    Index parent(Index element) const { return m_elements[element].parent; }
    Index firstChild(Index element) const { return m_elements[element].firstChild; }
    Index nextSibling(Index element) const { return m_elements[element].nextSibling; }
    ElementKind kind(Index element) const { return m_elements[element].kind; }

    // The counts throw FormatError when the attribute holds no integer; absent counts are 0.
    qint64 total() const; // "Total" of the document element
    bool hasSubfolders(Index element) const; // "Folders" is at least 1
    bool hasFileCount(Index element) const; // "Files" is at least 1
    QString folderName(Index element) const; // "Name", empty when absent
    // The record of a "File" element that a folder can hold, taken out of the tree. Throws
    // FormatError when its size is no integer.
    std::unique_ptr<FileDat> takeRecord(Index element);
    // The disks of a "Disks" element that is the document element's first child, each "Disk"
    // child with a number not taken before; none without such an element.
    DiskShelf takeShelf() { return std::move(m_shelf); }

private:
    friend class DocumentTreeBuilder;

    // What the walk needs of a count: whether it is at least 1, or that it is no number.
    enum class Count : quint8 { BelowOne, AtLeastOne, NotANumber };
    enum class NumberAttribute : quint8 { Folders, Files, Size, Total };

    struct Element
    {
        Index parent = None;
        Index firstChild = None;
        Index nextSibling = None;
        Index folderAttributes = None; // into m_folderAttributes
        Index record = None; // into m_records
        ElementKind kind = ElementKind::Other;
        Count folders = Count::BelowOne;
    };
    // "Name" and "Files", kept only for elements that carry either.
    struct FolderAttributes
    {
        QString name;
        Count files = Count::BelowOne;
    };

    static quint64 numberKey(Index element, NumberAttribute attribute)
    {
        return quint64(element) << 2 | quint64(attribute);
    }
    bool isAtLeastOne(Count count, Index element, NumberAttribute attribute) const;
    [[noreturn]] void throwNotANumber(Index element, NumberAttribute attribute) const;

    std::vector<Element> m_elements;
    std::vector<FolderAttributes> m_folderAttributes;
    std::vector<std::unique_ptr<FileDat>> m_records;
    DiskShelf m_shelf;
    qint64 m_total = 0;
    // The texts of numeric attributes that hold no integer, reported when the walk reads them.
    QHash<quint64, QString> m_notNumbers;
};
