#include "catalogue/filedat.h"

#include "catalogue/recordpool.h"

#include <algorithm>

// A million records are loaded at a time: the exact time took the room the state's padding
// left, and no record may grow past the block the pool has always handed out.
static_assert(sizeof(void *) != 8 || sizeof(FileDat) <= 176, "a record outgrew its memory budget");

void Md5Code::assign(QStringView text)
{
    const auto length = std::min<qsizetype>(text.size(), Capacity);
    std::copy_n(text.utf16(), length, m_chars.data());
    m_length = quint8(length);
}

QString FileDat::filePath() const
{
    if (realPath.endsWith(u'/'))
        return realPath + name;
    return realPath + u'/' + name;
}

void *FileDat::operator new(std::size_t size)
{
    return RecordPool::allocate(size);
}

void FileDat::operator delete(void *block, std::size_t size)
{
    RecordPool::release(block, size);
}
