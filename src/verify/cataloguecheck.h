#pragma once

#include "verify/verification.h"

#include <map>

// Whether files on disk are in the catalogue already. Every file below the chosen disk folders,
// by the rules of adding a disk folder, is looked up by content among the catalogue's records
// with a digest: Catalogued, with every record holding that content; New; or Unreadable, with
// the reason. Only a file whose size some such record has is read.
class CatalogueCheck : public DiskReading
{
public:
    // catalogue: a snapshot of the records to look among, usually the whole catalogue's.
    CatalogueCheck(const std::vector<RecordSnapshot> &catalogue, const QStringList &diskFolders);

    struct Summary
    {
        qint64 cataloguedFiles = 0;
        qint64 cataloguedBytes = 0;
        qint64 newFiles = 0;
        qint64 newBytes = 0;
        qint64 unreadableFiles = 0;
    };
    // Complete once run() returned true.
    const Summary &summary() const { return m_summary; }

private:
    struct Content
    {
        QString md5;
        const FileDat *record;
    };

    void read() override;
    void tellNew(VerifyResult &&result);
    void lookUp(const QString &file);

    std::multimap<qint64, Content> m_bySize;
    QStringList m_folders;
    Summary m_summary;
};
