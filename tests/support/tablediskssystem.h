#pragma once

#include "disks/disksystem.h"

#include <QString>

#include <vector>

// A mount situation given as a table: each mount with the volume facts of its filesystem.
struct Mounted
{
    QString point;
    QString source;
    QString fileSystem;
    QString uuid;
    QString label;
    QString root = QStringLiteral("/");
};

// The machine's disks as a table says, in place of real devices.
class TableDiskSystem final : public DiskSystem
{
public:
    explicit TableDiskSystem(std::vector<Mounted> table)
        : m_table(std::move(table))
    {}

    MountTable mounts() const override
    {
        MountTable table;
        for (size_t i = 0; i < m_table.size(); ++i) {
            const Mounted &row = m_table[i];
            table.entries.push_back({int(i), quint64(i), row.root, row.point, row.fileSystem, row.source, {}});
        }
        return table;
    }
    VolumeFacts volumeOf(const MountEntry &mount) const override
    {
        ++probes;
        const Mounted &row = m_table[size_t(mount.device)];
        return {row.uuid, row.label};
    }
    SpaceFacts spaceOf(const QString &) const override { return {100, 40}; }

    mutable int probes = 0;

private:
    std::vector<Mounted> m_table;
};
