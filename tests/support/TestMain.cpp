// Entry point of every test program: GoogleTest over the framework, with modal boxes and dialogs answered by a recorder.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "ModalBoxRecorder.h"
#include "UError.h"

namespace {

// The ad hoc result collects what fails outside the single tests, as in SetUpTestSuite. The
// pointer is null while no suite is current, which counts as not failed.
bool SuiteSetUpFailed(const testing::TestSuite* inSuite)
{
    return inSuite && inSuite->ad_hoc_test_result().Failed();
}

// GoogleTest's own printer, except for the tests it passes over because their suite's set-up
// failed: it would print them as "[  SKIPPED ]", and CTest counts any output holding that as a
// skipped test, never a failed one, so a broken set-up (a window, a socket) would look green.
class SetUpFailurePrinter : public testing::TestEventListener {
public:
    // Takes ownership of the printer, so the caller must first have released it from GoogleTest's
    // listener list.
    explicit SetUpFailurePrinter(testing::TestEventListener* inPrinter) : mPrinter(inPrinter) {}

    // The wrapped printer is off GoogleTest's list and hears only what is passed on here.
    void OnTestProgramStart(const testing::UnitTest& u) override { mPrinter->OnTestProgramStart(u); }
    void OnTestIterationStart(const testing::UnitTest& u, int i) override { mPrinter->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override { mPrinter->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override { mPrinter->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const testing::TestSuite& s) override { mPrinter->OnTestSuiteStart(s); }
    void OnTestStart(const testing::TestInfo& t) override { mPrinter->OnTestStart(t); }
    void OnTestPartResult(const testing::TestPartResult& r) override { mPrinter->OnTestPartResult(r); }
    void OnTestSuiteEnd(const testing::TestSuite& s) override { mPrinter->OnTestSuiteEnd(s); }
    void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override { mPrinter->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override { mPrinter->OnEnvironmentsTearDownEnd(u); }
    void OnTestProgramEnd(const testing::UnitTest& u) override { mPrinter->OnTestProgramEnd(u); }

    void OnTestEnd(const testing::TestInfo& inTest) override
    {
        // Both conditions are needed: a test that skips itself in a suite whose set-up went well
        // still goes to the normal printer and counts as skipped.
        if (inTest.result()->Skipped() && SuiteSetUpFailed(testing::UnitTest::GetInstance()->current_test_suite()))
            std::printf("[  FAILED  ] %s.%s: not run, the set-up of its suite failed\n", inTest.test_suite_name(),
                        inTest.name());
        else
            mPrinter->OnTestEnd(inTest);
    }

    void OnTestIterationEnd(const testing::UnitTest& inRun, int inIteration) override
    {
        int failedSuites = 0;
        for (int i = 0; i < inRun.total_test_suite_count(); i++)
            if (SuiteSetUpFailed(inRun.GetTestSuite(i)))
                failedSuites++;
        // The normal summary would list the passed-over tests with the skip marker, so it is used
        // only when no suite failed its set-up; otherwise the summary is written here without that
        // marker.
        if (failedSuites == 0) {
            mPrinter->OnTestIterationEnd(inRun, inIteration);
            return;
        }
        std::printf("[==========] %d tests ran.\n[  PASSED  ] %d tests.\n", inRun.test_to_run_count(),
                    inRun.successful_test_count());
        for (int i = 0; i < inRun.total_test_suite_count(); i++) {
            const testing::TestSuite* suite = inRun.GetTestSuite(i);
            if (SuiteSetUpFailed(suite))
                std::printf("[  FAILED  ] %s: its set-up failed, none of its tests ran\n", suite->name());
            // A test that was passed over is skipped, not failed, so it adds no line here; its
            // suite's line above stands for it.
            for (int j = 0; j < suite->total_test_count(); j++)
                if (suite->GetTestInfo(j)->result()->Failed())
                    std::printf("[  FAILED  ] %s.%s\n", suite->name(), suite->GetTestInfo(j)->name());
        }
        std::fflush(stdout);
    }

private:
    std::unique_ptr<testing::TestEventListener> mPrinter;
};

} // namespace

int main(int argc, char** argv)
{
    // Both hooks are set before any test runs, so a modal box opened by a test gets its answer at
    // once instead of waiting for a person.
    gModalBoxProc = ModalBoxRecorder::Answer;
    gModalDialogProc = ModalBoxRecorder::AnswerDialog;
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    // Release takes the printer off the list and gives up its ownership. Without it each event
    // would be printed twice and the printer deleted twice. When there is no default printer,
    // nothing is wrapped.
    if (testing::TestEventListener* printer = listeners.default_result_printer())
        listeners.Append(new SetUpFailurePrinter(listeners.Release(printer)));
    return RUN_ALL_TESTS();
}
