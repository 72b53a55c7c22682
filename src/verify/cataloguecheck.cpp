#include "verify/cataloguecheck.h"

#include "catalogue/support.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<CatalogueCheck::Digest> CatalogueCheck::digestBytes(QStringView code)
{
    if (code.size() != 32)
        return std::nullopt;
    Digest bytes{};
    for (int i = 0; i < 32; ++i) {
        const int value = hexValue(code[i]);
        if (value < 0)
            return std::nullopt;
        bytes[i / 2] = quint8(bytes[i / 2] << 4 | value);
    }
    return bytes;
}

bool CatalogueCheck::byContent(const Content &a, const Content &b)
{
    return std::tie(a.size, a.digest) < std::tie(b.size, b.digest);
}

CatalogueCheck::CatalogueCheck(const Catalogue &catalogue, const QStringList &diskFolders)
    : m_folders(diskFolders)
{
    catalogue.forEachFolder([&](const Folder *folder) {
        for (const auto &record : folder->records()) {
            if (const std::optional<Digest> digest = digestBytes(record->md5.view()))
                m_contents.push_back({record->size, *digest, record.get()});
        }
    });
    std::sort(m_contents.begin(), m_contents.end(), byContent);
}

bool CatalogueCheck::hasSize(qint64 size) const
{
    const auto found = std::lower_bound(m_contents.begin(), m_contents.end(), size,
                                        [](const Content &content, qint64 wanted) { return content.size < wanted; });
    return found != m_contents.end() && found->size == size;
}

void CatalogueCheck::read()
{
    // Every file is looked at first: those of a size no record has are new at once, and the bytes
    // to read are known before reading starts.
    std::vector<ToRead> toRead;
    for (const QString &folder : m_folders) {
        for (const QString &file : readTree(folder)) {
            checkStop();
            const std::optional<RegularFileFacts> facts = regularFileFacts(file);
            if (!facts)
                continue; // gone since the folder was read
            ++m_progress.filesTotal;
            if (hasSize(facts->size)) {
                toRead.push_back({file, facts->size});
                m_progress.bytesTotal += facts->size;
                continue;
            }
            tellNew({VerifyOutcome::New, nullptr, file, facts->size, facts->date, {}, {}, {}});
            advance(0);
        }
    }
    for (const ToRead &file : toRead)
        lookUp(file);
}

void CatalogueCheck::tellNew(VerifyResult &&result)
{
    ++m_summary.newFiles;
    m_summary.newBytes += result.size;
    tell(std::move(result));
}

void CatalogueCheck::lookUp(const ToRead &file)
{
    VerifyResult result = readFile(file.file, file.size);
    if (result.outcome == VerifyOutcome::Missing)
        return; // gone since the folder was read
    if (result.outcome == VerifyOutcome::Unreadable) {
        ++m_summary.unreadableFiles;
        tell(std::move(result));
        return;
    }
    if (const std::optional<Digest> digest = digestBytes(result.digest)) {
        const Content wanted{result.size, *digest, nullptr};
        const auto [first, last] = std::equal_range(m_contents.begin(), m_contents.end(), wanted, byContent);
        for (auto entry = first; entry != last; ++entry)
            result.holders.push_back(entry->record);
    }
    if (result.holders.empty()) {
        result.outcome = VerifyOutcome::New;
        tellNew(std::move(result));
        return;
    }
    result.outcome = VerifyOutcome::Catalogued;
    ++m_summary.cataloguedFiles;
    m_summary.cataloguedBytes += result.size;
    tell(std::move(result));
}
