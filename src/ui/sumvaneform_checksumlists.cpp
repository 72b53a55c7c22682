// Checksum lists: exporting the catalogue or a folder as the lists other tools read (md5sum,
// BSD, hashdeep, UTF-8 CSV), writing md5sum lists onto the media, and importing such lists.

#include "ui/cataloguetarget.h"
#include "ui/sumvaneform.h"

#include "disks/diskcapture.h"

#include "catalogue/errors.h"
#include "catalogue/realfiles.h"
#include "storage/cataloguedocument.h"
#include "storage/checksumlists.h"
#include "ui/longoperation.h"
#include "ui/prompts.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The save dialog's filters, in the order of ChecksumFormat.
const ChecksumFormat ExportFormats[] = {ChecksumFormat::Md5sum, ChecksumFormat::Bsd, ChecksumFormat::Hashdeep,
                                        ChecksumFormat::Utf8Csv};

// Qt file dialogs take filters joined by ";;" and report the chosen one by index.
// exportChecksumFile maps that index through ExportFormats, so these four entries must stay in the
// same order as that array.
QString exportFilter()
{
    return QStringList{SumvaneForm::tr("md5sum 列表 (*.md5 MD5SUMS)"), SumvaneForm::tr("BSD 列表 (*.md5)"),
                       SumvaneForm::tr("hashdeep 列表 (*.hashdeep *.txt)"), SumvaneForm::tr("UTF-8 CSV 文件 (*.csv)")}
        .join(u";;"_s);
}

// The few problems of a list shown in a question; the rest are counted.
QString problemLines(const ChecksumList &list)
{
    // Only the first ten problems are listed. For example, 14 problems give ten "第 n 行" lines and
    // then "另有 4 行". A list with ten or fewer problems gets no count line, because mid returns
    // whatever entries exist.
    constexpr int Shown = 10;
    QStringList lines;
    for (const ChecksumListProblem &problem : list.problems.mid(0, Shown))
        lines << SumvaneForm::tr("第 %1 行: %2").arg(QString::number(problem.line), problem.reason);
    if (list.problems.size() > Shown)
        lines << SumvaneForm::tr("另有 %n 行", nullptr, int(list.problems.size() - Shown));
    return lines.join(u'\n');
}

// What an export left out, one line per reason; empty when nothing.
QString leftOutLines(qint64 withoutDigest, qint64 withoutRealFile)
{
    // Each nonzero count adds a line that begins with a newline, so callers can append the result
    // straight after their own sentence. The counts are clamped to INT_MAX because tr's %n takes
    // an int.
    QString text;
    if (withoutDigest > 0)
        text += u'\n' + SumvaneForm::tr("%n 个文件没有 MD5 码, 未导出", nullptr, int(qMin<qint64>(withoutDigest, INT_MAX)));
    if (withoutRealFile > 0)
        text += u'\n'
                + SumvaneForm::tr("%n 个文件没有真实路径, 未导出", nullptr, int(qMin<qint64>(withoutRealFile, INT_MAX)));
    return text;
}

// Clamps a 64-bit count to what tr's %n accepts. For example, 3,000,000,000 is shown as
// 2147483647; any count up to INT_MAX passes unchanged.
int countText(qint64 count)
{
    return int(qMin<qint64>(count, INT_MAX));
}

// What an export left out, and how hashdeep audits a list that lies in the folder it lists.
QString exportedLines(const ChecksumExportResult &result)
{
    QString text = leftOutLines(result.withoutDigest, result.withoutRealFile);
    // These files were skipped only because the hashdeep format has no way to hold a name
    // containing a line break.
    if (result.withUnwritableName > 0) {
        text += u'\n' + SumvaneForm::tr("%n 个文件的名称含换行符, hashdeep 列表无法容纳, 未导出", nullptr,
                                        countText(result.withUnwritableName));
    }
    // The hint gives the folder from result.base, which is the list's own folder. The audit has to
    // run there with the list moved out first.
    if (result.hashdeepListInBase) {
        text += u'\n'
                + SumvaneForm::tr("hashdeep 审计会把列表本身算作新文件: 请将列表移出 \"%1\", "
                                  "再在该文件夹中运行 hashdeep -c md5 -a -l -k 列表 -r .")
                      .arg(QDir::toNativeSeparators(result.base));
    }
    return text;
}

} // namespace

void SumvaneForm::morExportlistClick()
{
    // A null folder means the whole catalogue is exported.
    exportChecksumLists(nullptr);
}

void SumvaneForm::folExportlistClick()
{
    // The folder command needs a current folder; without one the user is told to pick one, and
    // nothing is exported.
    if (!currentFolder()) {
        m_prompts.information(tr("请选择文件夹并重试"));
        return;
    }
    exportChecksumLists(currentFolder());
}

void SumvaneForm::exportChecksumLists(const Folder *top)
{
    // Yes writes one list onto each medium and No exports a single file. Any other answer, such as
    // cancel, does nothing.
    if (!catalogue().hasFolders()) {
        m_prompts.error(tr("无文件进行"));
        return;
    }
    const Prompts::Answer where =
        m_prompts.confirmOrCancel(tr("是否将 MD5 校验列表写入每个介质的根文件夹?\n"
                                     "选择“否”则导出为一个列表文件."));
    if (where == Prompts::Answer::Yes)
        writeMediaLists(top);
    else if (where == Prompts::Answer::No)
        exportChecksumFile(top);
}

void SumvaneForm::exportChecksumFile(const Folder *top)
{
    // The dialog opens in commonDiskFolder for the chosen scope and suggests MD5SUMS as the file
    // name.
    FileDialogRequest request{tr("导出校验列表"), exportFilter(), commonDiskFolder(catalogue(), top), u"MD5SUMS"_s, {}};
    const FileDialogAnswer answer = m_prompts.saveFileName(request);
    if (!answer.accepted())
        return;
    // Stops without writing when the chosen path is refused by refusedAsCatalogueFile.
    if (refusedAsCatalogueFile(m_workspace, m_prompts, answer.fileName))
        return;
    ChecksumExportOptions options;
    // qBound keeps the dialog's filter index inside ExportFormats. For example, -1 picks Md5sum
    // and 7 picks Utf8Csv, so the array is never read out of range.
    options.format = ExportFormats[qBound(0, answer.filterIndex, int(std::size(ExportFormats)) - 1)];
    // Names in the list are written relative to the list's own folder, so the tools can check them
    // from there.
    options.base = QFileInfo(answer.fileName).absolutePath(); // the list names files from where it lies

    // The optional stays empty when an Error is caught, and that ends the command at the check
    // below. The braces end the LongOperation before any result is shown.
    std::optional<ChecksumExportResult> result;
    {
        LongOperation operation(*this, tr("导出校验列表, 请等待..."));
        try {
            result = exportChecksumList(catalogue(), top, answer.fileName, options, operation.progress());
        } catch (const Error &error) {
            clearStatus();
            m_prompts.error(error.message());
        }
    }
    if (!result)
        return;
    // The status line and the message both report result->written. The message also adds what was
    // left out through exportedLines.
    showStatus(tr("校验列表已导出, %n 个文件", nullptr, countText(result->written)), false);
    m_prompts.information(tr("已导出 %n 个文件到 \"%1\".", nullptr, countText(result->written))
                              .arg(QDir::toNativeSeparators(answer.fileName))
                          + exportedLines(*result));
}

void SumvaneForm::writeMediaLists(const Folder *top)
{
    const std::optional<QString> name = m_prompts.inputText(tr("介质上的校验列表"), tr("输入校验列表的文件名"), u"MD5SUMS"_s);
    // Cancelling gives no value, and a name that is only spaces also stops the command without a
    // message.
    if (!name || name->trimmed().isEmpty())
        return;
    // The name is used on each medium as given, so a name containing '/' or a bare "." or ".." is
    // refused before planning.
    if (name->contains(u'/') || *name == u"." || *name == u"..") {
        m_prompts.error(tr("\"%1\" 不是有效的文件名.").arg(*name));
        return;
    }
    // Planning happens before anything is written. An empty plan still reports why files were left
    // out.
    const MediaPlan plan = planMediaLists(catalogue(), top, *name);
    if (plan.lists.empty()) {
        m_prompts.information(tr("没有可写入的文件.") + leftOutLines(plan.withoutDigest, plan.withoutRealFile));
        return;
    }

    // Every planned path is checked before the first write, so one refused path means no list is
    // written at all.
    for (const MediaList &list : plan.lists) {
        if (refusedAsCatalogueFile(m_workspace, m_prompts, list.path))
            return;
    }

    qint64 lists = 0;
    qint64 records = 0;
    QStringList kept;
    QStringList failures;
    {
        LongOperation operation(*this, tr("写入校验列表, 请等待..."));
        for (const MediaList &list : plan.lists) {
            const QString path = QDir::toNativeSeparators(list.path);
            // An existing list is replaced only on an explicit Yes. Otherwise its path is recorded
            // in kept and named in the summary.
            if (list.exists && m_prompts.confirm(tr("\"%1\" 已存在, 是否替换?").arg(path)) != Prompts::Answer::Yes) {
                kept << path;
                continue;
            }
            // A failure on one medium does not stop the others; its message is collected. lists
            // and records count only the lists that were written.
            try {
                records += writeMediaList(catalogue(), top, list, operation.progress());
                ++lists;
            } catch (const Error &error) {
                failures << error.message();
            }
        }
    }
    QString text = tr("已写入 %n 个校验列表", nullptr, countText(lists)) + tr(", 共 %n 个文件.", nullptr, countText(records));
    if (!kept.isEmpty())
        text += u'\n' + tr("未替换已有的列表: %1").arg(kept.join(u", "_s));
    text += leftOutLines(plan.withoutDigest, plan.withoutRealFile);
    // Any failure turns the whole summary into an error prompt. Without failures it is shown as
    // information.
    if (!failures.isEmpty())
        text += u'\n' + failures.join(u'\n');
    showStatus(tr("已写入 %n 个校验列表", nullptr, countText(lists)), false);
    if (failures.isEmpty())
        m_prompts.information(text);
    else
        m_prompts.error(text);
}

void SumvaneForm::morImportlistClick()
{
    // A null folder means the list will go into a root folder that the user names later.
    importChecksumLists(nullptr);
}

void SumvaneForm::folImportlistClick()
{
    if (!currentFolder()) {
        m_prompts.information(tr("请选择文件夹并重试"));
        return;
    }
    importChecksumLists(currentFolder());
}

// Into the given folder; without one, into a root folder the user names (an existing one or a
// new one), named after the list's folder at first.
void SumvaneForm::importChecksumLists(Folder *under)
{
    // The filter offers the usual md5sum and hashdeep names, plus all files, because lists are
    // often named without an extension.
    FileDialogRequest request{tr("导入校验列表"),
                              tr("校验列表 (*.md5 *.md5sum *.md5sums MD5SUMS *.hashdeep *.txt);;所有文件 (*)"),
                              {}, {}, {}};
    const FileDialogAnswer answer = m_prompts.openFileName(request);
    if (!answer.accepted())
        return;

    std::optional<ChecksumList> list;
    {
        LongOperation operation(*this, tr("读取校验列表, 请等待..."));
        try {
            // On an Error the optional stays empty and the import stops after the message.
            list = readChecksumList(answer.fileName, operation.progress());
        } catch (const Error &error) {
            clearStatus();
            m_prompts.error(error.message());
        }
    }
    if (!list)
        return;
    // Lines that could not be read do not stop the import by themselves. The user chooses between
    // skipping them and cancelling the whole import.
    if (!list->problems.isEmpty()) {
        const QString question =
            tr("校验列表 \"%1\" 中有 %n 行无法读取:", nullptr, int(list->problems.size()))
                .arg(QDir::toNativeSeparators(answer.fileName))
            + u'\n' + problemLines(*list) + u'\n' + tr("是否跳过这些行, 导入其余的内容?");
        if (m_prompts.confirm(question) != Prompts::Answer::Yes)
            return;
    }

    if (!under) {
        // The suggested name is the name of the list's folder. For example, /media/backup/MD5SUMS
        // suggests "backup".
        const QString suggested = QFileInfo(QFileInfo(answer.fileName).absolutePath()).fileName();
        const std::optional<QString> name =
            m_prompts.inputText(tr("导入校验列表"), tr("输入导入到的根文件夹名"), suggested);
        if (!name || name->isEmpty())
            return;
        // A null parent makes this a root folder. An existing root folder with that name is reused
        // rather than duplicated.
        under = catalogue().findOrAddFolder(nullptr, *name);
    }

    ChecksumImportResult result;
    {
        LongOperation operation(*this, tr("导入校验列表, 请等待..."));
        // The DiskCapture lives exactly as long as the import inside these braces.
        const DiskCapture capture(catalogue(), m_workspace.diskSystem());
        result = importChecksumList(catalogue(), under, *list, operation.progress());
    }
    // The catalogue is marked changed after every import, even one that added nothing.
    document().markChanged(CatalogueDocument::MarkedAnyway::ListImported);
    selectFolder(under);
    showStatus(tr("已导入 %n 个文件", nullptr, countText(result.imported)), false);
    QString text = tr("已导入 %n 个文件:", nullptr, countText(result.imported)) + u'\n'
                   + tr("%n 个文件存在", nullptr, countText(result.present)) + u'\n'
                   + tr("%n 个文件不存在, 做红色标记", nullptr, countText(result.missing));
    // Records that the catalogue already held are counted apart and are not imported again.
    if (result.alreadyThere > 0)
        text += u'\n' + tr("%n 个文件已在效验值中, 未导入", nullptr, countText(result.alreadyThere));
    if (!list->problems.isEmpty())
        text += u'\n' + tr("%n 行无法读取, 已跳过", nullptr, int(list->problems.size()));
    m_prompts.information(text);
}
