#include "ConversionTestSupport.h"
#include "DestinationNaming.h"
#include "FfmpegEngine.h"
#include "Helpers.h"
#include "MediaProbe.h"
#include "ProductIdentity.h"
#include "Scenario.h"
#include "ScenarioFile.h"
#include "ScenarioLists.h"
#include "ScenarioRules.h"
#include "SettingsTransfer.h"
#include "Startup.h"
#include "VideoEngine.h"
#include "frmConvertProperites.h"
#include "mdlScens.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace ConversionTest;

namespace {

// The scenario names of the library in the source tree.
std::vector<std::string> ShippedNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(VIDTROVE_SHIPPED_SCENS, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > 4 && file.ends_with(".xml"))
            names.push_back(file.substr(0, file.size() - 4));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ShippedScenarios, AreInstalledAtFirstStartAndCoverEveryFormat) {
    TestEnvironment env;
    Startup::InstallShippedFiles();
    const QStringList names = mdlScens::ScenarioNames();
    ASSERT_EQ(static_cast<size_t>(names.size()), ShippedNames().size());
    for (const QString& required : {QString("A General"), MainFormat.Description,
                                    FormatTable.at(0).Description, QString("Joining Bridge")})
        EXPECT_TRUE(names.contains(required)) << required.toStdString();
    for (const FormatEntry& f : FormatTable)
        EXPECT_TRUE(names.contains(f.Description)) << f.Description.toStdString();

    std::set<QString> formats;
    for (const QString& name : names) {
        ScenarioFile file;
        ASSERT_TRUE(file.Load(mdlScens::ScenarioPath(name))) << file.reason().toStdString();
        ScenarioValues values;
        for (int i = 0; i < ScenarioFieldCount; ++i) {
            const QString element = ScenarioFields()[i].element;
            const auto value = file.Field(element);
            ASSERT_TRUE(value.has_value()) << name.toStdString() << " " << element.toStdString();
            values[i] = *value;
            if (const QStringList* list = ScenarioLists::ForElement(element)) {
                EXPECT_TRUE(list->contains(*value))
                    << name.toStdString() << " " << element.toStdString();
            }
        }
        // Written in the program's own format.
        EXPECT_EQ(ReadScenarioBytes(name), ScenarioFile::Compose(values)) << name.toStdString();
        EXPECT_TRUE(mdlScens::ScenarioProblem(name).isEmpty()) << name.toStdString();
        formats.insert(values[ScenarioFieldIndex("ConvertTo")]);
        if (name == "Joining Bridge") {
            EXPECT_EQ(values[ScenarioFieldIndex("ConvertTo")],
                      "MPEG - Moving Picture Experts Group");
        }
    }
    for (const QString& format : ScenarioLists::ConvertTo())
        EXPECT_EQ(formats.count(format), 1u) << format.toStdString();
}

TEST(ShippedScenarios, OpenInTheEditorWithoutAskingToSave) {
    TestEnvironment env;
    Startup::InstallShippedFiles();
    frmConvertProperites editor(env.services);
    const QStringList names = mdlScens::ScenarioNames();
    for (int i = 0; i < names.size(); ++i) {
        // Chosen in the editor's own list: the rate and sample numbers are
        // then the engine's, which the files hold too.
        editor.LoadScenarioNamed(names[i == 0 ? 1 : 0]);
        editor.cboScens()->setCurrentIndex(i);
        ASSERT_EQ(editor.cboScens()->currentText(), names[i]);
        EXPECT_FALSE(mdlScens::ScenarioChanged(editor, editor.cboScens()))
            << names[i].toStdString();
    }
    EXPECT_EQ(env.messages.count(), 0) << env.messages.texts().join("|").toStdString();
}

class ShippedScenarioConverts : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScenarioConverts, AGeneratedPhoneClip) {
    TestEnvironment env;
    Startup::InstallShippedFiles();
    const QString name = QString::fromStdString(GetParam());

    // A phone-like clip: 16:9 H.264 at 30 fps with 48 kHz stereo AAC.
    const QString source = env.path("Phone Clip.mp4");
    ASSERT_TRUE(TestMedia::RunFfmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=1.5", "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=48000:duration=1.5", "-ac", "2", "-c:v", "libx264",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "file:" + source}));

    // As a run does it: the scenario read from its file, its settings to
    // the run's own engine.
    const std::optional<Scenario> scenario = Scenarios::Find(name);
    ASSERT_TRUE(scenario.has_value());
    std::unique_ptr<VideoEngine> engine = env.services.createEngine();
    scenario->ApplyTo(*engine);

    const QString destination = env.path("out/");
    ASSERT_EQ(MakeFolder(destination), 0);
    const QString output =
        destination +
        MakeDestinationName(scenario->pattern(), 1, GetFileName(source), scenario->format());
    engine->setDestinationFile(output);
    ASSERT_EQ(engine->OpenSource(source), 0);
    engine->setSourceFile(source);
    engine->setWriteTags(true);
    engine->setTagTitle(
        ExpandNameTokens("[file_name] ([123])", 1, GetFileName(source), scenario->format()));

    QSignalSpy done(engine.get(), &VideoEngine::ConvertDone);
    QSignalSpy errors(engine.get(), &VideoEngine::ConvertError);
    engine->Prepare();
    engine->Start();
    ASSERT_TRUE(done.count() > 0 || done.wait(120000));
    for (const QList<QVariant>& e : errors)
        ADD_FAILURE() << "error " << e.at(0).toInt() << ": " << e.at(1).toString().toStdString();
    ASSERT_EQ(engine->DestinationFile(), output);
    ASSERT_TRUE(QFileInfo(output).size() > 0) << output.toStdString();

    // The output plays: it opens, lasts about as long as the clip and holds
    // the streams the scenario asks for.
    std::unique_ptr<VideoEngine> probe = env.services.createEngine();
    ASSERT_EQ(probe->OpenSource(output), 0);
    EXPECT_GE(probe->TotalLength().toInt(), 1);
    EXPECT_LE(probe->TotalLength().toInt(), 2);
    const bool video = scenario->value("VideoCodec") != "Empty";
    EXPECT_EQ(!probe->SourceVideoCodec().isEmpty(), video)
        << probe->SourceVideoCodec().toStdString();
    EXPECT_FALSE(probe->SourceAudioCodec().isEmpty());
    EXPECT_EQ(env.messages.count(), 0) << env.messages.texts().join("|").toStdString();

    // The picture and the sound are as the scenario file says (the source's
    // where it says "Same" or "As Default"), except where the engine says it
    // had to fit what the codec or the container takes.
    MediaInfo out;
    ASSERT_EQ(ProbeMediaFile(output, out), 0);
    const auto* ffmpeg = dynamic_cast<const FfmpegEngine*>(engine.get());
    ASSERT_NE(ffmpeg, nullptr);
    const ConversionPlan& plan = ffmpeg->LastPlan();
    const QString adapted = plan.adaptations.join(" | ");
    const auto fileValue = [&](const char* element) {
        ScenarioFile file;
        EXPECT_TRUE(file.Load(mdlScens::ScenarioPath(name)));
        return file.Field(element).value_or(QString());
    };
    if (video) {
        QSize frame(320, 180);
        if (const auto xy = ScenarioRules::ResolutionFromEntry(fileValue("VideoResolution"));
            xy && xy->first != "-1")
            frame = QSize(xy->first.toInt(), xy->second.toInt());
        if (adapted.contains("frame "))
            frame = QSize(plan.width, plan.height);
        EXPECT_EQ(QSize(out.width, out.height), frame) << adapted.toStdString();

        bool chosen = false;
        double fps = ScenarioRules::LeadingNumber(fileValue("VideoFPS"), &chosen);
        if (!chosen)
            fps = 30;
        if (adapted.contains(" fps for ")) {
            const QStringList rate = adapted.section(" fps for ", 0, 0).section(' ', -1).split('/');
            fps = rate.value(0).toDouble() / rate.value(1, "1").toDouble();
        }
        EXPECT_NEAR(out.fps(), fps, 0.01) << adapted.toStdString();
    }
    int sampleRate = fileValue("txtAudioSample").toInt();
    if (sampleRate <= 0)
        sampleRate = 48000;
    if (adapted.contains(" Hz for "))
        sampleRate = plan.sampleRate;
    EXPECT_EQ(out.sampleRate, sampleRate) << adapted.toStdString();
    const QString channels = fileValue("AudioChannels");
    EXPECT_EQ(out.channels, channels == "Mono" ? 1 : 2) << channels.toStdString();
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string out;
    for (char c : info.param) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Library, ShippedScenarioConverts, ::testing::ValuesIn(ShippedNames()),
                         TestName);

}  // namespace
