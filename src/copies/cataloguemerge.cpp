/*
 * Plans and performs merging one catalogue into another. planMerge changes nothing: planDisks
 * tries each disk of the merged catalogue on a copy of the target shelf to learn the number it
 * would take, and the records are counted against that map. mergeCatalogue then carries the plan
 * out: it inserts the disks given new numbers, adds a root named by mergedRootName and copies
 * every folder and record below it, renumbering each record's disk through the plan's map.
 */
#include "copies/cataloguemerge.h"

#include "catalogue/catalogue.h"

#include <QFileInfo>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

bool hasRootNamed(const Catalogue &catalogue, const QString &name)
{
    for (const auto &root : catalogue.rootFolders()) {
        // Letter case is ignored, so a root "Photos" also takes the name "photos".
        if (QString::compare(root->name(), name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The disks of from as they join the shelf of into; a copy of that shelf tells the numbers
// the new ones will get.
void planDisks(const Catalogue &into, const Catalogue &from, MergePlan &plan)
{
    // Adding to this copy, not to into's shelf, gives each new disk the number it will get when
    // merged, and later disks see the earlier numbers taken.
    DiskShelf shelf = into.shelf();
    // Every number but none taken: looking for a free one would only search the whole shelf.
    const auto isFull = [&] { return shelf.disks().size() >= std::numeric_limits<Disk::Number>::max(); };
    for (const Disk &disk : from.shelf().disks()) {
        // A disk without a valid identity is never matched, so it is either added or left out.
        const Disk *known = disk.identity.isValid() ? into.shelf().find(disk.identity) : nullptr;
        Disk::Number number = Disk::None;
        if (known) {
            number = known->number;
            ++plan.disksMerged;
        } else if (!isFull() && (number = shelf.add(disk)) != Disk::None) {
            ++plan.disksAdded;
        } else {
            ++plan.disksLeftOut;
        }
        // A left-out disk maps to None, so its records keep no disk after the merge.
        plan.diskNumbers[disk.number] = number;
    }
}

Disk::Number mergedDisk(const MergePlan &plan, Disk::Number disk)
{
    const auto found = plan.diskNumbers.find(disk);
    // A disk number the plan does not list also becomes None.
    return found == plan.diskNumbers.end() ? Disk::None : found->second;
}

} // namespace

QString mergedRootName(const Catalogue &into, const QString &fromFileName)
{
    const QFileInfo file(fromFileName);
    // completeBaseName drops only the last suffix, "a.b.cat" giving "a.b"; for a name like ".cat"
    // it is empty and the whole file name is used.
    const QString base = file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    QString name = base;
    // Example: with roots "Photos" and "Photos (2)", the file "Photos.cat" gives "Photos (3)".
    for (int n = 2; hasRootNamed(into, name); ++n)
        name = u"%1 (%2)"_s.arg(base).arg(n);
    return name;
}

MergePlan planMerge(const Catalogue &into, const Catalogue &from, const QString &fromFileName)
{
    MergePlan plan;
    plan.rootName = mergedRootName(into, fromFileName);
    planDisks(into, from, plan);
    plan.folders = 1 + from.folderCount();
    from.forEachFolder([&](Folder *folder) {
        for (const auto &record : folder->records()) {
            ++plan.records;
            const auto number = plan.diskNumbers.find(record->disk);
            if (number != plan.diskNumbers.end() && number->second == Disk::None)
                ++plan.recordsWithoutDisk;
        }
    });
    return plan;
}

Folder *mergeCatalogue(Catalogue &into, const Catalogue &from, const MergePlan &plan)
{
    for (const Disk &disk : from.shelf().disks()) {
        const Disk::Number number = mergedDisk(plan, disk.number);
        // A number already on into's shelf belongs to a disk merged by identity, which is not
        // inserted again.
        if (number == Disk::None || into.shelf().find(number))
            continue; // left out, or an entry the shelf has
        Disk added = disk;
        added.number = number;
        into.insertDisk(added);
    }
    Folder *root = into.addFolder(nullptr, plan.rootName);
    // Each folder of from with its copy, parents before children.
    std::unordered_map<const Folder *, Folder *> copies;
    from.forEachFolder([&](Folder *folder) {
        // copies.at relies on forEachFolder visiting each parent before its children; a parent not
        // yet copied would make at() throw.
        Folder *parent = folder->parent() ? copies.at(folder->parent()) : root;
        Folder *copy = into.addFolder(parent, folder->name());
        copies.emplace(folder, copy);
        for (const auto &record : folder->records()) {
            auto duplicate = std::make_unique<FileDat>(*record);
            duplicate->disk = mergedDisk(plan, record->disk);
            into.appendRecord(copy, std::move(duplicate));
        }
        into.setFolderPicture(copy, folder->imageIndex());
    });
    return root;
}
