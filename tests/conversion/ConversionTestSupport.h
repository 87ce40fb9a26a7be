#pragma once

#include "ScenarioFields.h"
#include "TestEnvironment.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <ostream>

// Helpers shared by the conversion tests.
namespace ConversionTest {

// Writes a scenario file in the application folder's "Scens" (raw bytes).
void WriteScenarioBytes(const QString& name, const QByteArray& bytes);
void WriteScenario(const QString& name, const ScenarioValues& values);
QByteArray ReadScenarioBytes(const QString& name);
QByteArray ReadFileBytes(const QString& path);

// A complete set of 24 values different from the editor's first entries.
ScenarioValues SampleValues();

}  // namespace ConversionTest

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
