#include "verify/cataloguecheck.h"

#include "catalogue/support.h"

CatalogueCheck::CatalogueCheck(const std::vector<RecordSnapshot> &catalogue, const QStringList &diskFolders)
    : m_folders(diskFolders)
{
    for (const RecordSnapshot &record : catalogue) {
        if (!record.md5.isEmpty())
            m_bySize.emplace(record.size, Content{record.md5, record.record});
    }
}

void CatalogueCheck::read()
{
    // Every file is looked at first: those of a size no record has are new at once, and the bytes
    // to read are known before reading starts.
    QStringList toRead;
    for (const QString &folder : m_folders) {
        for (const QString &file : readTree(folder)) {
            checkStop();
            const std::optional<RegularFileFacts> facts = regularFileFacts(file);
            if (!facts)
                continue; // gone since the folder was read
            ++m_progress.filesTotal;
            if (m_bySize.count(facts->size)) {
                toRead.append(file);
                m_progress.bytesTotal += facts->size;
                continue;
            }
            tellNew({VerifyOutcome::New, nullptr, file, facts->size, facts->date, {}, {}, {}});
            advance(0);
        }
    }
    for (const QString &file : toRead)
        lookUp(file);
}

void CatalogueCheck::tellNew(VerifyResult &&result)
{
    ++m_summary.newFiles;
    m_summary.newBytes += result.size;
    tell(std::move(result));
}

void CatalogueCheck::lookUp(const QString &file)
{
    VerifyResult result = readFile(file, 0);
    if (result.outcome == VerifyOutcome::Missing)
        return; // gone since the folder was read
    if (result.outcome == VerifyOutcome::Unreadable) {
        ++m_summary.unreadableFiles;
        tell(std::move(result));
        return;
    }
    const auto [first, last] = m_bySize.equal_range(result.size);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second.md5 == result.digest)
            result.holders.push_back(entry->second.record);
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
