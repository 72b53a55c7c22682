#include "verify/relocation.h"

#include "catalogue/support.h"

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

Relocation::Relocation(const Folder *top, const QString &from, const QString &to)
    : m_top(top), m_from(withSeparator(from)), m_to(withSeparator(to))
{
}

QString Relocation::relocated(const FileDat &record) const
{
    if (record.realPath.isEmpty() || !withSeparator(record.realPath).startsWith(m_from) || m_from == m_to)
        return QString();
    return m_to + record.realPath.mid(m_from.size());
}

template <typename Visit>
void Relocation::forEachRecord(const Catalogue &catalogue, Visit visit) const
{
    catalogue.forEachFolderFrom(m_top, [&](Folder *folder) {
        for (const auto &record : folder->records())
            visit(record.get());
    });
}

Relocation::Preview Relocation::preview(const Catalogue &catalogue) const
{
    Preview preview;
    forEachRecord(catalogue, [&](FileDat *record) {
        const QString realPath = relocated(*record);
        if (realPath.isEmpty())
            return;
        ++preview.changing;
        FileDat moved;
        moved.name = record->name;
        moved.nameOnDisk = record->nameOnDisk;
        moved.realPath = realPath;
        if (fileExists(moved.filePath()))
            ++preview.existing;
    });
    return preview;
}

int Relocation::apply(Catalogue &catalogue) const
{
    std::vector<std::pair<FileDat *, QString>> changes;
    forEachRecord(catalogue, [&](FileDat *record) {
        QString realPath = relocated(*record);
        if (!realPath.isEmpty())
            changes.emplace_back(record, std::move(realPath));
    });
    for (const auto &[record, realPath] : changes)
        catalogue.setRecordRealPath(record, realPath);
    return int(changes.size());
}
