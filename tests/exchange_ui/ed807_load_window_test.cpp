#include "exchange/ui/ed807_load_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "support/record_store.h"
#include "support/temp_workdir.h"

namespace pordex::exchange {
namespace {

const QString kSample = QString::fromStdString(
    (std::filesystem::path(PORDEX_SOURCE_DIR) / "resources/ed807/20220630_ED807_full.xml")
        .string());

struct LoadRun {
    QPointer<Ed807LoadWindow> window = new Ed807LoadWindow(nullptr);
    bool finished = false;

    explicit LoadRun(const QString& path) {
        window->onFinished = [this](const Ed807LoadResult&) { finished = true; };
        window->load(path);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isModal()) << "other windows go on during a load";
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 30000));
    }
    QString text(const char* name) const {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
};

TEST(Ed807LoadWindow, LoadsOffTheWindowThreadAndEndsWithTheSummary) {
    test::TempWorkdir dir;
    LoadRun run(kSample);
    EXPECT_TRUE(run.window->result().ok);
    EXPECT_TRUE(run.text("?SUMMARY").contains(QStringLiteral("Банков: 1725")))
        << run.text("?SUMMARY").toStdString();
    EXPECT_TRUE(run.text("?FILE").contains(QStringLiteral("20220630_ED807_full.xml")));
    EXPECT_EQ(run.window->findChild<QProgressBar*>("?PROGRESS")->value(), 100);
    EXPECT_EQ(test::readRecords<BikRecord>().size(), 1725u);

    auto* close = run.window->findChild<QPushButton*>("?CLOSE");
    ASSERT_TRUE(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.window.isNull(); }, 5000));
}

TEST(Ed807LoadWindow, ABrokenFileSaysWhereAndLoadsNothing) {
    test::TempWorkdir dir;
    const auto broken = dir.path() / "broken_ED807_full.xml";
    std::ofstream(broken) << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ED807 "
                             "xmlns=\"urn:cbr-ru:ed:v2.0\">\n<BICDirectoryEntry";
    LoadRun run(QString::fromStdString(broken.string()));
    EXPECT_FALSE(run.window->result().ok);
    const QString summary = run.text("?SUMMARY");
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Справочник не загружен.")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("Строка 3, позиция"))) << summary.toStdString();
    EXPECT_TRUE(test::readRecords<BikRecord>().empty());
    delete run.window;
}

}  // namespace
}  // namespace pordex::exchange
