<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CatalogueFolderDialog</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ToolWindowFrame</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CopiesWindow</name>
    <message>
        <source>“%1”</source>
        <translation>"%1"</translation>
    </message>
    <message>
        <source>副本与备份</source>
        <translation>Copies and backups</translation>
    </message>
    <message>
        <source>重复文件夹</source>
        <translation>Duplicate folders</translation>
    </message>
    <message>
        <source>磁盘</source>
        <comment>tab</comment>
        <translation>Disks</translation>
    </message>
    <message>
        <source>文件夹</source>
        <comment>tab</comment>
        <translation>Folders</translation>
    </message>
    <message>
        <source>磁盘</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>在目录中显示</source>
        <translation>Show in catalogue</translation>
    </message>
    <message>
        <source>导出 CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>正在统计副本... %1% (Esc 停止)</source>
        <translation>Counting copies... %1% (Esc stops)</translation>
    </message>
    <message>
        <source>已停止: 点“刷新”重新统计。</source>
        <translation>Stopped: "Refresh" counts again.</translation>
    </message>
    <message>
        <source>目录已改变, 这些数字可能已过时: 点“刷新”重新统计。</source>
        <translation>The catalogue changed; these figures may be out of date: "Refresh" counts again.</translation>
    </message>
    <message numerus="yes">
        <source>已统计 %n 个文件。</source>
        <translation><numerusform>%n file counted.</numerusform><numerusform>%n files counted.</numerusform></translation>
    </message>
    <message>
        <source>(无磁盘)</source>
        <translation>(no disk)</translation>
    </message>
    <message>
        <source>磁盘 #%1</source>
        <translation>Disk #%1</translation>
    </message>
    <message>
        <source>不知道在哪个磁盘上的文件, 在已知的磁盘上都有副本。</source>
        <translation>Every file whose disk is not known has a copy on a known disk.</translation>
    </message>
    <message numerus="yes">
        <source>不知道在哪个磁盘上的文件中, %n 个 (%1) 在已知的磁盘上没有副本。</source>
        <translation><numerusform>Of the files whose disk is not known, %n (%1) has no copy on a known disk.</numerusform><numerusform>Of the files whose disk is not known, %n (%1) have no copy on a known disk.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>磁盘%1不能停用: %n 个文件 (%2) 只在这个磁盘上。</source>
        <translation><numerusform>Disk %1 cannot be retired: %n file (%2) is on this disk only.</numerusform><numerusform>Disk %1 cannot be retired: %n files (%2) are on this disk only.</numerusform></translation>
    </message>
    <message>
        <source>磁盘%1可以停用: 它的每个文件在其他磁盘上都有副本。</source>
        <translation>Disk %1 can be retired: each of its files has a copy on another disk.</translation>
    </message>
    <message numerus="yes">
        <source>另有 %n 个文件没有 MD5 码, 不知道别处有没有副本。</source>
        <translation><numerusform> %n more file has no MD5 code, so whether it has a copy elsewhere is not known.</numerusform><numerusform> %n more files have no MD5 code, so whether they have a copy elsewhere is not known.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>磁盘%1还不能停用: %n 个文件没有 MD5 码, 不知道别处有没有副本。</source>
        <translation><numerusform>Disk %1 cannot be retired yet: %n file has no MD5 code, so whether it has a copy elsewhere is not known.</numerusform><numerusform>Disk %1 cannot be retired yet: %n files have no MD5 code, so whether they have a copy elsewhere is not known.</numerusform></translation>
    </message>
    <message>
        <source>请选择文件并重试</source>
        <translation>Please select files and try again</translation>
    </message>
    <message>
        <source>没有可导出的文件</source>
        <translation>There are no files to export</translation>
    </message>
    <message>
        <source>导出无副本的文件</source>
        <translation>Export files without a copy</translation>
    </message>
    <message>
        <source>UTF-8 CSV 文件 (*.csv)</source>
        <translation>UTF-8 CSV file (*.csv)</translation>
    </message>
    <message>
        <source>只在%1上的文件</source>
        <translation>Files only on %1</translation>
    </message>
    <message>
        <source>请选择文件夹并重试</source>
        <translation>Please select a folder and try again</translation>
    </message>
    <message>
        <source>目录中的文件已移除: 点“刷新”重新统计。</source>
        <translation>Files left the catalogue: "Refresh" counts again.</translation>
    </message>
    <message>
        <source>目录中的文件夹已移除: 点“刷新”重新统计。</source>
        <translation>Folders left the catalogue: "Refresh" counts again.</translation>
    </message>
    <message>
        <source>已打开另一个目录: 点“刷新”重新统计。</source>
        <translation>Another catalogue was opened: "Refresh" counts again.</translation>
    </message>
</context>
<context>
    <name>CopyFiguresModel</name>
    <message>
        <source>无副本: %1
别处有副本: %2
同盘重复: %3
无 MD5 码: %4</source>
        <translation>Without a copy: %1
Copy elsewhere: %2
Repeated on the disk: %3
Without MD5 code: %4</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件 (%1) 没有 MD5 码, 不知道别处有没有副本</source>
        <translation><numerusform>%n file (%1) has no MD5 code: whether it has a copy elsewhere is not known</numerusform><numerusform>%n files (%1) have no MD5 code: whether they have a copy elsewhere is not known</numerusform></translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>无副本的文件</source>
        <translation>Files without a copy</translation>
    </message>
    <message>
        <source>无副本</source>
        <translation>Without a copy</translation>
    </message>
    <message>
        <source>别处有副本</source>
        <translation>Copy elsewhere</translation>
    </message>
    <message>
        <source>同盘重复</source>
        <translation>Repeated on the disk</translation>
    </message>
    <message>
        <source>无 MD5 码</source>
        <translation>Without MD5 code</translation>
    </message>
    <message>
        <source>分布</source>
        <translation>Distribution</translation>
    </message>
</context>
<context>
    <name>CompareWindow</name>
    <message>
        <source>一方</source>
        <translation>Side</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>B 的 MD5</source>
        <translation>MD5 in B</translation>
    </message>
    <message>
        <source>比较</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>在目录中显示</source>
        <translation>Show in catalogue</translation>
    </message>
    <message>
        <source>当前目录</source>
        <translation>The open catalogue</translation>
    </message>
    <message>
        <source>A: %1
B: %2</source>
        <translation>A: %1
B: %2</translation>
    </message>
    <message>
        <source>仅在 A 中 (%1)</source>
        <translation>Only in A (%1)</translation>
    </message>
    <message>
        <source>仅在 B 中 (%1)</source>
        <translation>Only in B (%1)</translation>
    </message>
    <message>
        <source>同一位置内容不同 (%1)</source>
        <translation>Other content at the same place (%1)</translation>
    </message>
    <message>
        <source>没有效验值 (%1)</source>
        <translation>Without digest (%1)</translation>
    </message>
    <message>
        <source>两边的内容相同。</source>
        <translation>Both sides hold the same contents.</translation>
    </message>
    <message>
        <source>两边都有的内容: %1 种, %2 个文件。</source>
        <translation>Contents on both sides: %1, in %2 files.</translation>
    </message>
</context>
<context>
    <name>DiskShelfModel</name>
    <message>
        <source>从未校验</source>
        <translation>Never verified</translation>
    </message>
    <message numerus="yes">
        <source>全部正常 (%n 个文件)</source>
        <translation><numerusform>All ok (%n file)</numerusform><numerusform>All ok (%n files)</numerusform></translation>
    </message>
    <message>
        <source>%1 个正常, %2 个损坏, %3 个已修改, %4 个缺失</source>
        <translation>%1 ok, %2 corrupted, %3 modified, %4 missing</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>可用 %1, 共 %2</source>
        <translation>%1 free of %2</translation>
    </message>
    <message>
        <source>共 %1</source>
        <translation>%1 in all</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>上次连接于 %1</source>
        <translation>Last connected at %1</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>卷标</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>连接位置</source>
        <translation>Connected at</translation>
    </message>
    <message>
        <source>文件数</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>可用空间</source>
        <translation>Free space</translation>
    </message>
    <message>
        <source>上次添加</source>
        <translation>Last added</translation>
    </message>
    <message>
        <source>上次校验</source>
        <translation>Last verified</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message numerus="yes">
        <source>%1, 有 %n 个文件从未校验</source>
        <translation><numerusform>%1, %n file never verified</numerusform><numerusform>%1, %n files never verified</numerusform></translation>
    </message>
    <message>
        <source>%1, 最早校验于 %2</source>
        <translation>%1, oldest confirmation %2</translation>
    </message>
    <message numerus="yes">
        <source>%n 天内已校验</source>
        <translation><numerusform>Verified within %n day</numerusform><numerusform>Verified within %n days</numerusform></translation>
    </message>
</context>
<context>
    <name>DisksWindow</name>
    <message>
        <source>“%1”</source>
        <translation>"%1"</translation>
    </message>
    <message>
        <source>磁盘</source>
        <translation>Disks</translation>
    </message>
    <message>
        <source>重命名 (F2)</source>
        <translation>Rename (F2)</translation>
    </message>
    <message>
        <source>备注...</source>
        <translation>Note...</translation>
    </message>
    <message>
        <source>显示文件</source>
        <translation>Show files</translation>
    </message>
    <message>
        <source>校验...</source>
        <translation>Verify...</translation>
    </message>
    <message>
        <source>更改真实路径...</source>
        <translation>Relocate...</translation>
    </message>
    <message>
        <source>合并...</source>
        <translation>Merge...</translation>
    </message>
    <message>
        <source>查找磁盘...</source>
        <translation>Find disks...</translation>
    </message>
    <message>
        <source>忘记 (Del)</source>
        <translation>Forget (Del)</translation>
    </message>
    <message>
        <source>正在查看真实文件, 请等待... (Esc 停止)</source>
        <translation>Looking at the real files, please wait... (Esc stops)</translation>
    </message>
    <message>
        <source>目录中还没有磁盘: 从磁盘添加文件时, 文件所在的磁盘会记在这里。</source>
        <translation>The catalogue knows no disk yet: when files are added from a disk, the disk they are on is kept here.</translation>
    </message>
    <message>
        <source>磁盘%1现在连接于 "%2", 它的文件的真实路径仍指向 "%3"。“更改真实路径”可以改过来。</source>
        <translation>Disk %1 is now connected at "%2"; the real paths of its files still point to "%3". "Relocate" can change them.</translation>
    </message>
    <message>
        <source>磁盘%1未连接。</source>
        <translation>Disk %1 is not connected.</translation>
    </message>
    <message>
        <source>主窗口正在进行其他操作, 请等它完成后再试。</source>
        <translation>The main window is busy with another operation. Please try again when it has finished.</translation>
    </message>
    <message>
        <source>重命名磁盘</source>
        <translation>Rename disk</translation>
    </message>
    <message>
        <source>磁盘的名称 (留空则用卷标):</source>
        <translation>Name of the disk (empty for its label):</translation>
    </message>
    <message>
        <source>磁盘备注</source>
        <translation>Disk note</translation>
    </message>
    <message>
        <source>磁盘%1的备注 (如存放的地方):</source>
        <translation>Note on disk %1 (such as where it is kept):</translation>
    </message>
    <message numerus="yes">
        <source>要忘记磁盘%1吗?
它的 %n 个文件仍留在目录中, 只是不再记得在哪个磁盘上。</source>
        <translation><numerusform>Forget disk %1?
Its %n file stays in the catalogue; only which disk it is on is no longer known.</numerusform><numerusform>Forget disk %1?
Its %n files stay in the catalogue; only which disk they are on is no longer known.</numerusform></translation>
    </message>
    <message>
        <source>请选择同一个磁盘的两个条目 (按住 Ctrl 单击), 再合并。</source>
        <translation>Select the two entries of the same disk (Ctrl+click), then merge.</translation>
    </message>
    <message numerus="yes">
        <source>磁盘%1和%2是同一个磁盘吗?
%1的 %n 个文件将归入%2, 然后列表中不再有%1。</source>
        <translation><numerusform>Are disks %1 and %2 the same disk?
The %n file of %1 will go to %2, and %1 will leave the list.</numerusform><numerusform>Are disks %1 and %2 the same disk?
The %n files of %1 will go to %2, and %1 will leave the list.</numerusform></translation>
    </message>
    <message>
        <source>磁盘%1不在别处连接, 不需要更改真实路径。</source>
        <translation>Disk %1 is not connected elsewhere: its real paths need no change.</translation>
    </message>
    <message>
        <source>磁盘%1没有真实路径在 "%2" 之中的文件。</source>
        <translation>Disk %1 has no files whose real path lies in "%2".</translation>
    </message>
    <message numerus="yes">
        <source>磁盘%1现在连接于 "%2"。
将把它的 %n 个文件的真实路径中的 "%3" 换成 "%2", 其中 %4 个指向存在的文件。
继续吗?</source>
        <translation><numerusform>Disk %1 is now connected at "%2".
"%3" will be replaced by "%2" in the real path of its %n file; %4 of them point to existing files.
Continue?</numerusform><numerusform>Disk %1 is now connected at "%2".
"%3" will be replaced by "%2" in the real paths of its %n files; %4 of them point to existing files.
Continue?</numerusform></translation>
    </message>
    <message>
        <source>磁盘%1的连接已经改变, 真实路径没有改变。</source>
        <translation>Disk %1 was connected or removed meanwhile; the real paths were not changed.</translation>
    </message>
    <message>
        <source>校验周期...</source>
        <translation>Verification period...</translation>
    </message>
    <message>
        <source>校验周期</source>
        <translation>Verification period</translation>
    </message>
    <message>
        <source>每隔多少天校验一次全部文件:</source>
        <translation>Verify every file every how many days:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是正整数天数。</source>
        <translation>&quot;%1&quot; is not a whole number of days.</translation>
    </message>
</context>
<context>
    <name>DiskCaptions</name>
    <message>
        <source>%1 (未连接)</source>
        <translation>%1 (not connected)</translation>
    </message>
</context>
<context>
    <name>DupFilesForm</name>
    <message>
        <source>Please select the file(s) and try again.</source>
        <translation>Please select the file(s) and try again.</translation>
    </message>
    <message>
        <source>副本文件</source>
        <translation>Duplicate files</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>外壳打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>选择所有文件</source>
        <translation>Select all files</translation>
    </message>
    <message>
        <source>从主列表中移除已选文件</source>
        <translation>Remove selected files from the main list</translation>
    </message>
    <message>
        <source>删除硬盘文件</source>
        <translation>Delete files from disk</translation>
    </message>
    <message>
        <source>Please select the file and try again.</source>
        <translation>Please select the file and try again.</translation>
    </message>
    <message>
        <source>Selected file doesn't have real path.</source>
        <translation>The selected file has no real path.</translation>
    </message>
    <message>
        <source>Error, file doesn't exist.
"%1"</source>
        <translation>Error, the file doesn't exist.
"%1"</translation>
    </message>
    <message>
        <source>Please select a set and try again.</source>
        <translation>Please select a set and try again.</translation>
    </message>
    <message>
        <source>File "%1" will be removed from the main list, continue?</source>
        <translation>File "%1" will be removed from the main list. Continue?</translation>
    </message>
    <message numerus="yes">
        <source>%n files will be removed from the main list, continue?</source>
        <translation><numerusform>%n file will be removed from the main list. Continue?</numerusform><numerusform>%n files will be removed from the main list. Continue?</numerusform></translation>
    </message>
    <message>
        <source>Warning: file "%1" will be deleted from disk, continue?</source>
        <translation>Warning: file "%1" will be deleted from disk. Continue?</translation>
    </message>
    <message numerus="yes">
        <source>Warning: %n files will be deleted from disk, continue?</source>
        <translation><numerusform>Warning: %n file will be deleted from disk. Continue?</numerusform><numerusform>Warning: %n files will be deleted from disk. Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>Results for %n analyzed file(s):</source>
        <translation><numerusform>Results for %n analysed file:</numerusform><numerusform>Results for %n analysed files:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) wasn't deleted because doesn't have real filepath.</source>
        <translation><numerusform>%n file was not deleted because it has no real path.</numerusform><numerusform>%n files were not deleted because they have no real path.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) wasn't deleted because doesn't exist, was marked.</source>
        <translation><numerusform>%n file was not deleted because it doesn't exist; it is marked.</numerusform><numerusform>%n files were not deleted because they don't exist; they are marked.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) weren't deleted because another file of the set is the same disk file.</source>
        <translation><numerusform>%n file was not deleted because another file of the set is the same disk file.</numerusform><numerusform>%n files were not deleted because another file of the set is the same disk file.</numerusform></translation>
    </message>
    <message>
        <source>All selected files deleted.</source>
        <translation>All selected files deleted.</translation>
    </message>
    <message>
        <source>大小已改变</source>
        <translation>its size has changed</translation>
    </message>
    <message>
        <source>内容已改变</source>
        <translation>its content has changed</translation>
    </message>
    <message>
        <source>无法读取: %1</source>
        <translation>cannot be read: %1</translation>
    </message>
    <message>
        <source>磁盘上没有另一份相同的副本</source>
        <translation>no other copy of it on disk</translation>
    </message>
    <message numerus="yes">
        <source>另有 %n 个文件</source>
        <translation><numerusform>and %n more file</numerusform><numerusform>and %n more files</numerusform></translation>
    </message>
    <message>
        <source>移到回收站</source>
        <translation>Move to trash</translation>
    </message>
    <message>
        <source>每组保留一个</source>
        <translation>Keep one per set</translation>
    </message>
    <message>
        <source>保留目录顺序中的第一个</source>
        <translation>Keep the first in catalogue order</translation>
    </message>
    <message>
        <source>保留最新的</source>
        <translation>Keep the newest</translation>
    </message>
    <message>
        <source>保留最旧的</source>
        <translation>Keep the oldest</translation>
    </message>
    <message>
        <source>保留路径最短的</source>
        <translation>Keep the shortest path</translation>
    </message>
    <message>
        <source>保留某个目录文件夹中的文件...</source>
        <translation>Keep those in a catalogue folder...</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>忽略空文件</source>
        <translation>Ignore empty files</translation>
    </message>
    <message>
        <source>大小为 0 的文件不列入各组</source>
        <translation>Files of size 0 are left out of the sets</translation>
    </message>
    <message numerus="yes">
        <source>%n 组副本, 浪费 %1</source>
        <translation><numerusform>%n duplicate set, %1 wasted</numerusform><numerusform>%n duplicate sets, %1 wasted</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已选择 %n 个文件 (%1)</source>
        <translation><numerusform>%n file selected (%1)</numerusform><numerusform>%n files selected (%1)</numerusform></translation>
    </message>
    <message>
        <source>文件 "%1" 将移到回收站, 是否继续?</source>
        <translation>File "%1" will be moved to the trash. Continue?</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件将移到回收站, 是否继续?</source>
        <translation><numerusform>%n file will be moved to the trash. Continue?</numerusform><numerusform>%n files will be moved to the trash. Continue?</numerusform></translation>
    </message>
    <message>
        <source>正在核对 %1/%2: %3</source>
        <translation>Checking %1/%2: %3</translation>
    </message>
    <message numerus="yes">
        <source>分析了 %n 个文件:</source>
        <translation><numerusform>Results for %n analysed file:</numerusform><numerusform>Results for %n analysed files:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件没有真实路径, 未移到回收站。</source>
        <translation><numerusform>%n file was not moved to the trash because it has no real path.</numerusform><numerusform>%n files were not moved to the trash because they have no real path.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件不存在, 已做标记。</source>
        <translation><numerusform>%n file doesn't exist; it is marked.</numerusform><numerusform>%n files don't exist; they are marked.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件与该组另一文件是同一个硬盘文件, 未移到回收站。</source>
        <translation><numerusform>%n file was not moved to the trash because another file of the set is the same disk file.</numerusform><numerusform>%n files were not moved to the trash because another file of the set is the same disk file.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件核对未通过, 保持原样:</source>
        <translation><numerusform>%n file failed the check and was left as it is:</numerusform><numerusform>%n files failed the check and were left as they are:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>桌面没有可用的回收站: %n 个文件和它们的记录都保持原样。</source>
        <translation><numerusform>The desktop has no trash to use: %n file and its record were left as they are.</numerusform><numerusform>The desktop has no trash to use: %n files and their records were left as they are.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件无法移到回收站, 文件和记录都保持原样:</source>
        <translation><numerusform>%n file could not be moved to the trash; the file and its record were left as they are:</numerusform><numerusform>%n files could not be moved to the trash; the files and their records were left as they are:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已停止: %n 个文件未处理。</source>
        <translation><numerusform>Stopped: %n file was not processed.</numerusform><numerusform>Stopped: %n files were not processed.</numerusform></translation>
    </message>
    <message>
        <source>所有选中的文件都已移到回收站。</source>
        <translation>All selected files moved to the trash.</translation>
    </message>
    <message>
        <source>选择一个目录文件夹: 其中和其下的文件都保留</source>
        <translation>Choose a catalogue folder: the files in it and below it are kept</translation>
    </message>
    <message>
        <source>桌面没有可用的回收站, 文件没有移动。</source>
        <translation>The desktop has no trash to use; no file was moved.</translation>
    </message>
    <message>
        <source>其中 %1来自当前未显示的 %2。</source>
        <translation>Including %1 from %2 not shown now.</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件</source>
        <translation><numerusform>%n file</numerusform><numerusform>%n files</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 组副本</source>
        <translation><numerusform>%n set</numerusform><numerusform>%n sets</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 组副本在所选的目录文件夹中没有文件, 保持原样。</source>
        <translation><numerusform>%n set has no file in the chosen catalogue folder and is left alone.</numerusform><numerusform>%n sets have no file in the chosen catalogue folder and are left alone.</numerusform></translation>
    </message>
</context>
<context>
    <name>DuplicateFoldersPane</name>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>文件夹 1</source>
        <translation>Folder 1</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>文件数</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>文件夹 2</source>
        <translation>Folder 2</translation>
    </message>
    <message>
        <source>相同</source>
        <translation>Identical</translation>
    </message>
    <message>
        <source>包含</source>
        <translation>Contained</translation>
    </message>
    <message>
        <source>部分重叠 %1%</source>
        <translation>Overlapping %1%</translation>
    </message>
    <message>
        <source>两个文件夹的文件内容完全相同</source>
        <translation>The two folders hold exactly the same files</translation>
    </message>
    <message>
        <source>文件夹 1 的文件全部在文件夹 2 中</source>
        <translation>Every file of folder 1 is in folder 2</translation>
    </message>
    <message>
        <source>两个文件夹共有 %1, 占较大文件夹的 %2%</source>
        <translation>The two folders share %1, %2% of the larger one</translation>
    </message>
    <message>
        <source>目录中的文件夹</source>
        <translation>Catalogue folders</translation>
    </message>
    <message>
        <source>磁盘上的文件夹 (文件的实际路径)</source>
        <translation>Disk folders (the files' real paths)</translation>
    </message>
    <message>
        <source>比较:</source>
        <translation>Compare:</translation>
    </message>
    <message>
        <source>忽略空文件和空文件夹</source>
        <translation>Ignore empty files and folders</translation>
    </message>
    <message>
        <source>部分重叠至少:</source>
        <translation>Overlapping at least:</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>在目录中显示文件夹 1</source>
        <translation>Show folder 1 in the catalogue</translation>
    </message>
    <message>
        <source>在目录中显示文件夹 2</source>
        <translation>Show folder 2 in the catalogue</translation>
    </message>
    <message>
        <source>主窗口正在进行其他操作, 请等它完成后再试。</source>
        <translation>The main window is busy with another operation. Please try again when it has finished.</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>正在查找...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>没有发现重复的文件夹</source>
        <translation>No duplicate folders found</translation>
    </message>
    <message>
        <source>请选择一对文件夹并重试</source>
        <translation>Select a pair of folders and try again</translation>
    </message>
    <message>
        <source>目录中已没有这个文件夹的文件</source>
        <translation>The catalogue no longer holds files of this folder</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 对文件夹</source>
        <translation><numerusform>Found %n pair of folders</numerusform><numerusform>Found %n pairs of folders</numerusform></translation>
    </message>
</context>
<context>
    <name>DuplicateSetsModel</name>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>文件数</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>浪费空间</source>
        <translation>Wasted</translation>
    </message>
    <message>
        <source>同一文件</source>
        <translation>Same file</translation>
    </message>
    <message>
        <source>这些文件是同一个硬盘文件 (硬链接或同一路径), 不占用额外的空间</source>
        <translation>These files are one disk file (hard links or the same path) and take no extra space</translation>
    </message>
</context>
<context>
    <name>FileDialogForm</name>
    <message>
        <source>选择文件</source>
        <translation>Choose files</translation>
    </message>
    <message>
        <source>统计文件和大小</source>
        <translation>Count files and size</translation>
    </message>
    <message>
        <source>无文件总计 </source>
        <translation>No files to count</translation>
    </message>
    <message numerus="yes">
        <source>标准 %n 文件, 总计 %1</source>
        <translation><numerusform>%n file, %1 in all</numerusform><numerusform>%n files, %1 in all</numerusform></translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>日期 / 时间 (%1)</source>
        <translation>Date / time (%1)</translation>
    </message>
    <message>
        <source>上次校验无误: %1</source>
        <translation>Last verified good: %1</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>校验时缺失, 自 %1 起</source>
        <translation>Missing when verified, since %1</translation>
    </message>
    <message>
        <source>校验时损坏 (内容与 MD5 不符), 自 %1 起</source>
        <translation>Corrupted when verified (content differs from the MD5), since %1</translation>
    </message>
</context>
<context>
    <name>FoldersDialogForm</name>
    <message>
        <source>选择文件夹</source>
        <translation>Choose folders</translation>
    </message>
</context>
<context>
    <name>PickerWindow</name>
    <message numerus="yes">
        <source>%n 文件</source>
        <translation><numerusform>%n file</numerusform><numerusform>%n files</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 文件已选</source>
        <translation><numerusform>%n file selected</numerusform><numerusform>%n files selected</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 文件夹</source>
        <translation><numerusform>%n folder</numerusform><numerusform>%n folders</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 文件夹已选</source>
        <translation><numerusform>%n folder selected</numerusform><numerusform>%n folders selected</numerusform></translation>
    </message>
    <message>
        <source>接受</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>或者按下 &lt;Enter&gt; 键</source>
        <translation>Or press &lt;Enter&gt;</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>或者按下 &lt;Escape&gt; 键</source>
        <translation>Or press &lt;Escape&gt;</translation>
    </message>
    <message>
        <source>上一个文件夹 (或 &lt;Backspace&gt; 键)</source>
        <translation>Parent folder (or &lt;Backspace&gt;)</translation>
    </message>
    <message>
        <source>选择全部文件 (或 &lt;Space&gt; 键)</source>
        <translation>Select all files (or &lt;Space&gt;)</translation>
    </message>
    <message>
        <source>大图标</source>
        <translation>Large icons</translation>
    </message>
    <message>
        <source>小图标</source>
        <translation>Small icons</translation>
    </message>
    <message>
        <source>列表</source>
        <translation>List</translation>
    </message>
    <message>
        <source>报告</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>No files to select.</source>
        <translation>No files to select.</translation>
    </message>
</context>
<context>
    <name>RecordColumns</name>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>MD5 码</source>
        <translation>MD5 code</translation>
    </message>
    <message>
        <source>真实文件路径</source>
        <translation>Real file path</translation>
    </message>
    <message>
        <source>真实文件</source>
        <translation>Real file</translation>
    </message>
    <message>
        <source>磁盘</source>
        <translation>Disk</translation>
    </message>
</context>
<context>
    <name>SearchWindow</name>
    <message>
        <source>查找文件</source>
        <translation>Find files</translation>
    </message>
    <message>
        <source>文件名的一部分</source>
        <translation>Part of the file name</translation>
    </message>
    <message>
        <source>包含文字</source>
        <translation>Contains text</translation>
    </message>
    <message>
        <source>通配符 (* ?)</source>
        <translation>Wildcard (* ?)</translation>
    </message>
    <message>
        <source>正则表达式</source>
        <translation>Regular expression</translation>
    </message>
    <message>
        <source>文件名:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>最小, 如 700M</source>
        <translation>Smallest, e.g. 700M</translation>
    </message>
    <message>
        <source>最大, 如 2G</source>
        <translation>Largest, e.g. 2G</translation>
    </message>
    <message>
        <source>大小:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>从, 如 2024-05-01</source>
        <translation>From, e.g. 2024-05-01</translation>
    </message>
    <message>
        <source>到, 如 2024-05-31</source>
        <translation>To, e.g. 2024-05-31</translation>
    </message>
    <message>
        <source>日期:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>备注中的文字</source>
        <translation>Text in the comment</translation>
    </message>
    <message>
        <source>备注:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>32 位十六进制代码</source>
        <translation>32 hexadecimal digits</translation>
    </message>
    <message>
        <source>任何状态</source>
        <translation>Any state</translation>
    </message>
    <message>
        <source>已计算</source>
        <translation>Digested</translation>
    </message>
    <message>
        <source>等待计算</source>
        <translation>Waiting for its digest</translation>
    </message>
    <message>
        <source>文件缺失</source>
        <translation>File missing</translation>
    </message>
    <message>
        <source>所有磁盘</source>
        <translation>All disks</translation>
    </message>
    <message>
        <source>MD5 码:</source>
        <translation>MD5 code:</translation>
    </message>
    <message>
        <source>只在当前文件夹及其子文件夹中查找</source>
        <translation>Only in the current folder and its subfolders</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>在目录中显示</source>
        <translation>Show in catalogue</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>复制 MD5 码</source>
        <translation>Copy MD5 code</translation>
    </message>
    <message>
        <source>检查文件是否存在</source>
        <translation>Check existence</translation>
    </message>
    <message>
        <source>导出 CSV...</source>
        <translation>Export CSV...</translation>
    </message>
    <message>
        <source>请选择文件夹并重试</source>
        <translation>Select a folder and try again</translation>
    </message>
    <message>
        <source>无法查找: %1</source>
        <translation>Cannot search: %1</translation>
    </message>
    <message>
        <source>无法查找: 名称模式过于复杂, 在记录“%1”的名称上无法得出结果</source>
        <translation>Cannot search: the name pattern is too complex, it gives no answer on the name of record “%1”</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 个文件</source>
        <translation><numerusform>Found %n file</numerusform><numerusform>Found %n files</numerusform></translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>正在查找...</source>
        <translation>Searching...</translation>
    </message>
    <message numerus="yes">
        <source>已停止: 找到 %n 个文件</source>
        <translation><numerusform>Stopped: found %n file</numerusform><numerusform>Stopped: found %n files</numerusform></translation>
    </message>
    <message>
        <source>请选择文件并重试</source>
        <translation>Select files and try again</translation>
    </message>
    <message>
        <source>没有可导出的结果</source>
        <translation>There are no results to export</translation>
    </message>
    <message>
        <source>导出查找结果</source>
        <translation>Export search results</translation>
    </message>
    <message>
        <source>UTF-8 CSV 文件 (*.csv)</source>
        <translation>UTF-8 CSV file (*.csv)</translation>
    </message>
    <message>
        <source>查找结果</source>
        <translation>Search results</translation>
    </message>
    <message>
        <source>从, 如 2025-01-01</source>
        <translation>From, e.g. 2025-01-01</translation>
    </message>
    <message>
        <source>到, 如 2025-06-30</source>
        <translation>To, e.g. 2025-06-30</translation>
    </message>
    <message>
        <source>任何校验结果</source>
        <translation>Any verification</translation>
    </message>
    <message>
        <source>从未校验</source>
        <translation>Never verified</translation>
    </message>
    <message>
        <source>校验时缺失</source>
        <translation>Missing when verified</translation>
    </message>
    <message>
        <source>校验时损坏</source>
        <translation>Corrupted when verified</translation>
    </message>
    <message>
        <source>上次校验:</source>
        <translation>Last verified:</translation>
    </message>
</context>
<context>
    <name>SumvaneForm</name>
    <message>
        <source>最小化</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>创建新的根文件夹</source>
        <translation>Create a new root folder</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>移除文件夹</source>
        <translation>Remove folder</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>添加新文件至效验值 (键 &lt;Insert&gt;)</source>
        <translation>Add new files to the catalogue (key &lt;Insert&gt;)</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add folders</translation>
    </message>
    <message>
        <source>添加文件夹构成效验值</source>
        <translation>Add disk folders to the catalogue</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>增加或修改文件备注</source>
        <translation>Add or change the file's comment</translation>
    </message>
    <message>
        <source>移除效验值中文件 (键&lt;Delete&gt;)</source>
        <translation>Remove files from the catalogue (key &lt;Delete&gt;)</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>Duplicates</translation>
    </message>
    <message>
        <source>检查当前文件夹是否有相同文件使用 MD5 码</source>
        <translation>Find files with the same MD5 code in the current folder</translation>
    </message>
    <message>
        <source>查看全部</source>
        <translation>All duplicates</translation>
    </message>
    <message>
        <source>在全部文件夹中检查所有使用 MD5 码的副本文件</source>
        <translation>Find duplicate files by MD5 code in all folders</translation>
    </message>
    <message>
        <source>加载效验值</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>加载 MD5 效验值</source>
        <translation>Load an MD5 catalogue</translation>
    </message>
    <message>
        <source>保存效验值</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存 MD5 效验值</source>
        <translation>Save the MD5 catalogue</translation>
    </message>
    <message>
        <source>更多选项...</source>
        <translation>More options...</translation>
    </message>
    <message>
        <source>选择所有文件</source>
        <translation>Select all files</translation>
    </message>
    <message>
        <source>统计文件和大小</source>
        <translation>Count files and size</translation>
    </message>
    <message>
        <source>真实文件路径</source>
        <translation>Real file path</translation>
    </message>
    <message>
        <source>查看文件存在性</source>
        <translation>Check existence</translation>
    </message>
    <message>
        <source>外壳打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>打开所在目录</source>
        <translation>Open containing folder</translation>
    </message>
    <message>
        <source>移除真实路径</source>
        <translation>Remove real path</translation>
    </message>
    <message>
        <source>删除硬盘文件</source>
        <translation>Delete files from disk</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>移除当前文件</source>
        <translation>Remove files</translation>
    </message>
    <message>
        <source>复制 MD5 码到剪切板</source>
        <translation>Copy MD5 code to clipboard</translation>
    </message>
    <message>
        <source>添加新的子目录</source>
        <translation>Add a new subfolder</translation>
    </message>
    <message>
        <source>重命名文件夹</source>
        <translation>Rename folder</translation>
    </message>
    <message>
        <source>从根目录中移除子目录</source>
        <translation>Move subfolder to the root</translation>
    </message>
    <message>
        <source>整理文件夹</source>
        <translation>Sort folders</translation>
    </message>
    <message>
        <source>展开文件夹</source>
        <translation>Expand folders</translation>
    </message>
    <message>
        <source>合并文件夹</source>
        <translation>Collapse folders</translation>
    </message>
    <message>
        <source>查找精确 MD5 码</source>
        <translation>Find exact MD5 code</translation>
    </message>
    <message>
        <source>重新计算全部 MD5</source>
        <translation>Compute all missing MD5 codes</translation>
    </message>
    <message>
        <source>重新计算已选文件中 MD5</source>
        <translation>Recompute MD5 of selected files</translation>
    </message>
    <message>
        <source>跳出已计算的文件</source>
        <translation>Skip the file being digested</translation>
    </message>
    <message>
        <source>停止所有 MD5 计算</source>
        <translation>Stop all MD5 computing</translation>
    </message>
    <message>
        <source>导出效验值 (CSV 格式)</source>
        <translation>Export catalogue (CSV format)</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>所选语言将在下次启动时生效。</source>
        <translation>The chosen language applies from the next start.</translation>
    </message>
    <message>
        <source>请等待当前操作完成后再关闭</source>
        <translation>Please wait for the current operation to finish before closing</translation>
    </message>
    <message>
        <source>请等待当前操作完成</source>
        <translation>Please wait for the current operation to finish</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件的大小和日期与记录相同, 内容却不同: 文件已损坏。目录保留了原来的 MD5 码, 请从副本恢复:
</source>
        <translation><numerusform>%n file has the recorded size and date but other content: it is corrupted. The catalogue keeps its former MD5 code; restore it from a copy:
</numerusform><numerusform>%n files have the recorded size and date but other content: they are corrupted. The catalogue keeps their former MD5 codes; restore them from a copy:
</numerusform></translation>
    </message>
    <message>
        <source>按 &lt;Esc&gt; 键停止</source>
        <translation>Press &lt;Esc&gt; to stop</translation>
    </message>
    <message>
        <source>效验值未保存.</source>
        <translation>The catalogue is not saved.</translation>
    </message>
    <message>
        <source>文件 "%1" 正被其他程序使用, 在它结束之前不能保存到此文件.
%2</source>
        <translation>The file "%1" is in use by another program: it cannot be saved to until that program ends.
%2</translation>
    </message>
    <message>
        <source>已停止读取效验值, 效验值为空.</source>
        <translation>Loading stopped; the catalogue is empty.</translation>
    </message>
    <message>
        <source>效验值尚未保存，现在是否保存？</source>
        <translation>The catalogue is not saved. Save it now?</translation>
    </message>
    <message>
        <source>创建新的子文件夹</source>
        <translation>Create a new subfolder</translation>
    </message>
    <message>
        <source>无 MD5 计算进行.</source>
        <translation>No MD5 computing in progress.</translation>
    </message>
    <message>
        <source>剩余 %1 个文件 (%2)</source>
        <translation>Files left: %1 (%2)</translation>
    </message>
    <message>
        <source>, %1/秒, 约需 %2</source>
        <translation>, %1/s, about %2 left</translation>
    </message>
    <message>
        <source>小时</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>操作完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>磁盘“%1”未连接</source>
        <translation>Disk "%1" is not connected</translation>
    </message>
    <message>
        <source>无文件继续进行</source>
        <translation>No files to work on</translation>
    </message>
    <message>
        <source>查找 MD5 代码</source>
        <translation>Find MD5 code</translation>
    </message>
    <message>
        <source>输入第一次查找的代码(32 十六进制代码)</source>
        <translation>Enter the code to find (32 hexadecimal digits)</translation>
    </message>
    <message>
        <source>输入的代码不是 MD5 有效代码，请重试</source>
        <translation>The code entered is not a valid MD5 code, please try again</translation>
    </message>
    <message>
        <source>MD5 代码无法在效验值中找到.</source>
        <translation>The MD5 code was not found in the catalogue.</translation>
    </message>
    <message numerus="yes">
        <source>结果%n 分析文件:</source>
        <translation><numerusform>Result for %n analysed file:</numerusform><numerusform>Result for %n analysed files:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 由于没有真实文件路径，文件无法进行</source>
        <translation><numerusform>%n file cannot be processed because it has no real file path</numerusform><numerusform>%n files cannot be processed because they have no real file path</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 由于不存在而无法运行的文件做红色标记</source>
        <translation><numerusform>%n file that cannot be processed because it doesn't exist is marked red</numerusform><numerusform>%n files that cannot be processed because they don't exist are marked red</numerusform></translation>
    </message>
    <message>
        <source>无文件进行</source>
        <translation>No files to process</translation>
    </message>
    <message numerus="yes">
        <source>MD5 代码一直在所有文件中计算 (%n) 于效验值中.</source>
        <translation><numerusform>The MD5 code is already computed for the file (%n) in the catalogue.</numerusform><numerusform>MD5 codes are already computed for all files (%n) in the catalogue.</numerusform></translation>
    </message>
    <message>
        <source>请选择文件夹并重试</source>
        <translation>Please select a folder and try again</translation>
    </message>
    <message>
        <source>请选择文件并重试</source>
        <translation>Please select files and try again</translation>
    </message>
    <message>
        <source>清选择文件夹并重试</source>
        <translation>Please select a folder and try again</translation>
    </message>
    <message>
        <source>没有发现副本文件</source>
        <translation>No duplicate files found</translation>
    </message>
    <message>
        <source>加载效验值，请等待...</source>
        <translation>Loading the catalogue, please wait...</translation>
    </message>
    <message>
        <source>没有发现副本文件.</source>
        <translation>No duplicate files found.</translation>
    </message>
    <message numerus="yes">
        <source>比较%n 效验值, 请等待...</source>
        <translation><numerusform>Comparing %n digest, please wait...</numerusform><numerusform>Comparing %n digests, please wait...</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 文件, 总计 %1</source>
        <translation><numerusform>%n file, %1 in all</numerusform><numerusform>%n files, %1 in all</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 由于一直存在当前文件，文件无法添加 (同样的文件名和大小).</source>
        <translation><numerusform>%n file cannot be added because it is already in the current folder (same name and size).</numerusform><numerusform>%n files cannot be added because they are already in the current folder (same name and size).</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 由于不存在或无法读取，文件无法添加</source>
        <translation><numerusform>%n file cannot be added because it doesn't exist or cannot be read</numerusform><numerusform>%n files cannot be added because they don't exist or cannot be read</numerusform></translation>
    </message>
    <message>
        <source>文件 "%1" 将从列表中移除，是否继续?</source>
        <translation>File "%1" will be removed from the list. Continue?</translation>
    </message>
    <message numerus="yes">
        <source>%n 文件将从列表中移除，是否继续?</source>
        <translation><numerusform>%n file will be removed from the list. Continue?</numerusform><numerusform>%n files will be removed from the list. Continue?</numerusform></translation>
    </message>
    <message>
        <source>请选择文件并保存</source>
        <translation>Please select a file and try again</translation>
    </message>
    <message>
        <source>文件备注</source>
        <translation>File comment</translation>
    </message>
    <message>
        <source>输入新文件备注并按确定,否则按取消按钮</source>
        <translation>Enter the file's new comment and press OK, or press Cancel</translation>
    </message>
    <message numerus="yes">
        <source>%n 文件与另一条目是同一个硬盘文件，未删除</source>
        <translation><numerusform>%n file is the same disk file as another entry and was not deleted</numerusform><numerusform>%n files are the same disk file as another entry and were not deleted</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>结果为%n 分析文件:</source>
        <translation><numerusform>Result for %n analysed file:</numerusform><numerusform>Result for %n analysed files:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 由于没有真实的文件路径，文件无法检查</source>
        <translation><numerusform>%n file cannot be checked because it has no real file path</numerusform><numerusform>%n files cannot be checked because they have no real file path</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 文件不存在，被标上红色标记</source>
        <translation><numerusform>%n file doesn't exist and is marked red</numerusform><numerusform>%n files don't exist and are marked red</numerusform></translation>
    </message>
    <message>
        <source>所有被检查文件存在</source>
        <translation>All checked files exist</translation>
    </message>
    <message>
        <source>已选文件无真实路径</source>
        <translation>The selected file has no real path</translation>
    </message>
    <message>
        <source>错误, 文件不存在。
"%1"</source>
        <translation>Error, the file doesn't exist.
"%1"</translation>
    </message>
    <message>
        <source>错误, 文件夹不存在
"%1"</source>
        <translation>Error, the folder doesn't exist
"%1"</translation>
    </message>
    <message>
        <source>清选择文件并重试</source>
        <translation>Please select files and try again</translation>
    </message>
    <message>
        <source>文件真实路径"%1" 将移除，是否继续?</source>
        <translation>The real path of file "%1" will be removed. Continue?</translation>
    </message>
    <message numerus="yes">
        <source>真实路径%n 文件将移除，是否继续</source>
        <translation><numerusform>The real path of %n file will be removed. Continue?</numerusform><numerusform>The real paths of %n files will be removed. Continue?</numerusform></translation>
    </message>
    <message>
        <source>警告: 文件 "%1" 将从硬盘删除，是否继续?</source>
        <translation>Warning: file "%1" will be deleted from disk. Continue?</translation>
    </message>
    <message numerus="yes">
        <source>警告: %n 文件将从硬盘删除，是否继续?</source>
        <translation><numerusform>Warning: %n file will be deleted from disk. Continue?</numerusform><numerusform>Warning: %n files will be deleted from disk. Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>删除 %n 文件, 请稍等...</source>
        <translation><numerusform>Deleting %n file, please wait...</numerusform><numerusform>Deleting %n files, please wait...</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>结果 %n 分析文件:</source>
        <translation><numerusform>Result for %n analysed file:</numerusform><numerusform>Result for %n analysed files:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 由于没有真实路径，文件无法删除</source>
        <translation><numerusform>%n file cannot be deleted because it has no real path</numerusform><numerusform>%n files cannot be deleted because they have no real path</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 由于不存在无法删除的文件，做红色标记</source>
        <translation><numerusform>%n file that cannot be deleted because it doesn't exist is marked red</numerusform><numerusform>%n files that cannot be deleted because they don't exist are marked red</numerusform></translation>
    </message>
    <message>
        <source>所有已选文件已删除</source>
        <translation>All selected files deleted</translation>
    </message>
    <message>
        <source>关于真实路径: 你可以移除真实路径并保存效验值空间.
文件在可产出驱动器中可读取</source>
        <translation>About real paths: you can remove real paths to save space in the catalogue.
Files on removable drives can still be read.</translation>
    </message>
    <message>
        <source>已选文件不含MD5 代码.</source>
        <translation>The selected file has no MD5 code.</translation>
    </message>
    <message>
        <source>新建文件夹</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>输入根文件夹名</source>
        <translation>Enter the root folder's name</translation>
    </message>
    <message>
        <source>文件夹 "%1" 一直存在, 无法继续.</source>
        <translation>Folder "%1" already exists, cannot continue.</translation>
    </message>
    <message>
        <source>输入新的子文件夹名</source>
        <translation>Enter the new subfolder's name</translation>
    </message>
    <message>
        <source>文件夹 "%1" 一直存在，无法继续</source>
        <translation>Folder "%1" already exists, cannot continue</translation>
    </message>
    <message>
        <source>文件夹 "%1" 一直存在，是否继续</source>
        <translation>Folder "%1" already exists</translation>
    </message>
    <message>
        <source>文件夹 "%1" 将从列表中移除，是否继续?</source>
        <translation>Folder "%1" will be removed from the list. Continue?</translation>
    </message>
    <message numerus="yes">
        <source>%n 文件夹将从列表中移除，是否继续?</source>
        <translation><numerusform>%n folder will be removed from the list. Continue?</numerusform><numerusform>%n folders will be removed from the list. Continue?</numerusform></translation>
    </message>
    <message>
        <source>无文件总计</source>
        <translation>No files to count</translation>
    </message>
    <message numerus="yes">
        <source>%n 文件夹 包含 %1 f文件, 总计 %2</source>
        <translation><numerusform>%n folder holding %1 files, %2 in all</numerusform><numerusform>%n folders holding %1 files, %2 in all</numerusform></translation>
    </message>
    <message>
        <source>文件夹中全部文件真实路径 "%1" 将被移除, 是否继续?</source>
        <translation>The real paths of all files in folder "%1" will be removed. Continue?</translation>
    </message>
    <message numerus="yes">
        <source>全部文件的真实路径%n 文件夹将被移除，是否继续?</source>
        <translation><numerusform>The real paths of all files in %n folder will be removed. Continue?</numerusform><numerusform>The real paths of all files in %n folders will be removed. Continue?</numerusform></translation>
    </message>
    <message>
        <source>操作完成.</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>Folder "%1" 将要移除根目录，是否继续?</source>
        <translation>Folder "%1" will be moved to the root. Continue?</translation>
    </message>
    <message>
        <source>Folder "%1" 一直位于根目录</source>
        <translation>Folder "%1" is already at the root</translation>
    </message>
    <message>
        <source>Folder "%1" 一直存在，是否继续</source>
        <translation>Folder "%1" already exists at the root</translation>
    </message>
    <message>
        <source>文件夹 "%1" 将移动到文件夹 "%2", 是否继续?</source>
        <translation>Folder "%1" will be moved into folder "%2". Continue?</translation>
    </message>
    <message numerus="yes">
        <source>%n 文件将被移动到文件夹 "%1", 是否继续?</source>
        <translation><numerusform>%n file will be moved into folder "%1". Continue?</numerusform><numerusform>%n files will be moved into folder "%1". Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>读取 %n 文件夹，请等待...</source>
        <translation><numerusform>Reading %n folder, please wait...</numerusform><numerusform>Reading %n folders, please wait...</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已跳过 %n 个名称无效的文件, 例如 %1</source>
        <translation><numerusform>Skipped %n file with an invalid name: %1</numerusform><numerusform>Skipped %n files with invalid names, for example %1</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已跳过 %n 个系统文件或文件夹 (回收站、lost+found、Thumbs.db 等, 见选项菜单)</source>
        <translation><numerusform>Passed over %n system file or folder (trash, lost+found, Thumbs.db ...; see the options menu)</numerusform><numerusform>Passed over %n system files and folders (trash, lost+found, Thumbs.db ...; see the options menu)</numerusform></translation>
    </message>
    <message>
        <source>跳过磁盘的系统文件和文件夹</source>
        <translation>Pass over the system files and folders of disks</translation>
    </message>
    <message>
        <source>编辑跳过列表...</source>
        <translation>Edit the skip list...</translation>
    </message>
    <message>
        <source>跳过列表</source>
        <translation>Skip list</translation>
    </message>
    <message>
        <source>添加文件夹和查找新文件时跳过的名称, 每行一个。通配符: * 任意字符, ? 一个字符, [abc] 其中之一; 以 / 结尾的只指文件夹; 不区分大小写。清空则恢复默认列表。</source>
        <translation>Names passed over when adding folders and looking for new files, one per line. Wildcards: * any characters, ? one character, [abc] one of those; a name ending with / means folders only; letter case does not count. Leave it empty for the default list.</translation>
    </message>
    <message>
        <source>MD5 效验值文件(*.dat)|*.dat|所有文件(*.*)|*.*</source>
        <translation>MD5 catalogue files (*.dat)|*.dat|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>MD5 效验值文件 (*.dat)|*.dat|全部文件 (*.*)|*.*</source>
        <translation>MD5 catalogue files (*.dat)|*.dat|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)|*.csv|全部文件 (*.*)|*.*</source>
        <translation>CSV files (*.csv)|*.csv|All files (*.*)|*.*</translation>
    </message>
    <message>
        <source>"%1" 是一个空文件.</source>
        <translation>"%1" is an empty file.</translation>
    </message>
    <message>
        <source>"%1" 不是完整的效验值文件 (已损坏、被截断或不是压缩的效验值).</source>
        <translation>"%1" is not a complete catalogue file (damaged, cut short, or not a compressed catalogue).</translation>
    </message>
    <message>
        <source>"%1" 中的效验值文档无法读取 (已损坏或不是效验值文档).</source>
        <translation>The catalogue document in "%1" cannot be read (damaged, or not a catalogue document).</translation>
    </message>
    <message>
        <source>"%1" 无法读取.</source>
        <translation>"%1" cannot be read.</translation>
    </message>
    <message>
        <source>效验值文件在加载或保存后已被其他程序修改, 是否仍然替换它?</source>
        <translation>Another program changed the catalogue file after it was loaded or saved. Replace it anyway?</translation>
    </message>
    <message>
        <source>保存效验值，请等待</source>
        <translation>Saving the catalogue, please wait</translation>
    </message>
    <message>
        <source>已写入 %1</source>
        <translation>%1 written</translation>
    </message>
    <message numerus="yes">
        <source>效验值已保存%1 在 %n 文件</source>
        <translation><numerusform>Catalogue saved, %1 in %n file</numerusform><numerusform>Catalogue saved, %1 in %n files</numerusform></translation>
    </message>
    <message>
        <source> (文件名即备份名, 未保留备份)</source>
        <translation> (the file name is the backup's name: no backup kept)</translation>
    </message>
    <message>
        <source>效验值已保存, 但无法建立新的备份: %1
原有的备份文件保持不变.</source>
        <translation>The catalogue is saved, but no new backup could be made: %1
The previous backup file is unchanged.</translation>
    </message>
    <message>
        <source>效验值尚未保存，是否保存?</source>
        <translation>The catalogue is not saved. Save it?</translation>
    </message>
    <message>
        <source>"%1" 是一个文件夹, 不是效验值文件.</source>
        <translation>"%1" is a folder, not a catalogue file.</translation>
    </message>
    <message>
        <source>正在进行其他操作, 请等它完成后再试。</source>
        <translation>Another operation is running; please try again when it is done.</translation>
    </message>
    <message>
        <source>已停止查看真实文件, 真实路径没有改变。</source>
        <translation>Stopped looking at the real files; no real path was changed.</translation>
    </message>
    <message>
        <source>正在检查文件是否存在, 请等待...</source>
        <translation>Checking whether the files exist, please wait...</translation>
    </message>
    <message>
        <source>已停止检查文件是否存在。</source>
        <translation>Stopped checking whether the files exist.</translation>
    </message>
    <message>
        <source>读取效验值, 请等待...</source>
        <translation>Reading the catalogue, please wait...</translation>
    </message>
    <message numerus="yes">
        <source>效验值准备, %1 in %n files.</source>
        <translation><numerusform>Catalogue ready, %1 in %n file.</numerusform><numerusform>Catalogue ready, %1 in %n files.</numerusform></translation>
    </message>
    <message>
        <source>导出效验值</source>
        <translation>Export catalogue</translation>
    </message>
    <message>
        <source>无法导出: "%1" 就是当前的效验值文件.</source>
        <translation>Cannot export: "%1" is the current catalogue file.</translation>
    </message>
    <message>
        <source>导出 MD5 效验值, 请等候...</source>
        <translation>Exporting the MD5 catalogue, please wait...</translation>
    </message>
    <message numerus="yes">
        <source>MD5 效验值已导出, %n 记录</source>
        <translation><numerusform>MD5 catalogue exported, %n record</numerusform><numerusform>MD5 catalogue exported, %n records</numerusform></translation>
    </message>
    <message>
        <source>Sumvane - MD5 效验值</source>
        <translation>Sumvane - MD5 catalogue</translation>
    </message>
    <message>
        <source>1 file, %1</source>
        <translation>1 file, %1</translation>
    </message>
    <message>
        <source>%1 files, %2</source>
        <translation>%1 files, %2</translation>
    </message>
    <message>
        <source>导出校验列表...</source>
        <translation>Export checksum list...</translation>
    </message>
    <message>
        <source>导入校验列表...</source>
        <translation>Import checksum list...</translation>
    </message>
    <message>
        <source>md5sum 列表 (*.md5 MD5SUMS)</source>
        <translation>md5sum list (*.md5 MD5SUMS)</translation>
    </message>
    <message>
        <source>BSD 列表 (*.md5)</source>
        <translation>BSD list (*.md5)</translation>
    </message>
    <message>
        <source>hashdeep 列表 (*.hashdeep *.txt)</source>
        <translation>hashdeep list (*.hashdeep *.txt)</translation>
    </message>
    <message>
        <source>UTF-8 CSV 文件 (*.csv)</source>
        <translation>UTF-8 CSV file (*.csv)</translation>
    </message>
    <message>
        <source>第 %1 行: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message numerus="yes">
        <source>另有 %n 行</source>
        <translation><numerusform>and %n more line</numerusform><numerusform>and %n more lines</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件没有 MD5 码, 未导出</source>
        <translation><numerusform>%n file has no MD5 code and was not exported</numerusform><numerusform>%n files have no MD5 code and were not exported</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件没有真实路径, 未导出</source>
        <translation><numerusform>%n file has no real path and was not exported</numerusform><numerusform>%n files have no real path and were not exported</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件的名称含换行符, hashdeep 列表无法容纳, 未导出</source>
        <translation><numerusform>%n file has a line break in its name, which a hashdeep list cannot hold, and was not exported</numerusform><numerusform>%n files have a line break in their names, which a hashdeep list cannot hold, and were not exported</numerusform></translation>
    </message>
    <message>
        <source>hashdeep 审计会把列表本身算作新文件: 请将列表移出 "%1", 再在该文件夹中运行 hashdeep -c md5 -a -l -k 列表 -r .</source>
        <translation>hashdeep's audit counts the list itself as a new file: move the list out of "%1", then run hashdeep -c md5 -a -l -k LIST -r . in that folder</translation>
    </message>
    <message>
        <source>是否将 MD5 校验列表写入每个介质的根文件夹?
选择“否”则导出为一个列表文件.</source>
        <translation>Write an MD5 checksum list into the root folder of each medium?
Choose “No” to export one list file.</translation>
    </message>
    <message>
        <source>导出校验列表</source>
        <translation>Export checksum list</translation>
    </message>
    <message>
        <source>导出校验列表, 请等待...</source>
        <translation>Exporting the checksum list, please wait...</translation>
    </message>
    <message numerus="yes">
        <source>校验列表已导出, %n 个文件</source>
        <translation><numerusform>Checksum list exported, %n file</numerusform><numerusform>Checksum list exported, %n files</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 个文件到 "%1".</source>
        <translation><numerusform>Exported %n file to "%1".</numerusform><numerusform>Exported %n files to "%1".</numerusform></translation>
    </message>
    <message>
        <source>介质上的校验列表</source>
        <translation>Checksum lists on the media</translation>
    </message>
    <message>
        <source>输入校验列表的文件名</source>
        <translation>Enter the checksum list's file name</translation>
    </message>
    <message>
        <source>"%1" 不是有效的文件名.</source>
        <translation>"%1" is not a valid file name.</translation>
    </message>
    <message>
        <source>没有可写入的文件.</source>
        <translation>There are no files to write.</translation>
    </message>
    <message>
        <source>写入校验列表, 请等待...</source>
        <translation>Writing checksum lists, please wait...</translation>
    </message>
    <message>
        <source>"%1" 已存在, 是否替换?</source>
        <translation>"%1" already exists. Replace it?</translation>
    </message>
    <message numerus="yes">
        <source>已写入 %n 个校验列表</source>
        <translation><numerusform>%n checksum list written</numerusform><numerusform>%n checksum lists written</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>, 共 %n 个文件.</source>
        <translation><numerusform>, %n file in all.</numerusform><numerusform>, %n files in all.</numerusform></translation>
    </message>
    <message>
        <source>未替换已有的列表: %1</source>
        <translation>Existing lists not replaced: %1</translation>
    </message>
    <message>
        <source>导入校验列表</source>
        <translation>Import checksum list</translation>
    </message>
    <message>
        <source>校验列表 (*.md5 *.md5sum *.md5sums MD5SUMS *.hashdeep *.txt);;所有文件 (*)</source>
        <translation>Checksum lists (*.md5 *.md5sum *.md5sums MD5SUMS *.hashdeep *.txt);;All files (*)</translation>
    </message>
    <message>
        <source>读取校验列表, 请等待...</source>
        <translation>Reading the checksum list, please wait...</translation>
    </message>
    <message numerus="yes">
        <source>校验列表 "%1" 中有 %n 行无法读取:</source>
        <translation><numerusform>%n line of the checksum list "%1" cannot be read:</numerusform><numerusform>%n lines of the checksum list "%1" cannot be read:</numerusform></translation>
    </message>
    <message>
        <source>是否跳过这些行, 导入其余的内容?</source>
        <translation>Skip these lines and import the rest?</translation>
    </message>
    <message>
        <source>输入导入到的根文件夹名</source>
        <translation>Enter the name of the root folder to import into</translation>
    </message>
    <message>
        <source>导入校验列表, 请等待...</source>
        <translation>Importing the checksum list, please wait...</translation>
    </message>
    <message numerus="yes">
        <source>已导入 %n 个文件</source>
        <translation><numerusform>%n file imported</numerusform><numerusform>%n files imported</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已导入 %n 个文件:</source>
        <translation><numerusform>%n file imported:</numerusform><numerusform>%n files imported:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件存在</source>
        <translation><numerusform>%n file exists</numerusform><numerusform>%n files exist</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件不存在, 做红色标记</source>
        <translation><numerusform>%n file doesn't exist and is marked red</numerusform><numerusform>%n files don't exist and are marked red</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件已在效验值中, 未导入</source>
        <translation><numerusform>%n file is already in the catalogue and was not imported</numerusform><numerusform>%n files are already in the catalogue and were not imported</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 行无法读取, 已跳过</source>
        <translation><numerusform>%n line could not be read and was skipped</numerusform><numerusform>%n lines could not be read and were skipped</numerusform></translation>
    </message>
    <message>
        <source>范围: 文件夹 "%1" 及其所有子文件夹</source>
        <translation>Scope: folder "%1" and all its subfolders</translation>
    </message>
    <message>
        <source>范围: 整个目录</source>
        <translation>Scope: the whole catalogue</translation>
    </message>
    <message>
        <source>校验文件...</source>
        <translation>Verify files...</translation>
    </message>
    <message>
        <source>快速检查...</source>
        <translation>Quick check...</translation>
    </message>
    <message>
        <source>从磁盘更新</source>
        <translation>Update from disk</translation>
    </message>
    <message>
        <source>更改真实路径...</source>
        <translation>Change real paths...</translation>
    </message>
    <message>
        <source>检查磁盘文件是否已在目录中...</source>
        <translation>Check whether disk files are in the catalogue...</translation>
    </message>
    <message>
        <source>没有带真实路径的文件可以读取。</source>
        <translation>There is no file with a real path to read.</translation>
    </message>
    <message>
        <source>磁盘文件夹: %1</source>
        <translation>Disk folders: %1</translation>
    </message>
    <message>
        <source>另一次磁盘读取正在进行, 请等它完成或停止后再试。</source>
        <translation>Another reading of the disk is running. Wait until it ends, or stop it, and try again.</translation>
    </message>
    <message>
        <source>正在查看真实文件, 请等待...</source>
        <translation>Looking at the real files, please wait...</translation>
    </message>
    <message>
        <source>没有带真实路径的文件。</source>
        <translation>No file has a real path.</translation>
    </message>
    <message>
        <source>这些文件都找不到了。要选择 "%1" 现在所在的文件夹吗?
选择“否”则输入要替换的路径。</source>
        <translation>None of these files can be found. Do you want to choose the folder where "%1" is now?
Choose "No" to type the path to replace.</translation>
    </message>
    <message>
        <source>请只选择一个文件夹。</source>
        <translation>Please choose one folder only.</translation>
    </message>
    <message>
        <source>更改真实路径</source>
        <translation>Change real paths</translation>
    </message>
    <message>
        <source>要替换的路径 (磁盘文件夹)</source>
        <translation>Path to replace (a disk folder)</translation>
    </message>
    <message>
        <source>替换为</source>
        <translation>Replace with</translation>
    </message>
    <message>
        <source>"%1" 不是完整的路径。</source>
        <translation>"%1" is not a full path.</translation>
    </message>
    <message>
        <source>没有真实路径在 "%1" 之中的文件。</source>
        <translation>No file has its real path in "%1".</translation>
    </message>
    <message numerus="yes">
        <source>将把真实路径中的 "%1" 换成 "%2":
%n 个文件的真实路径将改变, 其中 %3 个指向存在的文件。
继续吗?</source>
        <translation><numerusform>"%1" will be replaced by "%2" in the real paths:
%n file will get a new real path (new paths that name an existing file: %3).
Continue?</numerusform><numerusform>"%1" will be replaced by "%2" in the real paths:
%n files will get a new real path (new paths that name an existing file: %3).
Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已更改 %n 个文件的真实路径</source>
        <translation><numerusform>Changed the real path of %n file</numerusform><numerusform>Changed the real paths of %n files</numerusform></translation>
    </message>
    <message>
        <source>查找文件...</source>
        <translation>Find files...</translation>
    </message>
    <message>
        <source>磁盘...</source>
        <translation>Disks...</translation>
    </message>
    <message>
        <source>副本与备份...</source>
        <translation>Copies and backups...</translation>
    </message>
    <message>
        <source>范围: 磁盘“%1”上的文件</source>
        <translation>Scope: the files on disk "%1"</translation>
    </message>
    <message>
        <source>有真实路径的文件都已记下所在的磁盘。</source>
        <translation>Every file with a real path already has its disk.</translation>
    </message>
    <message>
        <source>正在查找文件所在的磁盘, 请等待...</source>
        <translation>Finding the disks the files are on, please wait...</translation>
    </message>
    <message>
        <source>已停止查找文件所在的磁盘, 没有文件改变。</source>
        <translation>Stopped finding the disks of the files; no file was changed.</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件记下了所在的磁盘。</source>
        <translation><numerusform>%n file now has its disk.</numerusform><numerusform>%n files now have their disk.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件不存在或所在的磁盘未连接, 仍没有磁盘。</source>
        <translation><numerusform>%n file does not exist or its disk is not connected; it still has no disk.</numerusform><numerusform>%n files do not exist or their disk is not connected; they still have no disk.</numerusform></translation>
    </message>
    <message>
        <source>比较...</source>
        <translation>Compare with...</translation>
    </message>
    <message>
        <source>与目录比较...</source>
        <translation>Compare with catalogue...</translation>
    </message>
    <message>
        <source>合并目录...</source>
        <translation>Merge catalogue...</translation>
    </message>
    <message>
        <source>选择与“%1”比较的文件夹</source>
        <translation>Choose the folder to compare with “%1”</translation>
    </message>
    <message>
        <source>与目录比较</source>
        <translation>Compare with catalogue</translation>
    </message>
    <message>
        <source>合并目录</source>
        <translation>Merge catalogue</translation>
    </message>
    <message>
        <source>"%1" 就是当前的效验值文件, 不能合并到它自己.</source>
        <translation>"%1" is the open catalogue's own file: a catalogue cannot be merged into itself.</translation>
    </message>
    <message>
        <source>把“%1”合并到当前目录, 作为根文件夹“%2”:
文件夹: %3, 文件: %4
磁盘: %5 个与已有的磁盘相同, %6 个新增</source>
        <translation>Merge “%1” into this catalogue as the root folder “%2”:
folders: %3, files: %4
disks: %5 already known, %6 new</translation>
    </message>
    <message>
        <source>磁盘列表已满: %1 个磁盘无法加入, 它们的 %2 个文件将不记所在的磁盘</source>
        <translation>The list of disks is full: %1 disks cannot join it, and their %2 files will not record their disk</translation>
    </message>
    <message>
        <source>是否合并?</source>
        <translation>Merge?</translation>
    </message>
    <message>
        <source>已合并“%1”: %2 个文件</source>
        <translation>Merged “%1”: %2 files</translation>
    </message>
    <message>
        <source>已停止读取效验值.</source>
        <translation>Stopped reading the catalogue.</translation>
    </message>
    <message>
        <source>校验一部分 (最久未校验的先)...</source>
        <translation>Verify a slice (oldest verified first)...</translation>
    </message>
    <message>
        <source>校验一部分</source>
        <translation>Verify a slice</translation>
    </message>
    <message>
        <source>这次最多读取多少 (如 50G) 或多长时间 (如 90m, 2h):</source>
        <translation>How much to read this time (e.g. 50G) or for how long (e.g. 90m, 2h):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是可用的预算: 请写带 K、M、G、T 的字节数 (如 50G), 或带 s、m、h、d 的时间 (如 90m)。</source>
        <translation>&quot;%1&quot; is no budget: write bytes with K, M, G or T (e.g. 50G), or a time with s, m, h or d (e.g. 90m).</translation>
    </message>
    <message>
        <source>, 预算 %1</source>
        <translation>, budget %1</translation>
    </message>
</context>
<context>
    <name>VerifyResultsModel</name>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>已损坏</source>
        <translation>Corrupted</translation>
    </message>
    <message>
        <source>已修改</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>找不到</source>
        <translation>Missing</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>磁盘“%1”未连接</source>
        <translation>Disk "%1" is not connected</translation>
    </message>
    <message>
        <source>在磁盘“%1”上, 现在挂载于 %2</source>
        <translation>On disk "%1", mounted at %2 now</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>Unreadable</translation>
    </message>
    <message>
        <source>新算出 MD5</source>
        <translation>MD5 computed</translation>
    </message>
    <message>
        <source>未改变</source>
        <translation>Unchanged</translation>
    </message>
    <message>
        <source>新文件</source>
        <translation>New</translation>
    </message>
    <message>
        <source>已移动</source>
        <translation>Moved</translation>
    </message>
    <message>
        <source>已在目录中</source>
        <translation>In the catalogue</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>目录位置</source>
        <translation>Catalogue place</translation>
    </message>
    <message>
        <source>真实文件</source>
        <translation>Real file</translation>
    </message>
    <message>
        <source>记录的大小</source>
        <translation>Stored size</translation>
    </message>
    <message>
        <source>现在的大小</source>
        <translation>Size now</translation>
    </message>
    <message>
        <source>记录的日期</source>
        <translation>Stored date</translation>
    </message>
    <message>
        <source>现在的日期</source>
        <translation>Date now</translation>
    </message>
    <message>
        <source>记录的 MD5 码</source>
        <translation>Stored MD5</translation>
    </message>
    <message>
        <source>现在的 MD5 码</source>
        <translation>MD5 now</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Note</translation>
    </message>
</context>
<context>
    <name>VerifyWindow</name>
    <message>
        <source>校验文件</source>
        <translation>Verify files</translation>
    </message>
    <message>
        <source>快速检查</source>
        <translation>Quick check</translation>
    </message>
    <message>
        <source>从磁盘更新</source>
        <translation>Update from disk</translation>
    </message>
    <message>
        <source>检查磁盘文件</source>
        <translation>Check disk files</translation>
    </message>
    <message>
        <source>剩余 %1 个文件 (%2)</source>
        <translation>Files left: %1 (%2)</translation>
    </message>
    <message>
        <source>, %1/秒, 约需 %2</source>
        <translation>, %1/s, about %2 left</translation>
    </message>
    <message>
        <source>小时</source>
        <translation>h</translation>
    </message>
    <message>
        <source>分</source>
        <translation>min</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>更新已修改的文件...</source>
        <translation>Update modified files...</translation>
    </message>
    <message>
        <source>保存新算出的 MD5...</source>
        <translation>Store computed MD5s...</translation>
    </message>
    <message>
        <source>接受所选损坏文件的 MD5...</source>
        <translation>Accept MD5 of selected corrupted files...</translation>
    </message>
    <message>
        <source>标记找不到的文件...</source>
        <translation>Mark missing files...</translation>
    </message>
    <message>
        <source>更新已移动的文件...</source>
        <translation>Update moved files...</translation>
    </message>
    <message>
        <source>添加新文件...</source>
        <translation>Add new files...</translation>
    </message>
    <message>
        <source>保存报告...</source>
        <translation>Save report...</translation>
    </message>
    <message>
        <source>(已不在目录中)</source>
        <translation>(no longer in the catalogue)</translation>
    </message>
    <message numerus="yes">
        <source>发现 %n 个可能已损坏的文件: 大小和日期都没有变, 内容却与记录的 MD5 码不同。</source>
        <translation><numerusform>Found %n possibly corrupted file: its size and date are unchanged, but its content differs from the stored MD5.</numerusform><numerusform>Found %n possibly corrupted files: their sizes and dates are unchanged, but their content differs from the stored MD5s.</numerusform></translation>
    </message>
    <message>
        <source>已读取 %1 / %2 个文件 (%3 / %4)</source>
        <translation>Read %1 / %2 files (%3 / %4)</translation>
    </message>
    <message>
        <source>已读取 %1 / %2 个文件</source>
        <translation>Read %1 / %2 files</translation>
    </message>
    <message>
        <source>当前文件: %1</source>
        <translation>Current file: %1</translation>
    </message>
    <message>
        <source>正在读取...</source>
        <translation>Reading...</translation>
    </message>
    <message>
        <source>正在停止...</source>
        <translation>Stopping...</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>目录已被替换</source>
        <translation>Catalogue replaced</translation>
    </message>
    <message>
        <source>已在目录中: %1 个文件 (%2); 不在目录中: %3 个文件 (%4); 无法读取: %5 个文件。</source>
        <translation>In the catalogue: %1 files (%2); not in the catalogue: %3 files (%4); unreadable: %5 files.</translation>
    </message>
    <message numerus="yes">
        <source>%n 个记录没有真实路径, 已跳过。</source>
        <translation><numerusform>%n record has no real path and was skipped.</numerusform><numerusform>%n records have no real path and were skipped.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>“%1” (%n 个文件)</source>
        <translation><numerusform>"%1" (%n file)</numerusform><numerusform>"%1" (%n files)</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>磁盘“%1”现在挂载于 %2, 其中 %n 个文件已在那里读取。</source>
        <translation><numerusform>Disk "%1" is mounted at %2 now: %n file was read there.</numerusform><numerusform>Disk "%1" is mounted at %2 now: %n files were read there.</numerusform></translation>
    </message>
    <message>
        <source>请连接磁盘: %1</source>
        <translation>Connect the disks: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件夹无法读取: %1</source>
        <translation><numerusform>%n folder could not be read: %1</numerusform><numerusform>%n folders could not be read: %1</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件的名称无法使用, 已略过: %1</source>
        <translation><numerusform>%n file name could not be used and was passed over: %1</numerusform><numerusform>%n file names could not be used and were passed over: %1</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已跳过 %n 个系统文件或文件夹 (回收站、lost+found、Thumbs.db 等, 见主窗口的选项菜单)。</source>
        <translation><numerusform>Passed over %n system file or folder (trash, lost+found, Thumbs.db ...; see the main window's options menu).</numerusform><numerusform>Passed over %n system files and folders (trash, lost+found, Thumbs.db ...; see the main window's options menu).</numerusform></translation>
    </message>
    <message>
        <source>目录已被替换, 这些结果不能再应用。</source>
        <translation>The catalogue was replaced: these results can no longer be applied.</translation>
    </message>
    <message>
        <source>全部 (%1)</source>
        <translation>All (%1)</translation>
    </message>
    <message>
        <source>主窗口正在进行其他操作, 请等它完成后再应用结果。</source>
        <translation>The main window is busy with another operation. Apply the results once it has finished.</translation>
    </message>
    <message numerus="yes">
        <source>已更改 %n 个记录。</source>
        <translation><numerusform>Changed %n record.</numerusform><numerusform>Changed %n records.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个记录将在算出新的 MD5 码后更新。</source>
        <translation><numerusform>%n record will be updated once its new MD5 is computed.</numerusform><numerusform>%n records will be updated once their new MD5s are computed.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个记录在读取之后已被更改或移除, 没有动它们。</source>
        <translation><numerusform>%n record was changed or removed after it was read and was left alone.</numerusform><numerusform>%n records were changed or removed after they were read and were left alone.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>将更新 %n 个已修改的文件的大小、日期和 MD5 码。继续吗?</source>
        <translation><numerusform>The size, date and MD5 of %n modified file will be updated. Continue?</numerusform><numerusform>The sizes, dates and MD5s of %n modified files will be updated. Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>将更新 %n 个已修改的文件的大小和日期, 并重新计算它们的 MD5 码。继续吗?</source>
        <translation><numerusform>The size and date of %n modified file will be updated and its MD5 computed again. Continue?</numerusform><numerusform>The sizes and dates of %n modified files will be updated and their MD5s computed again. Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>将保存 %n 个文件新算出的 MD5 码。继续吗?</source>
        <translation><numerusform>The newly computed MD5 of %n file will be stored. Continue?</numerusform><numerusform>The newly computed MD5s of %n files will be stored. Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>将把 %n 个找不到的文件标记为丢失。继续吗?</source>
        <translation><numerusform>%n file that cannot be found will be marked missing. Continue?</numerusform><numerusform>%n files that cannot be found will be marked missing. Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>将把 %n 个已移动的文件的记录指向它们的新位置。继续吗?</source>
        <translation><numerusform>The record of %n moved file will point to its new place. Continue?</numerusform><numerusform>The records of %n moved files will point to their new places. Continue?</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>将把 %n 个新文件添加到目录中, 并计算它们的 MD5 码。继续吗?</source>
        <translation><numerusform>%n new file will be added to the catalogue and its MD5 computed. Continue?</numerusform><numerusform>%n new files will be added to the catalogue and their MD5s computed. Continue?</numerusform></translation>
    </message>
    <message>
        <source>请先在列表中选择已损坏的文件。</source>
        <translation>Please select the corrupted files in the list first.</translation>
    </message>
    <message>
        <source>从副本恢复...</source>
        <translation>Restore from copy...</translation>
    </message>
    <message>
        <source>保留损坏的文件 (.corrupt)</source>
        <translation>Keep corrupted files (.corrupt)</translation>
    </message>
    <message>
        <source>恢复后把损坏的文件以 .corrupt 结尾的名字留在原处, 而不是移到回收站</source>
        <translation>After restoring, leave the corrupted file in place under a name ending in .corrupt instead of moving it to the trash</translation>
    </message>
    <message>
        <source>使用记录的日期</source>
        <translation>Use the recorded date</translation>
    </message>
    <message>
        <source>恢复的文件使用目录中记录的修改日期, 而不是副本的日期</source>
        <translation>The restored file takes the modification date recorded in the catalogue instead of the copy's</translation>
    </message>
    <message>
        <source>正在从副本恢复: %1 / %2 个文件</source>
        <translation>Restoring from copies: %1 / %2 files</translation>
    </message>
    <message>
        <source>所选的文件在读取之后已被更改或移除, 没有可恢复的文件。</source>
        <translation>The selected files were changed or removed after they were read; there is nothing to restore.</translation>
    </message>
    <message numerus="yes">
        <source>将从另一个经重新读取确认完好的副本恢复以下 %n 个已损坏的文件:</source>
        <translation><numerusform>The following %n corrupted file will be restored from another copy that is read again and found good:</numerusform><numerusform>The following %n corrupted files will be restored from other copies that are read again and found good:</numerusform></translation>
    </message>
    <message>
        <source>损坏的文件将以 .corrupt 结尾的名字保留在原处。</source>
        <translation>The corrupted files stay in place under names ending in .corrupt.</translation>
    </message>
    <message>
        <source>损坏的文件将移到回收站。</source>
        <translation>The corrupted files will be moved to the trash.</translation>
    </message>
    <message>
        <source>正在从副本恢复...</source>
        <translation>Restoring from copies...</translation>
    </message>
    <message>
        <source>%1 (损坏的文件保留为 %2)</source>
        <translation>%1 (corrupted file kept as %2)</translation>
    </message>
    <message>
        <source>%1: 读取之后文件已被更改, 没有动它</source>
        <translation>%1: changed after it was read, left alone</translation>
    </message>
    <message>
        <source>%1: 写入后读出的内容与副本不同, 损坏的文件保留为 %2</source>
        <translation>%1: read back after writing it differs from the copy; the corrupted file is kept as %2</translation>
    </message>
    <message numerus="yes">
        <source>已恢复 %n 个文件。</source>
        <translation><numerusform>%n file restored.</numerusform><numerusform>%n files restored.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件没有完好的副本:</source>
        <translation><numerusform>%n file has no good copy:</numerusform><numerusform>%n files have no good copy:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>%n 个文件恢复失败:</source>
        <translation><numerusform>%n file could not be restored:</numerusform><numerusform>%n files could not be restored:</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>已停止: %n 个文件没有处理。</source>
        <translation><numerusform>Stopped: %n file was not processed.</numerusform><numerusform>Stopped: %n files were not processed.</numerusform></translation>
    </message>
    <message>
        <source>"%1" 的大小和日期都没有变, 内容却已不同, 文件可能已损坏。
记录的 MD5 码: %2
现在的 MD5 码: %3
确定要接受现在的 MD5 码吗?</source>
        <translation>"%1" has kept its size and date, but its content differs: the file may be corrupted.
Stored MD5: %2
MD5 now: %3
Accept the MD5 it has now?</translation>
    </message>
    <message>
        <source>目录与磁盘上的文件一致, 无需更新。</source>
        <translation>The catalogue matches the files on disk: there is nothing to update.</translation>
    </message>
    <message numerus="yes">
        <source>已连接的磁盘上的文件与目录一致, 无需更新。%n 个文件所在的磁盘未连接, 没有检查。</source>
        <translation><numerusform>The files on the connected disks agree with the catalogue: nothing to update. The disk of %n file is not connected: it was not checked.</numerusform><numerusform>The files on the connected disks agree with the catalogue: nothing to update. The disks of %n files are not connected: they were not checked.</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>更新 %n 个已修改的文件的大小和日期, 并重新计算它们的 MD5 码</source>
        <translation><numerusform>update the size and date of %n modified file and compute its MD5 again</numerusform><numerusform>update the sizes and dates of %n modified files and compute their MD5s again</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>把 %n 个找不到的文件标记为丢失</source>
        <translation><numerusform>mark %n file that cannot be found as missing</numerusform><numerusform>mark %n files that cannot be found as missing</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>把 %n 个已移动的文件的记录指向它们的新位置</source>
        <translation><numerusform>point the record of %n moved file to its new place</numerusform><numerusform>point the records of %n moved files to their new places</numerusform></translation>
    </message>
    <message numerus="yes">
        <source>把 %n 个新文件添加到目录中, 并计算它们的 MD5 码</source>
        <translation><numerusform>add %n new file to the catalogue and compute its MD5</numerusform><numerusform>add %n new files to the catalogue and compute their MD5s</numerusform></translation>
    </message>
    <message>
        <source>从磁盘更新将:</source>
        <translation>Updating from disk will:</translation>
    </message>
    <message>
        <source>继续吗?</source>
        <translation>Continue?</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>校验报告</source>
        <translation>verification report</translation>
    </message>
    <message>
        <source>无法保存: "%1" 就是当前的效验值文件。</source>
        <translation>Cannot save: "%1" is the current catalogue file.</translation>
    </message>
    <message>
        <source>报告已保存</source>
        <translation>Report saved</translation>
    </message>
    <message numerus="yes">
        <source>预算已用完: 还有 %n 个文件留待下次校验, 也没有查找新文件。</source>
        <translation><numerusform>Budget spent: %n file is left for the next run, and no new files were looked for.</numerusform><numerusform>Budget spent: %n files are left for the next run, and no new files were looked for.</numerusform></translation>
    </message>
</context>
</TS>