#include "ConversionRun.h"

#include "DestinationNaming.h"
#include "Helpers.h"
#include "ItemRange.h"
#include "Messages.h"
#include "Scenario.h"
#include "VideoEngine.h"

#include <QFileInfo>
#include <QRegularExpression>

ConversionRun::ConversionRun(VideoEngine& engine, Messages& messages, QObject* parent)
    : Run(engine, messages, parent) {}

ConversionRun::~ConversionRun() = default;

ConversionRun::Setup ConversionRun::ForScenario(std::vector<RunItem> items,
                                                const Scenario& scenario,
                                                const QString& destination) {
    Setup setup;
    setup.items = std::move(items);
    setup.destination = destination;
    setup.settings = [scenario](VideoEngine& engine) { scenario.ApplyTo(engine); };
    const QString pattern = scenario.pattern();
    const QString format = scenario.format();
    setup.outputName = [pattern, format](const ItemRecord& item, int index) {
        return MakeDestinationName(pattern, index, item.fileName, format);
    };
    setup.expandTokens = [format](const QString& text, const ItemRecord& item, int index) {
        return ExpandNameTokens(text, index, item.fileName, format);
    };
    return setup;
}

QString ConversionRun::OutputPath(int index) const {
    if (index < 1 || index > items() || !m_setup.outputName)
        return m_setup.destination;
    return m_setup.destination + m_setup.outputName(item(index).item, index);
}

void ConversionRun::Start(Setup setup, ItemsListModel* list) {
    if (running())
        return;
    m_setup = std::move(setup);
    if (!m_setup.destination.isEmpty() && !m_setup.destination.endsWith(QLatin1Char('/')))
        m_setup.destination += QLatin1Char('/');
    // The items stay in their list until the run has ended.
    holdItems(list, m_setup.items);
    // Every source of the run, so that no output is ever written over one.
    m_sources.clear();
    m_written.clear();
    for (const RunItem& i : m_setup.items) {
        const QString identity = FileIdentity(i.item.source);
        if (!identity.isEmpty())
            m_sources.insert(identity);
    }
    beginRun();
    m_current = 1;
    if (m_setup.settings)
        m_setup.settings(m_engine);
    RunProgress& p = record();
    p.item = 1;
    p.items = items();
    p.overallMaximum = 100 * items();
    publish();
    NextItem();
}

void ConversionRun::drawProgress(const QString& text, bool percent) {
    if (heldList() && m_current >= 1 && m_current <= items())
        heldList()->setProgressOf(item(m_current).id, text, percent);
}

void ConversionRun::failBeforeStart(const QString& text, const QString& logText) {
    setJobError();
    drawProgress(text, false);
    emit log(logText.isEmpty() ? text : logText);
    emit itemFinished(m_current, ItemOutcome::Failed, logText.isEmpty() ? text : logText);
    ++m_current;
    schedule([this] { NextItem(); });
}

void ConversionRun::NextItem() {
    const int n = items();
    if (m_current > n || m_abort) {
        finish();
        return;
    }
    const int index = m_current;
    const ItemRecord& it = item(index).item;
    m_itemError = false;
    m_itemErrorText.clear();
    m_itemStarted = false;
    RunProgress& p = record();
    p.item = index;
    p.items = n;

    const QString source = it.source;
    const QString name = GetFileName(source);
    // A source that is not there (a drive that is not mounted) is skipped;
    // the item stays as it is for a later run.
    if (!FileExists(source)) {
        setJobError();
        const QString text = QLatin1String(kSourceNotFound);
        if (ItemsListModel* list = heldList()) {
            const int row = list->rowOf(item(index).id);
            if (row && list->text(row, COL_PROGRESS) != text)
                list->setProgress(row, text, false);
        }
        publish();
        emit log(QStringLiteral(" - Opening ") + name);
        emit log(text);
        emit itemFinished(index, ItemOutcome::Skipped, text);
        ++m_current;
        schedule([this] { NextItem(); });
        return;
    }

    p.phase = RunProgress::Phase::Preparing;
    p.itemPercent = 0;
    publish();
    drawProgress(QStringLiteral("Preparing..."), false);

    QString path = OutputPath(index);
    // A run never replaces what it wrote itself: two items whose outputs
    // would share a name get "name (2).ext", "name (3).ext", ... A numbered
    // name already on disk (from an earlier run of the same items) is asked
    // about like any other output, so a rerun gives the same names again.
    if (m_written.contains(path.toCaseFolded())) {
        QString free;
        for (int number = 2;; ++number) {
            free = NumberedName(path, number);
            if (!m_written.contains(free.toCaseFolded()))
                break;
        }
        emit log(QStringLiteral(" - ") + GetFileName(path) +
                 QStringLiteral(" was written by an earlier item of this run; this one is "
                                "written as ") +
                 GetFileName(free));
        path = free;
    }
    // Nor a source, whatever the overwrite answer.
    if (m_sources.contains(FileIdentity(path))) {
        failBeforeStart(QStringLiteral("Cannot write over a source file."),
                        QStringLiteral("Cannot write over a source file: ") + path);
        return;
    }
    if (askOverwrite(path) != Overwrite::Write)
        return;
    m_engine.setDestinationFile(path);
    emit log(QStringLiteral(" - Opening ") + name);
    if (m_engine.OpenSource(source) != 0) {
        m_messages.Information(QStringLiteral("Error opening the source file."));
        // The item failed; the run goes on with the next one.
        failBeforeStart(QStringLiteral("Error opening the source file."));
        return;
    }
    const double sourceLength = static_cast<double>(LeadingNumber(m_engine.TotalLength()));
    m_engine.setSourceFile(source);
    p.phase = RunProgress::Phase::Converting;
    p.name = name;
    publish();

    const ItemSpan span = ApplyItemRange(it, m_engine, sourceLength);
    auto expand = [this, &it, index](const QString& text) {
        return m_setup.expandTokens ? m_setup.expandTokens(text, it, index) : text;
    };
    m_engine.setWriteTags(true);
    m_engine.setTagTitle(expand(it.tagTitle));
    m_engine.setTagAuthor(expand(it.tagAuthor));
    m_engine.setTagComment(expand(it.tagComment));
    m_itemStarted = true;
    startConversion(QStringLiteral(" - Start convert..."), span.start, span.seconds);
}

void ConversionRun::conversionEnded(bool skipped) {
    const int index = m_current;
    stopTimer();
    // Stopped by the user (Abort, or Cancel at the overwrite question): no
    // output was meant to be made, so nothing is checked and nothing is an
    // error. An item that ended before the abort reached it keeps its result.
    const bool itemAborted = m_abort && (skipped || abortSent());
    bool failed = m_itemError && !itemAborted;
    // A skipped item made no output on purpose: it is not checked.
    if (!skipped && !itemAborted && m_engine.DestinationFile().isEmpty()) {
        emit errorLinkShown();
        setJobError();
        failed = true;
        const QString text = QStringLiteral(
            "Cannot convert to selected format. Change the codec/rate/resolution etc..");
        record().phase = RunProgress::Phase::Message;
        record().name = text;
        emit log(text);
    }
    // A failed item keeps its error text in the list instead of "Done.".
    if (itemAborted)
        drawProgress(QStringLiteral("Aborted."), false);
    else if (!m_itemError)
        drawProgress(failed ? QStringLiteral("Conversion Error") : QStringLiteral("Done."), false);
    ItemOutcome outcome = ItemOutcome::Converted;
    QString detail = m_engine.DestinationFile();
    if (itemAborted) {
        outcome = ItemOutcome::Aborted;
        detail.clear();
    } else if (skipped) {
        outcome = ItemOutcome::Skipped;
        detail.clear();
    } else if (failed) {
        outcome = ItemOutcome::Failed;
        detail = m_itemErrorText.isEmpty() ? QStringLiteral("no output was made") : m_itemErrorText;
    }
    if (outcome == ItemOutcome::Converted)
        m_written.insert(detail.toCaseFolded());
    publish();
    emit itemFinished(index, outcome, detail);
    ++m_current;
    logSuccess();
    m_itemStarted = false;
    schedule([this] { NextItem(); });
}

void ConversionRun::conversionProgress(double percent) {
    setItemPercent(percent);
    drawProgress(QString::number(percent, 'f', 2), true);
    RunProgress& p = record();
    const int total = 100 * m_current + p.itemPercent - 100;
    p.overallValue = total;
    p.overallMaximum = 100 * items();
    p.overallPercent = RunTexts::TotalPercent(total, items());
    p.caption = RunProgress::Caption::Percent;
}

void ConversionRun::conversionError(int code, const QString& message) {
    m_itemError = true;
    const QString codeText = QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    drawProgress(QStringLiteral("Conversion Error") + codeText, false);
    m_itemErrorText =
        message.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0) + codeText;
}

void ConversionRun::abortOther() {
    if (!m_itemStarted)
        schedule([this] { NextItem(); });
}

double ConversionRun::laterSeconds() const {
    double later = 0;
    for (int index = m_current + 1; index <= items(); ++index) {
        const double seconds = item(index).item.secondsToConvert();
        if (seconds <= 0)
            return -1;  // a length not known: no figure for the run
        later += seconds;
    }
    return later;
}

void ConversionRun::finish() {
    stopTimer();
    if (!m_abort && !errorReported())
        emit log(QStringLiteral(" - Done."));
    // Each item's outcome is kept in the list's file.
    if (ItemsListModel* list = heldList())
        list->save();
    allConverted();
}
