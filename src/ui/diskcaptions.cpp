/*
 * Builds, once, a caption for each disk on the shelf, keyed by disk number: its display name,
 * marked as not connected when the locator reports it offline.
 */
#include "ui/diskcaptions.h"

#include "disks/disklocator.h"

DiskCaptions::DiskCaptions(const DiskShelf &shelf, const DiskLocator &locator)
{
    for (const Disk &disk : shelf.disks()) {
        const QString name = disk.displayName();
        m_texts.emplace(disk.number, locator.isOnline(disk.identity) ? name : tr("%1 (未连接)").arg(name));
    }
}

QString DiskCaptions::text(Disk::Number number) const
{
    const auto found = m_texts.find(number);
    return found == m_texts.end() ? QString() : found->second;
}
