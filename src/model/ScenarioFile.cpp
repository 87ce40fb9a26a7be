/*
 * Writes scenario values in the fixed scenario XML layout and reads such files back with pugixml.
 * A ScenarioFile owns one parsed document behind a private struct. Load reads the bytes under a
 * size limit and hands them to Parse, whose outcome sets the loaded flag, the error code and the
 * reason. Version and Field answer only after a successful load; otherwise they report 0 or
 * nothing. Compose and Write are static and need no document.
 */
#include "ScenarioFile.h"

#include "SafeFiles.h"

#include <pugixml.hpp>

namespace {
constexpr char kCrLf[] = "\r\n";

// Values are plain ASCII from the editor's lists and number boxes; a pasted
// "<" or "&" would otherwise make a file the reader refuses, so those three
// characters are written as entities (the reader turns them back).
QByteArray escaped(const QString& value) {
    QByteArray out = value.toUtf8();
    // '&' is replaced first, so the '&' of the entities added after it is not escaped again:
    // "a<b&c" becomes "a&lt;b&amp;c".
    if (out.contains('&') || out.contains('<') || out.contains('>')) {
        out.replace('&', "&amp;");
        out.replace('<', "&lt;");
        out.replace('>', "&gt;");
    }
    return out;
}
}  // namespace

struct ScenarioFile::Document {
    pugi::xml_document doc;
};

ScenarioFile::ScenarioFile() : m_doc(std::make_unique<Document>()) {}

ScenarioFile::~ScenarioFile() = default;

QByteArray ScenarioFile::Compose(const ScenarioValues& values) {
    QByteArray out;
    out.reserve(1400);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
    out += kCrLf;
    out += "<XML_DIZ_INFO>";
    out += kCrLf;
    out += "\t<MASTER_PAD_VERSION_INFO>";
    out += kCrLf;
    const auto& fields = ScenarioFields();
    for (int i = 0; i < ScenarioFieldCount; ++i) {
        const QByteArray name(fields[i].element);
        out += "\t\t<";
        out += name;
        // An empty value is written as a self-closing element, which Field reads back as the empty
        // text.
        if (values[i].isEmpty()) {
            out += " />";
        } else {
            out += '>';
            out += escaped(values[i]);
            out += "</";
            out += name;
            out += '>';
        }
        out += kCrLf;
    }
    out += "\t</MASTER_PAD_VERSION_INFO>";
    out += kCrLf;
    out += "</XML_DIZ_INFO>";
    out += kCrLf;
    out += kCrLf;
    return out;
}

bool ScenarioFile::Write(const QString& path, const ScenarioValues& values) {
    return WriteFileAtomically(path, Compose(values));
}

bool ScenarioFile::Load(const QString& path) {
    // Only a regular file of a scenario's size: a pipe or a device would
    // block or never end.
    const FileReadResult read = ReadRegularFile(path, FileLimits::Scenario);
    // The old document is dropped so that a failed reload leaves no field readable. A missing file
    // maps to pugixml's file-not-found status, and any other read failure maps to its I/O error
    // status.
    if (!read.ok()) {
        m_doc->doc.reset();
        m_loaded = false;
        const bool missing = read.status == FileReadResult::Missing;
        m_errorCode = missing ? pugi::status_file_not_found : pugi::status_io_error;
        m_reason = QStringLiteral("%1: %2").arg(
            missing ? QStringLiteral("File was not found")
                    : QStringLiteral("Error reading from file (") + read.reason + QLatin1Char(')'),
            path);
        return false;
    }
    const bool ok = Parse(read.bytes);
    // Only parse failures get the path appended, since the reason of a failed read already names
    // it.
    if (!ok)
        m_reason += QStringLiteral(" (%1)").arg(path);
    return ok;
}

bool ScenarioFile::Parse(const QByteArray& bytes) {
    const pugi::xml_parse_result result =
        m_doc->doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                               pugi::parse_default, pugi::encoding_auto);
    m_loaded = static_cast<bool>(result);
    if (m_loaded) {
        m_errorCode = 0;
        m_reason.clear();
        return true;
    }
    // Cleared on failure so that Field and Version see no partial tree.
    m_doc->doc.reset();
    m_errorCode = result.status;
    m_reason = QString::fromUtf8(result.description());
    // No offset is added when the bytes hold no root element.
    if (result.status != pugi::status_no_document_element)
        m_reason += QStringLiteral(" at offset %1").arg(result.offset);
    return false;
}

int ScenarioFile::Version() const {
    if (!m_loaded)
        return 0;
    const pugi::xml_attribute version = m_doc->doc.child("XML_DIZ_INFO").attribute("version");
    // A file without the attribute is version 1. For example, version="2" gives 2, while "abc" or
    // "0" gives 0.
    if (!version)
        return 1;
    bool ok = false;
    const int n = QString::fromUtf8(version.value()).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

std::optional<QString> ScenarioFile::Field(const QString& element) const {
    if (!m_loaded)
        return std::nullopt;
    const QByteArray name = element.toUtf8();
    const pugi::xml_node node =
        m_doc->doc.child("XML_DIZ_INFO").child("MASTER_PAD_VERSION_INFO").child(name.constData());
    if (!node)
        return std::nullopt;
    // The text of the element and everything inside it, as an XML DOM
    // answers a node's text.
    QByteArray text;
    // Walks the element's subtree depth first in document order and joins its text and CDATA:
    // <A>x<b>y</b>z</A> gives "xyz".
    for (pugi::xml_node n = node.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != node && !n.next_sibling()) n = n.parent();
        if (!n || n == node)
            break;
        n = n.next_sibling();
    }
    // A present but empty element gives the empty text, unlike a missing element, which gives
    // nothing.
    return QString::fromUtf8(text);
}
