#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A UBSan report from a program a test starts lands where scripts/test looks for reports,
// not only on its standard error, which the test may never read.
TEST(SanitizerReportsTest, UndefinedBehaviourInAStartedProgramIsWrittenToTheReportFolder) {
    QTemporaryDir reports;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("UBSAN_OPTIONS"),
                       QStringLiteral("halt_on_error=1:print_stacktrace=1:log_path=") +
                           reports.filePath(QStringLiteral("ubsan")));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TARVELO_UBSAN_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_NE(probe.exitCode(), 0);

    const QStringList files = QDir(reports.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << "stderr: " << probe.readAllStandardError().toStdString();
    QFile report(reports.filePath(files.first()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("runtime error: signed integer overflow"));
}

} // namespace
