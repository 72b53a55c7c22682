#include "workspace/diskarbiter.h"

#include "digest/digestqueue.h"

#include <algorithm>

DiskArbiter::DiskArbiter(DigestQueue *queue, QObject *parent) : QObject(parent), m_queue(queue)
{
}

void DiskArbiter::request(const void *holder, Disks disks, std::function<void()> granted)
{
    m_waiting.push_back({holder, std::move(disks), std::move(granted)});
    grantInTurn();
}

void DiskArbiter::release(const void *holder)
{
    const auto byHolder = [holder](const Claim &claim) { return claim.holder == holder; };
    // A request withdrawn may have kept its disks from later ones.
    if (std::erase_if(m_waiting, byHolder) + std::erase_if(m_held, byHolder) > 0)
        grantInTurn();
}

DiskArbiter::Disks DiskArbiter::heldDisks() const
{
    Disks disks;
    for (const Claim &claim : m_held)
        disks.insert(claim.disks.begin(), claim.disks.end());
    return disks;
}

bool DiskArbiter::isWaiting(const void *holder) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(), [holder](const Claim &claim) { return claim.holder == holder; });
}

bool DiskArbiter::shareADisk(const Disks &a, const Disks &b)
{
    return std::any_of(a.begin(), a.end(), [&b](DeviceId disk) { return b.count(disk) > 0; });
}

void DiskArbiter::grantInTurn()
{
    Disks busy = heldDisks();
    std::vector<const void *> granted;
    for (auto claim = m_waiting.begin(); claim != m_waiting.end();) {
        const bool free = !shareADisk(claim->disks, busy);
        // An earlier request that waits keeps its disks from later ones.
        busy.insert(claim->disks.begin(), claim->disks.end());
        if (!free) {
            ++claim;
            continue;
        }
        granted.push_back(claim->holder);
        m_held.push_back(std::move(*claim));
        claim = m_waiting.erase(claim);
    }
    // The queue lets go of the disks before their holders start reading; letting go may let
    // events run, so each holder is looked up again before it is told.
    if (m_queue)
        m_queue->leaveDisks(heldDisks());
    for (const void *holder : granted) {
        const auto claim = std::find_if(m_held.begin(), m_held.end(), [holder](const Claim &c) { return c.holder == holder; });
        if (claim != m_held.end() && claim->granted)
            std::exchange(claim->granted, {})();
    }
}
