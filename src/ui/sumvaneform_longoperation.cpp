#include "ui/longoperation.h"

#include "controls/progresscyl.h"
#include "ui/sumvaneform.h"

#include <QCoreApplication>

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
