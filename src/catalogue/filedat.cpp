#include "catalogue/filedat.h"

#include "catalogue/filenames.h"
#include "catalogue/recordpool.h"

#include <algorithm>

// A million records are loaded at a time: the exact time took the room the state's padding
// left, the name on disk one string more, the verification dates the rest of the pool's block
// (its blocks are whole steps of 16 bytes); no record may grow past that unnoticed.
static_assert(sizeof(void *) != 8 || sizeof(FileDat) <= 208, "a record outgrew its memory budget");

void Md5Code::assign(QStringView text)
{
    const auto length = std::min<qsizetype>(text.size(), Capacity);
    std::copy_n(text.utf16(), length, m_chars.data());
    m_length = quint8(length);
}

void FileDat::setNameFromDisk(const QString &exactName)
{
    if (holdsForeignBytes(exactName)) {
        name = readableFileName(fileSystemName(exactName));
        nameOnDisk = exactName;
    } else {
        name = exactName;
        nameOnDisk.clear();
    }
}

void FileDat::setNameOnDiskOfHex(QStringView hex)
{
    const std::optional<QString> exactName = fileSystemNameOfHex(hex);
    nameOnDisk = exactName && *exactName != name ? *exactName : QString();
}

QString FileDat::filePath() const
{
    if (realPath.endsWith(u'/'))
        return realPath + diskName();
    return realPath + u'/' + diskName();
}

void *FileDat::operator new(std::size_t size)
{
    return RecordPool::allocate(size);
}

void FileDat::operator delete(void *block, std::size_t size)
{
    RecordPool::release(block, size);
}
