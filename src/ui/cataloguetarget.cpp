#include "ui/cataloguetarget.h"

#include "ui/prompts.h"
#include "workspace/workspace.h"

#include <QCoreApplication>

bool refusedAsCatalogueFile(const Workspace &workspace, Prompts &prompts, const QString &target)
{
    if (!workspace.wouldReplaceCatalogue(target))
        return false;
    prompts.error(QCoreApplication::translate("SumvaneForm", "无法导出: \"%1\" 就是当前的效验值文件.").arg(target));
    return true;
}
