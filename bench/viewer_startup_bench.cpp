// Start-up of the viewer's window on the largest quiz (6001 cards, scrambled, close to the
// file limit) up to the moment it is shown, next to a minimal Qt dialog shown the same way
// in the same process. Runs on the offscreen platform unless QT_QPA_PLATFORM says else.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "card_store.h"
#include "drill.h"
#include "main_dialog.h"
#include "quiz_limits.h"
#include "quiz_loader.h"
#include "quiz_startup.h"
#include "scrambler.h"
#include "viewer_app.h"

namespace {

// A scrambled quiz of kMaxCards cards whose lines fill it to just under the file limit.
std::string LargestQuizBytes() {
    std::string text = "QA* The largest quiz\n\n";
    const std::size_t lineCount = 2 * static_cast<std::size_t>(kMaxCards);
    const std::size_t lineLength = (kMaxQuizFileBytes - text.size()) / lineCount - 1;
    for (std::size_t line = 0; line < lineCount; ++line) {
        std::string content = (line % 2 == 0 ? "Q" : "A") + std::to_string(line / 2 + 1) + ':';
        content.resize(lineLength, static_cast<char>('a' + line % 26));
        text += content;
        text += '\n';
    }
    ScrambleText(text.data(), text.size());
    return text;
}

class LargestQuizFile {
  public:
    LargestQuizFile() {
        char pattern[] = "/tmp/mirvo-startup-XXXXXX";
        const int descriptor = mkstemp(pattern);
        const std::string bytes = LargestQuizBytes();
        if (descriptor < 0 ||
            write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
        close(descriptor);
        m_path = pattern;
        m_size = bytes.size();
    }
    ~LargestQuizFile() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }
    std::size_t Size() const { return m_size; }

  private:
    std::string m_path;
    std::size_t m_size = 0;
};

void WaitUntilShown(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::abort();
    }
}

// A fresh start of the main window, as the program makes it, up to its first showing.
// Returns the number of cards loaded.
int StartViewerWindow() {
    ResetDrillState();
    ClearCardStore();
    CZandelDlg window;
    window.Create();
    WaitUntilShown(window);
    return g_cardStore.count;
}

void BM_MinimalDialog(benchmark::State& state) {
    for (auto _ : state) {
        QDialog dialog;
        QPushButton button(QStringLiteral("OK"), &dialog);
        dialog.show();
        WaitUntilShown(dialog);
    }
}
BENCHMARK(BM_MinimalDialog)->Unit(benchmark::kMillisecond);

void BM_MirvoLargestQuiz(benchmark::State& state) {
    static const LargestQuizFile quiz;
    SetStartupArguments({quiz.Path()});
    for (auto _ : state) {
        if (StartViewerWindow() != kMaxCards) {
            std::abort();
        }
    }
    state.counters["file_bytes"] = static_cast<double>(quiz.Size());
}
BENCHMARK(BM_MirvoLargestQuiz)->Unit(benchmark::kMillisecond);

// The same window without a quiz: what the window itself costs.
void BM_MirvoWithoutQuiz(benchmark::State& state) {
    const QTemporaryDir emptyFolder;
    SetProgramFolderForTesting(emptyFolder.path().toStdString());
    SetStartupArguments({});
    for (auto _ : state) {
        benchmark::DoNotOptimize(StartViewerWindow());
    }
    SetProgramFolderForTesting({});
}
BENCHMARK(BM_MirvoWithoutQuiz)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    CZandelApp::DescribeProgram();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
