#include "ui/longoperation.h"

#include "controls/progresscyl.h"
#include "ui/sumvaneform.h"
#include "workspace/jobrunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QShortcut>
#include <QTimer>

LongOperation::LongOperation(SumvaneForm &form, const QString &status, Stop stop)
    : m_form(form), m_stoppable(stop == Stop::ByEscape)
{
    if (m_form.m_busyDepth++ == 0) {
        m_form.setCommandsEnabled(false);
        m_form.updateSaveCommand();
        m_form.m_operationStatus.clear();
    }
    if (m_stoppable)
        m_form.allowStop(true);
    if (!status.isEmpty()) {
        m_form.m_operationStatus = status;
        m_form.showStatus(status, true);
        QCoreApplication::processEvents(); // the text shows before the work begins
    }
}

LongOperation::~LongOperation()
{
    if (m_stoppable)
        m_form.allowStop(false);
    if (--m_form.m_busyDepth > 0)
        return;
    m_form.m_progressBar->setPosition(0);
    m_form.m_progressBar->setTag(0);
    m_form.m_operationStatus.clear();
    m_form.setCommandsEnabled(true);
    m_form.updateSaveCommand();
}

ProgressReport LongOperation::progress() const
{
    return m_form.progressReport();
}

bool SumvaneForm::runJob(JobRunner &runner)
{
    QEventLoop loop;
    bool completed = false;
    QTimer ticker;
    ticker.setInterval(100);
    connect(&ticker, &QTimer::timeout, &loop, [this, &runner] {
        const JobProgress progress = runner.progress();
        m_progressBar->setTag(int(std::clamp<qint64>(progress.filesTotal, 0, INT_MAX)));
        showProgress(progress.filesDone);
    });
    connect(m_stopShortcut, &QShortcut::activated, &runner, &JobRunner::stop);
    connect(&runner, &JobRunner::finished, &loop, [&](bool done) {
        completed = done;
        loop.quit();
    });
    // Started from the loop, so that everything that waited for events has run before.
    QMetaObject::invokeMethod(&runner, &JobRunner::start, Qt::QueuedConnection);
    ticker.start();
    loop.exec();
    return completed;
}
