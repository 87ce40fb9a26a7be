#pragma once

#include "ScenarioFields.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// One converting scenario file: the writer of the file format and the XML
// reader that loads a file and answers its fields. No widgets; the scenario
// module and the editor build on it.
//
// The format, byte for byte: the declaration line, "<XML_DIZ_INFO>", a tab and
// "<MASTER_PAD_VERSION_INFO>", the 24 fields each on a line of two tabs and
// "<Name>value</Name>" (or "<Name />" when the value is empty), a tab and
// "</MASTER_PAD_VERSION_INFO>", "</XML_DIZ_INFO>"; every line ends in CR LF and
// one more CR LF closes the file.
//
// That layout is version 1 of the format, and a file of it says so by
// carrying no version. A later version writes version="N" on XML_DIZ_INFO;
// a reader migrates the versions it knows to its own and refuses a newer one
// by name (Scenarios::FileProblem).
class ScenarioFile {
public:
    // The version this program reads and writes.
    static constexpr int kVersion = 1;

    ScenarioFile();
    ~ScenarioFile();
    ScenarioFile(const ScenarioFile&) = delete;
    ScenarioFile& operator=(const ScenarioFile&) = delete;

    // The file's bytes for the given values (UTF-8).
    static QByteArray Compose(const ScenarioValues& values);

    // Writes the file atomically (the old content stays on any failure) and
    // answers whether it was written.
    static bool Write(const QString& path, const ScenarioValues& values);

    // Loads and parses a file. On failure errorCode() and reason() tell why;
    // no field can then be read.
    bool Load(const QString& path);
    // The same for bytes already in memory.
    bool Parse(const QByteArray& bytes);

    bool loaded() const { return m_loaded; }
    // The reader's code for the failed load (0 after a good one) and its
    // reason text.
    int errorCode() const { return m_errorCode; }
    QString reason() const { return m_reason; }

    // The format version of the loaded file: its version attribute, 1 when
    // it has none, 0 when the attribute is no whole number above 0.
    int Version() const;

    // The text of XML_DIZ_INFO/MASTER_PAD_VERSION_INFO/<element>, or nothing
    // when the file did not load or has no such element.
    std::optional<QString> Field(const QString& element) const;

private:
    struct Document;
    std::unique_ptr<Document> m_doc;
    bool m_loaded = false;
    int m_errorCode = 0;
    QString m_reason;
};
