// The English translation never falls behind the sources: lupdate reads the interface's texts
// afresh, and each one must have a finished translation in the committed file that keeps the
// text's arguments.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// One message read from a .ts file: whether it has plural forms, its translation state, and its
// translated texts in file order.
struct Message
{
    bool numerus = false;
    QString type; // "unfinished", "vanished", "obsolete"; empty when finished
    // One text for an ordinary message; one per numerusform element for a plural one.
    QStringList forms;
};

using Messages = std::map<std::pair<QString, QString>, Message>; // (context, source)

// Reads a .ts file in one streaming pass. The most recent name and source element set the key,
// each message element resets the fields, and the message is stored when its end tag is reached. A
// repeated key keeps the last message read. Failing to open or parse the file stops the test run.
Messages readTs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    QXmlStreamReader xml(&file);
    Messages messages;
    QString context;
    QString source;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"name")
                context = xml.readElementText();
            else if (xml.name() == u"message")
                message = Message{xml.attributes().value(u"numerus"_s) == u"yes", {}, {}};
            else if (xml.name() == u"source")
                source = xml.readElementText();
            else if (xml.name() == u"translation") {
                message.type = xml.attributes().value(u"type"_s).toString();
                // The translation element of a plural message holds numerusform children, so its
                // text is not read here; those children are collected below instead.
                if (!message.numerus)
                    message.forms << xml.readElementText();
            } else if (xml.name() == u"numerusform")
                message.forms << xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == u"message") {
            messages[{context, source}] = message;
        }
    }
    if (xml.hasError())
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return messages;
}

// Returns the %-arguments of a text, sorted and without repeats, so order and repetition do not
// matter: "%2 of %1, %1" gives ["%1", "%2"]. Only one digit is read after the %.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(u"%(\\d|n)"_s);
    QStringList found;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
        found << match.captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs lupdate on the sources into a temporary file, with no locations so that only the texts
    // are compared, then checks each text against the committed English file. All faults are
    // collected so that one run reports every problem.
    void everySourceTextHasAFinishedTranslation()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(u"fresh_en.ts"_s);
        const QString sources = QStringLiteral(SOURCE_DIR);
        QProcess lupdate;
        lupdate.start(QStringLiteral(LUPDATE),
                      {u"-I"_s, sources + u"/src"_s, u"-locations"_s, u"none"_s, u"-source-language"_s, u"zh_CN"_s,
                       u"-target-language"_s, u"en"_s, sources + u"/src/ui"_s, u"-ts"_s, fresh});
        // lupdate gets at most 120 seconds.
        QVERIFY(lupdate.waitForFinished(120'000));
        QCOMPARE(lupdate.exitCode(), 0);

        const Messages current = readTs(fresh);
        const Messages committed = readTs(sources + u"/translations/sumvane_en.ts"_s);
        QVERIFY(current.size() > 100); // lupdate found the interface's texts
        QStringList faults;
        for (const auto &[key, message] : current) {
            const QString where = key.first + u": "_s + key.second;
            const auto found = committed.find(key);
            if (found == committed.end()) {
                faults << u"no translation: "_s + where;
                continue;
            }
            const Message &translation = found->second;
            // A translation that carries any type attribute, or whose plural status differs from
            // the source's, counts as unfinished.
            if (!translation.type.isEmpty() || translation.numerus != message.numerus)
                faults << u"not finished: "_s + where;
            else if (translation.forms.size() != (message.numerus ? 2 : 1))
                faults << u"English needs %1 form(s): "_s.arg(message.numerus ? 2 : 1) + where;
            // Each form must be non-empty and use the same set of arguments as the source text.
            for (const QString &form : translation.forms) {
                if (form.isEmpty() || placeholders(form) != placeholders(key.second))
                    faults << u"\"%1\" does not keep the arguments of "_s.arg(form) + where;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
