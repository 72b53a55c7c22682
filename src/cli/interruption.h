#pragma once

#include <QObject>

class QSocketNotifier;

// Ctrl-C (SIGINT) and SIGTERM while a command digests and saves: instead of ending the process
// at once, the first one is noted and told through the event loop, so that the command can
// stop its digests and save what it has done. A second one ends the process as usual; the
// catalogue on disk is replaced only by an atomic rename, so it stays whole either way.
// Installed for the life of the object; one at a time.
class Interruption : public QObject
{
    Q_OBJECT

public:
    Interruption();
    ~Interruption() override;
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;

    bool happened() const;

Q_SIGNALS:
    void requested();

private:
    void readSignal();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
