/*
 * Supplies the scenario editor's list texts, each built once on first use and then returned by
 * reference for the rest of the run. The engine-facing lists are copied from ChoiceTable in table
 * order, so a list position lines up with the table entry the engine receives. ForElement maps a
 * scenario file's element name to one of these getters.
 */
#include "ScenarioLists.h"

#include "ChoiceTable.h"

#include <utility>

namespace ScenarioLists {
namespace {
// The lists of the engine's choices are its choice table's texts, in the
// table's order.
template <typename Choice>
QStringList texts(const QList<Choice>& table) {
    // Reserving the table's size avoids regrowth; one text per entry keeps position i of the list
    // equal to entry i of the table.
    QStringList list;
    list.reserve(table.size());
    for (const Choice& choice : table) list << choice.text;
    return list;
}
}  // namespace

const QStringList& ConvertTo() {
    // A function-local static is initialised on the first call only, which C++ makes safe under
    // concurrent first calls; later calls return the same list.
    static const QStringList list = texts(ChoiceTable::Formats());
    return list;
}

const QStringList& Prefix() {
    // The same placeholders that the options dialog's tag explanation describes; file names are
    // built from them.
    static const QStringList list = {
        QStringLiteral("[file_name].[convert_extension]"),
        QStringLiteral("[file_name].[source_extension].[convert_extension]"),
        QStringLiteral("[file_name]_[123].[convert_extension]"),
        QStringLiteral("[file_name]_[123].[source_extension].[convert_extension]"),
        QStringLiteral("[123].[convert_extension]"),
        QStringLiteral("[123].[source_extension].[convert_extension]"),
    };
    return list;
}

const QStringList& VideoCodec() {
    static const QStringList list = texts(ChoiceTable::VideoCodecs());
    return list;
}

const QStringList& VideoResolution() {
    static const QStringList list = texts(ChoiceTable::Resolutions());
    return list;
}

const QStringList& VideoRate() {
    static const QStringList list = texts(ChoiceTable::VideoRates());
    return list;
}

const QStringList& VideoFPS() {
    static const QStringList list = texts(ChoiceTable::FrameRates());
    return list;
}

const QStringList& VideoAspect() {
    static const QStringList list = texts(ChoiceTable::Aspects());
    return list;
}

const QStringList& AudioCodec() {
    static const QStringList list = texts(ChoiceTable::AudioCodecs());
    return list;
}

const QStringList& AudioRate() {
    static const QStringList list = texts(ChoiceTable::AudioRates());
    return list;
}

const QStringList& AudioSample() {
    static const QStringList list = texts(ChoiceTable::SampleRates());
    return list;
}

const QStringList& AudioChannels() {
    // Returned as ChoiceTable holds it, with no copy of its own, so this list and the table's list
    // cannot differ.
    return ChoiceTable::ChannelChoices();
}

const QStringList& AudioProfile() {
    static const QStringList list = {QStringLiteral("As Default"), QStringLiteral("AAC_LOW"),
                                     QStringLiteral("AAC_MAIN")};
    return list;
}

const QStringList& Wizard() {
    // "Wizard" has no row in ForElement's table, so ForElement never returns this list.
    static const QStringList list = {QStringLiteral("As Default")};
    return list;
}

const QStringList* ForElement(const QString& element) {
    // Pairs of element name and getter, so a list is only built when its element is first looked
    // up.
    static const std::pair<const char*, const QStringList& (*)()> lists[] = {
        {"Prefix", Prefix},
        {"ConvertTo", ConvertTo},
        {"VideoCodec", VideoCodec},
        {"VideoResolution", VideoResolution},
        {"VideoRate", VideoRate},
        {"VideoAspect", VideoAspect},
        {"VideoFPS", VideoFPS},
        {"AudioCodec", AudioCodec},
        {"AudioRate", AudioRate},
        {"AudioSample", AudioSample},
        {"AudioChannels", AudioChannels},
        {"AudioProfile", AudioProfile},
    };
    for (const auto& [name, list] : lists) {
        // Case-sensitive exact comparison; "convertto" finds nothing.
        if (element == QLatin1String(name))
            return &list();
    }
    // Returned for "Wizard" and for every name that is not in the table.
    return nullptr;
}

}  // namespace ScenarioLists
