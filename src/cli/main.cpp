// sumvane-cli: the catalogue files of the window, read and written from scripts.

#include "cli/commandline.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "workspace/workspace.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// One row of the command table: what the usage shows for a command, how many operands it accepts,
// the options its words are parsed against, and the function that carries it out. The table holds
// these rows by value, and lookups hand out pointers into it.
struct Command
{
    // The first command-line word is compared against this exactly, and case counts. The first row
    // with an equal name wins, and no two rows in the table share a name.
    QString name;
    // Every row in the table fills this in, so synopsis never ends in a stray blank before the
    // options.
    QString operandsText; // as the usage shows them
    // The only options parseArguments accepts for this command. An entry with an empty value name,
    // such as AllOption, takes no value.
    QList<OptionSpec> options;
    // The smallest operand count commandInput lets through. For example, import has 2 here, so
    // "import CATALOGUE" alone is refused.
    qsizetype minOperands;
    // Any negative value skips the upper check in commandInput. For example, import has 2 and -1,
    // so one list or fifty are both accepted, while disks has 1 and 4 and refuses a fifth word.
    qsizetype maxOperands; // -1: no limit
    // Lines are separated by '\n' with no trailing newline, because usageText splits on '\n' and
    // indents each piece; a trailing newline would add an empty indented line.
    QString description;
    // Called only after the operand count has passed commandInput. The ExitStatus it returns
    // becomes the process status unless standard output then fails in main.
    ExitStatus (*run)(const CommandInput &, Workspace &, Console &);

    // The same line serves the command list in usageText and the wrong-count message in
    // commandInput, so the two always agree.
    QString synopsis() const
    {
        // For example, "find" with "CATALOGUE CODE" gives "find CATALOGUE CODE"; find has no
        // options, so the line stops there.
        QString text = name + u' ' + operandsText;
        // Commands without options, such as info, digest or md5, show no option text at all.
        // optionsSynopsis is only asked about a non-empty list.
        if (!options.isEmpty())
            text += u' ' + optionsSynopsis(options);
        return text;
    }
};

// One description shared by every option whose value is a catalogue folder (--folder, --under,
// --other-folder), so they all show the same wording.
const QString CatalogueFolderPath = u"a catalogue folder path"_s;
// Shared by verify, check and add, which read disk folders and accept the same pass-over switches.
const OptionSpec AllOption{u"--all"_s, {}, {}};
// Shared by the same three commands as AllOption. It takes a FILE value, unlike --all.
const OptionSpec SkipListOption{u"--skip-list"_s, u"FILE"_s, u"a file of name patterns, one per line"_s, true};

// Returns the one command table. usageText lists it in this order, and findCommandNamed searches
// it in this order.
const QList<Command> &commands()
{
    // A function-local static is built on the first call and kept until exit; C++ makes that first
    // construction happen once even if several threads arrive together. The pointers
    // findCommandNamed returns therefore stay valid for the whole run. Each row is
    // aggregate-initialised in field order: name, operand text, options, minimum and maximum
    // operand counts, description, then the handler.
    static const QList<Command> table{
        {u"info"_s, u"CATALOGUE"_s, {}, 1, 1,
         u"Counts the folders and records, adds up the sizes, and counts the records with and\n"
         u"without a digest."_s,
         infoCommand},
        {u"export"_s, u"CATALOGUE OUT.csv|LIST"_s,
         {{u"--format"_s, u"FORMAT"_s, u"a format: csv-gbk, csv, md5sum, bsd or hashdeep"_s},
          {u"--folder"_s, u"PATH"_s, CatalogueFolderPath},
          {u"--relative-to"_s, u"DIR"_s, u"a disk folder"_s},
          {u"--absolute"_s, {}, {}, true}},
         2, 2,
         u"Writes the catalogue as the window's CSV export does, byte for byte (FORMAT csv-gbk, the\n"
         u"default), or the records of PATH and every folder below it (of the whole catalogue\n"
         u"without --folder) in another FORMAT:\n"
         u"  csv       a CSV file in UTF-8 with a byte-order mark (RFC 4180): folder path, name,\n"
         u"            size, date (ISO 8601), MD5, state, comment and real file of every record;\n"
         u"            a text starting with =, +, -, @, a tab or a CR is written as \"'=...\", an\n"
         u"            apostrophe inside quotes, so that spreadsheets show it as text, not a formula;\n"
         u"  md5sum    a list that 'md5sum -c' checks: \"MD5  path\" lines;\n"
         u"  bsd       the same as 'md5sum --tag' writes it: \"MD5 (path) = MD5\" lines;\n"
         u"  hashdeep  a list that hashdeep audits (a name with a line break cannot be written in\n"
         u"            it: such records are left out and counted).\n"
         u"The lists name the real files of the records that have a digest, relative to DIR or by\n"
         u"default to the deepest disk folder that holds them all (the summary names it; check\n"
         u"an md5sum or bsd list from there with 'md5sum -c LIST'), or absolute with --absolute.\n"
         u"hashdeep's audit counts every file below DIR that the list does not name, the list\n"
         u"itself too: write a hashdeep list outside DIR, and audit it with\n"
         u"'cd DIR && hashdeep -c md5 -a -l -k LIST -r .' (a list written inside DIR is noted on\n"
         u"standard error). The summary counts the records left out. OUT or LIST - writes to\n"
         u"standard output (the summary then goes to standard error)."_s,
         exportCommand},
        {u"export-media"_s, u"CATALOGUE"_s,
         {{u"--folder"_s, u"PATH"_s, CatalogueFolderPath},
          {u"--name"_s, u"NAME"_s, u"a file name"_s},
          {u"--replace"_s, {}, {}}},
         1, 1,
         u"Writes an md5sum list called NAME (MD5SUMS by default) into each root disk folder of the\n"
         u"records of PATH and below (the topmost disk folders that hold their real files), naming\n"
         u"the files below it relative to it, so that 'md5sum -c NAME' checks them from there.\n"
         u"Prints each list written, a tab and the number of files it names. A list that exists is\n"
         u"left as it is and named on standard error unless --replace is given."_s,
         exportMediaCommand},
        {u"import"_s, u"CATALOGUE LIST..."_s, {{u"--under"_s, u"PATH"_s, CatalogueFolderPath}}, 2, -1,
         u"Reads md5sum lists (also escaped lines and binary marks), BSD lists (md5sum --tag) and\n"
         u"hashdeep lists, and adds a record for every line in catalogue folders that mirror the\n"
         u"list's paths, under PATH (made when missing) or under a root folder named like the\n"
         u"list's disk folder; a file that is there becomes done with the list's digest, one that\n"
         u"is not becomes missing, and a record of the same name is left alone. Saves the\n"
         u"catalogue as add does; a missing catalogue is created; lists that add nothing leave it as\n"
         u"it is. A list with lines that cannot be\n"
         u"read changes nothing: each such line is told as LIST:LINE: reason."_s,
         importCommand},
        {u"verify"_s, u"CATALOGUE"_s,
         {{u"--folder"_s, u"PATH"_s, CatalogueFolderPath},
          {u"--disk"_s, u"DISK"_s, u"a disk's number, UUID, name or label"_s},
          {u"--quick"_s, {}, {}},
          {u"--apply"_s, u"KINDS"_s, u"a comma list of modified, corrupted, missing, moved, new, digested"_s},
          {u"--report"_s, u"OUT.csv"_s, u"a file name"_s},
          {u"--no-record"_s, {}, {}},
          {u"--budget"_s, u"SIZE|TIME"_s, u"bytes with K, M, G or T, or a time with s, m, h or d"_s},
          {u"--oldest-first"_s, {}, {}},
          {u"--repair"_s, {}, {}},
          {u"--yes"_s, {}, {}},
          {u"--keep-corrupt"_s, {}, {}},
          {u"--recorded-date"_s, {}, {}},
          AllOption,
          SkipListOption},
         1, 1,
         u"Checks the records of PATH and below (of the whole catalogue without --folder; with\n"
         u"--disk, only those on DISK, as 'disks' lists them) against their real files and prints a\n"
         u"line for each that is not ok: the outcome, a tab, the catalogue place, a tab, the real\n"
         u"file (for moved, a tab and the new file; for offline, a tab and the disk's name). A file\n"
         u"whose disk is mounted at another place than its real path says is read there (standard\n"
         u"error says so). Outcomes:\n"
         u"  corrupted   same size and date, another MD5: the file went bad; restore it from a copy\n"
         u"  modified    size or date changed: the file was edited; update the record\n"
         u"  missing     no file at the place\n"
         u"  offline     its disk is known and not connected: not looked at, never missing;\n"
         u"              standard error names the disks to connect and their files\n"
         u"  moved       a missing record's content found as a new file below the same disk folders\n"
         u"  new         a file below the disk folders of the records that no record names (what\n"
         u"              disks keep for themselves is passed over: see below)\n"
         u"  unreadable  there, but it cannot be read (the reason on standard error)\n"
         u"  digested    the record had no MD5 code: it was computed now\n"
         u"Records without a real file are counted as skipped. --quick compares size and date only\n"
         u"(unchanged, modified, missing, moved, new) and reads no file but a new one of a missing\n"
         u"record's size, to see whether it moved. --apply applies the kinds given to\n"
         u"the catalogue (modified records take the new size, date and MD5; corrupted ones the MD5\n"
         u"read now; moved ones follow their file; new files become\n"
         u"records and are digested; digested records keep the code) and saves it as add does.\n"
         u"(missing marks the records in the window's way; the catalogue file keeps no states.)\n"
         u"Every record remembers when its file was last found equal to its MD5, and what a\n"
         u"verification last found wrong with it (missing, moved away or corrupted) since the first\n"
         u"run that found it so: the line of such a record found so again ends in a tab and\n"
         u"\"since\" with that date (UTC). The catalogue is saved with them as add saves it, also when\n"
         u"stopped; --no-record keeps none of it (what --apply changes is saved all the same).\n"
         u"--budget reads a slice: records of at most SIZE bytes (one record at least), or no\n"
         u"record begun once TIME has passed (50G, 90m, 2h); --oldest-first takes the records never\n"
         u"confirmed first, then those confirmed longest ago, so that repeated runs cover every\n"
         u"file. A run that its budget ends leaves the rest for another run (standard error says how\n"
         u"many) and looks for no new or moved files: a missing record stays missing.\n"
         u"--repair restores each corrupted file from another record's file that holds the same\n"
         u"MD5 and size and is read again now and found equal to it (never from one that is not,\n"
         u"nor over a file changed since it was read): written beside it, synced, then renamed over\n"
         u"it and read back. The corrupted file goes to the trash (--keep-corrupt: kept beside as\n"
         u"NAME.corrupt); the restored file takes the copy's date (--recorded-date: the recorded\n"
         u"one). It lists the files and asks first (--yes: it does not; without a terminal, --yes\n"
         u"is needed), then prints a line for each: restored (a tab and the copy), no good copy,\n"
         u"or not restored (the reason on standard error); restored records count as confirmed.\n"
         u"With --repair, corrupted files all restored are no failure; one that could not be\n"
         u"written is exit 2.\n"
         u"--report writes every result, stored beside found values, as a UTF-8 CSV file (- puts\n"
         u"it on standard output in place of the lines). A disk whose every record in the\n"
         u"catalogue was verified to the end keeps the date and outcome (kept when the catalogue\n"
         u"is saved). Exit 0 when everything looked at is ok (offline records alone are no\n"
         u"failure), 1 when something differs, 2 when something cannot be read;\n"
         u"Ctrl-C stops the reading and applies nothing (what was verified is kept); once applying,\n"
         u"a modified record keeps its size, date and MD5 until its new MD5 is known."_s,
         verifyCommand},
        {u"relocate"_s, u"CATALOGUE OLD NEW"_s, {{u"--folder"_s, u"PATH"_s, CatalogueFolderPath}}, 3, 3,
         u"Moves the real files of the records (of PATH and below, or of the whole catalogue) from\n"
         u"the disk folder OLD to NEW, as when a disk is mounted at another place: every real path\n"
         u"at or below OLD gets NEW in its place. Saves the catalogue as add does; tells how many\n"
         u"records changed and how many of them now name existing files. Exit 1 when no record\n"
         u"has its real file in OLD. An empty OLD or NEW is refused: / names the root."_s,
         relocateCommand},
        {u"check"_s, u"CATALOGUE DIR..."_s, {AllOption, SkipListOption}, 2, -1,
         u"Tells for every file below the disk folders (but what disks keep for themselves, see\n"
         u"below) whether its content is in the catalogue: catalogued, a tab, the file, a tab and\n"
         u"the first catalogue place holding it; or new, a tab and the file. Only files of a size\n"
         u"some record has are read. Exit 0 when every file is catalogued, 1 when some are new, 2\n"
         u"when some cannot be read."_s,
         checkCommand},
        {u"dups"_s, u"CATALOGUE"_s,
         {{u"--folder"_s, u"PATH"_s, CatalogueFolderPath},
          {u"--min-size"_s, u"N"_s, u"a size in bytes, or with K, M or G"_s},
          {u"--summary"_s, {}, {}},
          {u"--keep"_s, u"RULE"_s, u"first, newest, oldest or shortest"_s, true},
          {u"--folders"_s, {}, {}},
          {u"--real-paths"_s, {}, {}},
          {u"--keep-empty"_s, {}, {}},
          {u"--min-share"_s, u"PERCENT"_s, u"a share in percent, 1 to 100"_s}},
         1, 1,
         u"Lists the sets of records with equal MD5 codes, in the whole catalogue or among the\n"
         u"records of one folder (not its subfolders), in the window's order: the code, then one\n"
         u"record line per member; a blank line between sets. Members that are one disk file (hard\n"
         u"links, one path twice) take its space once: a set of one disk file wastes nothing, and\n"
         u"its code line ends in a tab and \"one disk file\". --min-size leaves out records\n"
         u"smaller than N (1 leaves out empty files). --summary prints only the figures: sets,\n"
         u"files and the bytes the extra copies take, a line each. --keep prints the record lines of\n"
         u"the members that keeping one per set would remove: every member with a real file but\n"
         u"the first in catalogue order, the newest, the oldest, or the one with the shortest real\n"
         u"path (ties go to the first); it deletes nothing.\n"
         u"--folders lists folders that hold the same files instead, by content (digest and size),\n"
         u"whatever the names, with everything below them: a line per pair, largest first, of the\n"
         u"kind (identical; contained, the first folder's files all in the second; or share NN%,\n"
         u"the share of the larger folder's bytes they hold alike, at least PERCENT, 80 by\n"
         u"default), the two folders' sizes in bytes and their paths. A pair inside an identical\n"
         u"or contained pair listed before is left out. A file without a digest matches nothing.\n"
         u"The folders are the catalogue's, or with --real-paths the disk folders of the real files\n"
         u"and the folders above them. Empty files, and folders without other files, are left out\n"
         u"but with --keep-empty."_s,
         dupsCommand},
        {u"find"_s, u"CATALOGUE CODE"_s, {}, 2, 2,
         u"Shows the first record, in catalogue order, with the MD5 code; blanks in CODE are\n"
         u"dropped and case does not count."_s,
         findCommand},
        {u"search"_s, u"CATALOGUE"_s,
         {{u"--name"_s, u"PATTERN"_s, u"a name pattern"_s},
          {u"--glob"_s, {}, {}},
          {u"--regex"_s, {}, {}, true},
          {u"--min-size"_s, u"N"_s, u"a size"_s},
          {u"--max-size"_s, u"N"_s, u"a size"_s},
          {u"--after"_s, u"DATE"_s, u"a date"_s},
          {u"--before"_s, u"DATE"_s, u"a date"_s},
          {u"--comment"_s, u"TEXT"_s, u"a text"_s},
          {u"--md5"_s, u"CODE"_s, u"an MD5 code"_s},
          {u"--state"_s, u"done|pending|missing"_s, u"a state: done, pending or missing"_s},
          {u"--disk"_s, u"NAME|UUID|NUMBER"_s, u"a disk of the catalogue"_s},
          {u"--verified-after"_s, u"DATE"_s, u"a date"_s},
          {u"--verified-before"_s, u"DATE"_s, u"a date"_s},
          {u"--verification"_s, u"never|missing|corrupted"_s, u"never, missing or corrupted"_s},
          {u"--folder"_s, u"PATH"_s, CatalogueFolderPath}},
         1, 1,
         u"Shows, as record lines in catalogue order, every record of PATH and the folders below\n"
         u"it (of the whole catalogue without --folder) that meets all the criteria given; the\n"
         u"count follows on standard error. --name finds PATTERN anywhere in the name; with --glob\n"
         u"the whole name matches it as a wildcard pattern (* any characters, ? one, [abc] one of\n"
         u"those); with --regex it is a Perl-compatible regular expression found in the name. Case\n"
         u"does not count ((?-i) at the start of a regular expression makes it count). Sizes are\n"
         u"bytes, or with K, M or G for KiB, MiB or GiB (700M); dates are ISO 8601 local times: a\n"
         u"date (2024-05-01) means that whole day, a date and time (2024-05-01T13:45:00) that\n"
         u"moment. Both ends of a range belong to it. --comment finds TEXT anywhere in the comment,\n"
         u"case ignored; --md5 finds every record with the code (blanks dropped, case ignored).\n"
         u"--disk finds the records whose files are on that disk of the catalogue's shelf, named as\n"
         u"'disks' lists it: its number, UUID, name or label (a name that fits several disks is\n"
         u"refused; give the number).\n"
         u"--verified-after and --verified-before find the records last found equal to their MD5 by\n"
         u"verify within those dates (records never found so meet neither); --verification never\n"
         u"finds those never found so, missing and corrupted those that the last verification found\n"
         u"so (moved away counts as missing).\n"
         u"A catalogue file keeps only whether a record has a digest: its records are done or\n"
         u"pending, none missing. Exit 1 when no record matches. A pattern that backtracks past\n"
         u"the matcher's limit on a name is too complex: the search stops, names that record and\n"
         u"exits 2, never taking the name for a miss."_s,
         searchCommand},
        {u"add"_s, u"CATALOGUE DIR..."_s,
         {{u"--under"_s, u"PATH"_s, CatalogueFolderPath}, {u"--again"_s, {}, {}}, AllOption, SkipListOption}, 2, -1,
         u"Adds every file below each disk folder as the window's add-folder command does (but what\n"
         u"disks keep for themselves, see below), in a catalogue folder named like it under PATH\n"
         u"(made when missing) or at the root; digests the new records and saves the catalogue,\n"
         u"the previous file becoming the .bak file. A missing catalogue is created. Files that\n"
         u"cannot be read are marked missing.\n"
         u"A disk folder whose catalogue folder already holds records of its files (or one given\n"
         u"twice) is refused, and nothing is added: adding it again would list every file twice;\n"
         u"'verify CATALOGUE --folder PATH --apply new,modified' takes in what changed on the disk.\n"
         u"--again adds it all the same, a second record for every file.\n"
         u"Ctrl-C stops the digests and saves what is done; the rest stays pending."_s,
         addCommand},
        {u"digest"_s, u"CATALOGUE"_s, {}, 1, 1,
         u"Digests every record of the catalogue that has no digest yet and a real file, and\n"
         u"saves the catalogue as add does: finishes an add that was interrupted."_s,
         digestCommand},
        {u"disks"_s, u"CATALOGUE [rename DISK NAME | note DISK TEXT | forget DISK | merge DISK INTO | assign]"_s,
         {{u"--json"_s, {}, {}}, {u"--every"_s, u"DAYS"_s, u"a number of days"_s}}, 1, 4,
         u"Lists the disks that the catalogue's files are on, a line each: number, name, where it is\n"
         u"mounted now (\"offline\" while it is not connected), files and bytes in the catalogue,\n"
         u"label, last complete verification, note, the share of its bytes found good within the\n"
         u"last DAYS days (--every, 180 unless given; a whole percentage, rounded down) and its\n"
         u"oldest confirmation (\"never\" while a file was never found good), tab-separated; --json\n"
         u"gives each disk's\n"
         u"number, UUID (null for a filesystem without one, told by its source and type), label,\n"
         u"name, note, filesystem, capacity, files, bytes, current mount point (null while offline)\n"
         u"and free space, last mount point, last added, last verified, verifiedWithin (days, files,\n"
         u"bytes, share from 0 to 1), oldestConfirmation and neverConfirmed. Files remember their\n"
         u"disk when add or import takes them in. DISK is a number, UUID, name or label.\n"
         u"  rename   gives the disk a name of the user's (an empty NAME goes back to the label);\n"
         u"  note     keeps a note with it, such as where it is stored;\n"
         u"  forget   takes it off the list; its records stay and lose the reference;\n"
         u"  merge    makes two entries one (the same disk, reformatted): the records of DISK go to INTO;\n"
         u"  assign   gives each record without a disk the one its real file is on now, where the\n"
         u"           file exists.\n"
         u"Exit 1 when there is no disk to list or no record got a disk."_s,
         disksCommand},
        {u"copies"_s, u"CATALOGUE"_s,
         {{u"--only-here"_s, u"DISK"_s, u"a disk's number, UUID, name or label"_s},
          {u"--retire"_s, u"DISK"_s, u"a disk's number, UUID, name or label"_s, true},
          {u"--to"_s, u"DISK"_s, u"a disk's number, UUID, name or label"_s},
          {u"--json"_s, {}, {}}},
         1, 1,
         u"Tells for each disk what exists on it only: a line each with the disk's name, the files\n"
         u"whose content (MD5 code and size) is on no other disk, the bytes of that content (each\n"
         u"content once), the bytes that have a copy on another disk, the bytes of further copies\n"
         u"on the same disk, and the files and bytes without a digest, which never count as safe;\n"
         u"tab-separated. Files without a disk form the line \"(no disk)\", which never counts as\n"
         u"another disk. --json gives the same figures with the files and bytes of each disk.\n"
         u"DISK is a number, UUID, name or label, as 'disks' lists them.\n"
         u"--only-here DISK lists the record lines of the files at risk on DISK: those whose every\n"
         u"copy is on it, and those without a digest; exit 1 when there are none.\n"
         u"--retire DISK lists the same files, what losing or wiping DISK would lose, and exits 0\n"
         u"when there are none, 1 otherwise; with --to it lists the files of the disk to retire\n"
         u"whose content the disk given to --to does not hold, and those without a digest: what\n"
         u"must be copied there first."_s,
         copiesCommand},
        {u"compare"_s, u"CATALOGUE [OTHER]"_s,
         {{u"--folder"_s, u"PATH"_s, CatalogueFolderPath}, {u"--other-folder"_s, u"PATH"_s, CatalogueFolderPath}},
         1, 2,
         u"Compares two catalogues by content (MD5 code and size), or with --folder and\n"
         u"--other-folder a folder of CATALOGUE and one of OTHER (of CATALOGUE itself when OTHER is\n"
         u"not given), each with every folder below it. Prints a line for each record whose content\n"
         u"the other side lacks (only-a, only-b), for each place (folder path below the compared\n"
         u"folder, and name) that holds another content on each side (differs), and for each record\n"
         u"without a digest, whose content is not known and equals nothing (unknown-a, unknown-b):\n"
         u"the kind, a tab, then for the first three a line as md5sum writes it (\"MD5  place\", A's\n"
         u"code for differs, whose line ends with a tab and B's code), for the others the place.\n"
         u"The counts follow on standard error. Exit 0 when no line is printed: the two hold the\n"
         u"same contents, wherever they are; 1 when they differ."_s,
         compareCommand},
        {u"merge"_s, u"CATALOGUE OTHER"_s, {}, 2, 2,
         u"Merges the catalogue OTHER into CATALOGUE as a new root folder named like OTHER's file\n"
         u"(\"name (2)\" and so on when a root folder has that name): a copy of every folder and\n"
         u"record of it, with digests, comments, dates and real files. Its disks join CATALOGUE's:\n"
         u"a disk known there (by UUID, or by source and type) is that disk; the others are added\n"
         u"with new numbers. Saves CATALOGUE as add does and prints what was merged. A catalogue is\n"
         u"not merged into itself, under any name. Exit 1 when the shelf of disks is full: the\n"
         u"disks that found no number are left out, and their records keep no disk."_s,
         mergeCommand},
        {u"md5"_s, u"FILE..."_s, {}, 1, -1,
         u"Prints the MD5 code of each file in md5sum's format; - is standard input."_s, md5Command},
    };
    // The table is returned by reference so that each lookup reuses it and nothing is copied.
    return table;
}

// Builds the whole help text on every call. Only the help and bad-usage paths call it, so the cost
// is paid only when the text is printed.
QString usageText()
{
    // The header comes before the per-command blocks, and the shared notes on PATH, passed-over
    // system folders and exit statuses come after them.
    QString text = u"Usage: sumvane-cli COMMAND ARGUMENTS...\n"
                   u"  or:  sumvane-cli --help | --version\n"
                   u"Reads and writes the catalogue files (.dat) of Sumvane.\n\nCommands:\n"_s;
    // Each command becomes one synopsis line indented by two spaces, followed by its description,
    // so the order here is the table's order.
    for (const Command &command : commands()) {
        // The synopsis carries the operand text and the options, as synopsis builds them, so the
        // help names exactly the options parseArguments will accept.
        text += u"  "_s + command.synopsis() + u'\n';
        // Each description line is indented by six spaces. For example, info's two-line
        // description yields two lines, "      Counts the folders..." and "      without a
        // digest.", with no empty line after them.
        for (const QString &line : command.description.split(u'\n'))
            text += u"      "_s + line + u'\n';
    }
    // This text follows every command block, so the notes on PATH syntax, record lines,
    // passed-over folders and exit statuses are written once for all commands.
    text += u"\nPATH is a catalogue folder path: the names from the root folder down, each followed\n"
            u"by a backslash, as in 'Disk\\Photos\\' (quoted for the shell); names match exactly; a\n"
            u"backslash inside a name is written twice, as in 'Disk\\a\\\\b\\'.\n"
            u"A record line holds the record's folder path and name, a tab, and its real file\n"
            u"(empty when the record has none).\n"
            u"\nWhat disks keep for themselves is not the user's data: add, verify (looking for new\n"
            u"files) and check pass over folders named .Trash-*, .Trash, lost+found, System Volume\n"
            u"Information, $RECYCLE.BIN, .Spotlight-V100 and .fseventsd with everything in them, and\n"
            u"entries named Thumbs.db, desktop.ini and .DS_Store in any folder, however deep; letter\n"
            u"case does not count. The number passed over goes to standard error. --all passes over\n"
            u"nothing; --skip-list FILE passes over the patterns of FILE instead, one per line: a\n"
            u"whole name with wildcards (* any characters, ? one, [abc] one of those), ending with /\n"
            u"for folders only. A disk folder named on the command line is read whatever its name.\n"
            u"\nExit status: 0 done; 1 nothing found (no duplicates, code not found, no list to write),\n"
            u"or done but not everything: add could not read everything (a folder that could not be\n"
            u"opened or listed to its end adds nothing), export left out names its\n"
            u"format cannot hold, export-media left an existing list as it was, copies --retire found\n"
            u"files that would be lost, compare found a difference, merge left disks out; 2 bad usage,\n"
            u"a file that cannot be read or written, a list with lines that cannot be read, a catalogue\n"
            u"held by another program, an output that is one of the inputs (the catalogue under any\n"
            u"name), a catalogue that cannot be looked at, or results that cannot be written; 130 add\n"
            u"or digest stopped by Ctrl-C or SIGTERM, what was digested saved.\n"_s;
    // Built fresh each time; nothing is cached between calls.
    return text;
}

// Both the help and the missing-command paths print the full usage; the caller picks the stream,
// so requested help goes to standard output and usage after an empty command line goes to standard
// error.
void printUsage(FILE *stream)
{
    // The QString is turned into UTF-8 bytes, and the temporary QByteArray lives until the end of
    // this statement, which is long enough for fputs to read its constData.
    std::fputs(usageText().toUtf8().constData(), stream);
}

// A linear search is enough for a table of this size. It returns nullptr when nothing matches, and
// run turns that into an unknown-command usage error.
const Command *findCommandNamed(const QString &name)
{
    // Iterating by const reference makes the returned address point into the static table itself,
    // not into a copy.
    for (const Command &command : commands()) {
        // The comparison is exact and case-sensitive, so "Info" or "INFO" is not found.
        if (command.name == name)
            return &command;
    }
    // Only a name that matches no row ends here.
    return nullptr;
}

// Checks the operand count against the command's limits, then packs the parsed operands and
// options for the handler. Handlers can therefore rely on the count being within range.
CommandInput commandInput(const Command &command, const Arguments &arguments)
{
    // Only operands are counted here; options were already split off by parseArguments.
    const qsizetype count = arguments.operands.size();
    // For example, relocate has 3 and 3: two operands fail the first test, and four fail the
    // second. With a negative maximum, the second test is skipped, so only the minimum applies.
    if (count < command.minOperands || (command.maxOperands >= 0 && count > command.maxOperands))
        throw UsageError(u"wrong number of arguments; usage: sumvane-cli "_s + command.synopsis());
    // The Arguments object is not passed on whole, so helpAsked never reaches a handler.
    return {arguments.operands, arguments.options};
}

// Decides what a command line means and returns the exit status. The help and version words are
// checked first, then the command name, then the parsed arguments, then the operand count, and
// only after all of that is the handler called.
int run(const QStringList &words, Console &console)
{
    // No words at all prints the usage to standard error as a failure, not as requested help.
    if (words.isEmpty()) {
        printUsage(stderr);
        return ExitFailure;
    }
    // These forms count only as the first word. Later words are not looked at, so "sumvane-cli
    // help info" prints the full usage too.
    if (words.constFirst() == u"--help" || words.constFirst() == u"-h" || words.constFirst() == u"help") {
        printUsage(stdout);
        return ExitSuccess;
    }
    // Only the exact first word "--version" matches. "-v" is looked up as a command and fails as
    // an unknown one.
    if (words.constFirst() == u"--version") {
        // SUMVANE_VERSION is pasted between two string literals, so it must itself be a string
        // literal, and the whole line is joined at compile time.
        std::fputs("sumvane-cli " SUMVANE_VERSION "\n", stdout);
        return ExitSuccess;
    }
    // Every usage or command failure thrown below ends in the handlers at the bottom. Exceptions
    // of any other type are not caught here.
    try {
        const Command *command = findCommandNamed(words.constFirst());
        // The first word is quoted back in the message, so a mistyped command shows what was read.
        if (!command)
            throw UsageError(u"unknown command \"%1\""_s.arg(words.constFirst()));
        // The command name is dropped with mid(1), so parseArguments only sees this command's
        // operands and options, checked against this command's own options.
        const Arguments arguments = parseArguments(words.mid(1), command->options);
        // This check comes before commandInput, so "info --help" prints the help even though
        // info's required catalogue operand is missing.
        if (arguments.helpAsked) {
            // The help asked after a command is still the full usage, not only this command's
            // block.
            printUsage(stdout);
            return ExitSuccess;
        }
        // The Workspace is created only after parsing and the help check have passed, so a usage
        // error never builds one. It is destroyed when the handler returns or throws.
        Workspace workspace;
        // commandInput runs before the handler, and its UsageError is caught below like any other
        // usage error, so a wrong operand count never reaches a handler.
        return command->run(commandInput(*command, arguments), workspace, console);
    } catch (const UsageError &failure) {
        // A usage failure gets its message and then a pointer to the help, both through the
        // console, not through fputs.
        console.complain(failure.message());
        console.complain(u"try 'sumvane-cli --help' for more information"_s);
    } catch (const Error &failure) {
        console.complain(failure.message());
    }
    // Both caught kinds of failure end here with the same ExitFailure status. The successful paths
    // have already returned.
    return ExitFailure;
}

} // namespace

// Converts the process arguments, runs the command, and then lets a failed write to standard
// output overrule the command's own status.
int main(int argc, char *argv[])
{
    // Called first, before the Qt application object exists and before any stream is written.
    holdClosedStandardStreams();
    // The application object is built before any argument is converted or any command runs, so Qt
    // services are available to all of them. It lives until main returns.
    QCoreApplication app(argc, argv);
    // Set right after construction, so everything that runs afterwards sees this name.
    QCoreApplication::setApplicationName(u"sumvane-cli"_s);
    // One console is shared by run and the handlers, so main can ask it afterwards whether writing
    // succeeded.
    Console console;
    // Holds the words after the program name, converted in order.
    QStringList words;
    // Starting at 1 skips argv[0], the program's own name. Each raw argument is converted by
    // commandLineText, not by a plain QString constructor.
    for (int i = 1; i < argc; ++i)
        words << commandLineText(argv[i]);
    // run never returns a status for output that failed; that is checked separately, right after.
    const int status = run(words, console);
    // A non-zero value from finish is an error number, and it wins over the command's status. For
    // example, a command that returned success still exits with ExitFailure when writing its
    // output failed.
    if (const int error = console.finish()) {
        // qt_error_string turns that error number into readable text. The complaint goes through
        // the same console, not through standard output.
        console.complain(u"cannot write to standard output: "_s + qt_error_string(error));
        return ExitFailure;
    }
    // The command's own status reaches the process only when finish reported no error.
    return status;
}
