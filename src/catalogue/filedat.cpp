#include "catalogue/filedat.h"

#include <algorithm>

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
