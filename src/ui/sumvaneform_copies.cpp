// The copies window: what exists on one disk only, and which disk can be retired.

#include "ui/sumvaneform.h"

#include "ui/copieswindow.h"

using namespace Qt::StringLiterals;
using Pictures::Picture;

void SumvaneForm::buildCopiesMenu()
{
    addMenuItem(m_optionsPopup, "MorCopies", tr("副本与备份..."), Picture::CheckAllDuplicates, &SumvaneForm::morCopiesClick);
}

void SumvaneForm::morCopiesClick()
{
    if (!m_copiesWindow)
        m_copiesWindow = new CopiesWindow(m_workspace, m_prompts, dateColumnCaption(), this);
    m_copiesWindow->show();
    m_copiesWindow->raise();
    m_copiesWindow->activateWindow();
}
