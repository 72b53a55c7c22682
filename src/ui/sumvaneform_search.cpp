// Finding records by name, size, date, comment, code and state, in a window of its own.

#include "ui/sumvaneform.h"

#include "ui/searchwindow.h"

void SumvaneForm::morFindfilesClick()
{
    if (!m_searchWindow)
        m_searchWindow = new SearchWindow(m_workspace, m_prompts, dateColumnCaption(), this);
    m_searchWindow->show();
    m_searchWindow->raise();
    m_searchWindow->activateWindow();
}
