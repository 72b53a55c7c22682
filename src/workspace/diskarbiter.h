#pragma once

#include "catalogue/support.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <set>
#include <vector>

class DigestQueue;

// Who reads which disk. Two readers of the same disk take turns, since reading two places of one
// disk at once is slower than reading them one after the other; readers of different disks go on
// together. A disk is known by the device of the file system on it (deviceOf()).
//
// A job asks for every disk it reads at once and holds them until it gives them back; requests
// are served in order, so one waiting for a disk is never overtaken by a later request for it.
// The digest queue reads in the background: it leaves every disk a job holds, and goes on with
// the files on other disks.
class DiskArbiter : public QObject
{
    Q_OBJECT

public:
    using Disks = std::set<DeviceId>;

    explicit DiskArbiter(DigestQueue *queue = nullptr, QObject *parent = nullptr);

    // Asks for the disks on behalf of holder; granted runs on this thread once the holder has them,
    // which may be at once.
    void request(const void *holder, Disks disks, std::function<void()> granted);
    // Gives the holder's disks back, or withdraws its request.
    void release(const void *holder);

    // The disks held by a job now.
    Disks heldDisks() const;
    bool isWaiting(const void *holder) const;

private:
    struct Claim
    {
        const void *holder;
        Disks disks;
        std::function<void()> granted;
    };

    // Grants the waiting requests whose turn came, then tells of them.
    void grantInTurn();
    static bool shareADisk(const Disks &a, const Disks &b);

    QPointer<DigestQueue> m_queue;
    std::vector<Claim> m_held;
    std::vector<Claim> m_waiting; // in the order asked
};
