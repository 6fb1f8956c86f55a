// Start-up of the viewer's window on the largest quiz (6001 cards, scrambled, close to the
// file limit) up to the moment it is shown, next to a minimal Qt dialog shown the same way:
// once inside this process (the window alone), once as a whole new process (what a user
// waits for), and the peak memory of such a process next to the dialog's. Runs on the
// offscreen platform unless QT_QPA_PLATFORM says else.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/card_store.h"
#include "core/quiz_limits.h"
#include "core/quiz_loader.h"
#include "core/scrambler.h"
#include "platform/dialog/message_box.h"
#include "viewer/drill.h"
#include "viewer/quiz_startup.h"
#include "viewer/window/main_dialog.h"
#include "viewer/window/viewer_app.h"

using namespace viewer;

namespace {

// The cards of a quiz an author writes by hand: fifty of a few bytes each.
constexpr int kSmallQuizCards = 50;

std::string SmallQuizBytes() {
    std::string text = "QAU Fifty cards\n\n";
    for (int card = 1; card <= kSmallQuizCards; ++card) {
        text += "question " + std::to_string(card) + "\nanswer " + std::to_string(card) + '\n';
    }
    return text;
}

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

class QuizFile {
  public:
    explicit QuizFile(const std::string& bytes) {
        char pattern[] = "/tmp/mirvo-startup-XXXXXX";
        const int descriptor = mkstemp(pattern);
        if (descriptor < 0 ||
            write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
        close(descriptor);
        m_path = pattern;
        m_size = bytes.size();
    }
    ~QuizFile() { std::remove(m_path.c_str()); }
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
int StartViewerWindow(const QuizStartup& startup) {
    CZandelDlg window(startup);
    // Without a quiz a box says so and offers a file dialog; the user declines.
    window.SetMessageBoxAnswerer([](const QString&, const QString&) { return dialog::kIdOk; });
    window.Create();
    WaitUntilShown(window);
    return window.cards().count;
}

void ShowMinimalDialog() {
    QDialog dialog;
    QPushButton button(QStringLiteral("OK"), &dialog);
    dialog.show();
    WaitUntilShown(dialog);
}

const QuizFile& LargestQuiz() {
    static const QuizFile quiz(LargestQuizBytes());
    return quiz;
}

const QuizFile& SmallQuiz() {
    static const QuizFile quiz(SmallQuizBytes());
    return quiz;
}

void BM_MinimalDialog(benchmark::State& state) {
    for (auto _ : state) {
        ShowMinimalDialog();
    }
}
BENCHMARK(BM_MinimalDialog)->Unit(benchmark::kMillisecond);

void BM_MirvoLargestQuiz(benchmark::State& state) {
    const QuizFile& quiz = LargestQuiz();
    const QuizStartup startup{{quiz.Path()}, {}, {}};
    for (auto _ : state) {
        if (StartViewerWindow(startup) != kMaxCards) {
            std::abort();
        }
    }
    state.counters["file_bytes"] = static_cast<double>(quiz.Size());
}
BENCHMARK(BM_MirvoLargestQuiz)->Unit(benchmark::kMillisecond);

// The same window without a quiz: what the window itself costs.
void BM_MirvoWithoutQuiz(benchmark::State& state) {
    const QTemporaryDir emptyFolder;
    const QuizStartup startup{{}, emptyFolder.path().toStdString(), {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(StartViewerWindow(startup));
    }
}
BENCHMARK(BM_MirvoWithoutQuiz)->Unit(benchmark::kMillisecond);

// The child modes: a new process that starts Qt, shows its window and ends.
constexpr const char* kMinimalChild = "--child-minimal-dialog";
constexpr const char* kViewerChild = "--child-viewer";

// The peak resident memory of this process so far (VmHWM), in kilobytes. A child measures
// itself: the resource usage that wait4 gives a spawned child also counts the memory its
// parent had when it spawned it.
long OwnPeakKilobytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long kilobytes = -1;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) {
            break;
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kilobytes;
}

// A child's last argument, when it is one more than its mode needs: the file to write its
// peak memory to.
void WriteOwnPeak(int argc, char** argv, int modeArguments) {
    if (argc <= modeArguments) {
        return;
    }
    std::FILE* file = std::fopen(argv[modeArguments], "w");
    if (file == nullptr || std::fprintf(file, "%ld\n", OwnPeakKilobytes()) < 0 ||
        std::fclose(file) != 0) {
        std::abort();
    }
}

void RunChild(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::abort();
    }
}

// Runs the child and returns the peak resident memory it measured, in kilobytes.
long PeakOfChild(std::vector<std::string> arguments) {
    char pattern[] = "/tmp/mirvo-peak-XXXXXX";
    const int descriptor = mkstemp(pattern);
    if (descriptor < 0) {
        std::abort();
    }
    close(descriptor);
    arguments.emplace_back(pattern);
    RunChild(std::move(arguments));
    std::FILE* file = std::fopen(pattern, "r");
    long kilobytes = -1;
    if (file == nullptr || std::fscanf(file, "%ld", &kilobytes) != 1 || kilobytes <= 0) {
        std::abort();
    }
    std::fclose(file);
    std::remove(pattern);
    return kilobytes;
}

double MedianMegabytes(std::vector<long> kilobytes) {
    std::sort(kilobytes.begin(), kilobytes.end());
    const std::size_t middle = kilobytes.size() / 2;
    const double median = kilobytes.size() % 2 == 1
                              ? static_cast<double>(kilobytes[middle])
                              : (kilobytes[middle - 1] + kilobytes[middle]) / 2.0;
    return median / 1024;
}

void BM_ProcessMinimalDialog(benchmark::State& state) {
    for (auto _ : state) {
        RunChild({kMinimalChild});
    }
}
BENCHMARK(BM_ProcessMinimalDialog)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ProcessMirvoLargestQuiz(benchmark::State& state) {
    const QuizFile& quiz = LargestQuiz();
    for (auto _ : state) {
        RunChild({kViewerChild, quiz.Path(), std::to_string(kMaxCards)});
    }
}
BENCHMARK(BM_ProcessMirvoLargestQuiz)->Unit(benchmark::kMillisecond)->Iterations(20);

// The peak resident memory of the viewer's process on a quiz and of the minimal dialog's,
// the two started by turns so that both see the same machine. The goal, on the largest
// quiz: the viewer needs at most 10 MB more than the dialog. A small quiz shows what the
// window costs beyond its cards.
void BM_ProcessPeakMemory(benchmark::State& state) {
    const bool largest = state.range(0) == kMaxCards;
    const QuizFile& quiz = largest ? LargestQuiz() : SmallQuiz();
    std::vector<long> dialog;
    std::vector<long> viewer;
    for (auto _ : state) {
        dialog.push_back(PeakOfChild({kMinimalChild}));
        viewer.push_back(PeakOfChild({kViewerChild, quiz.Path(), std::to_string(state.range(0))}));
    }
    const double dialogMegabytes = MedianMegabytes(dialog);
    const double viewerMegabytes = MedianMegabytes(viewer);
    state.counters["dialog_peak_MB"] = dialogMegabytes;
    state.counters["mirvo_peak_MB"] = viewerMegabytes;
    state.counters["mirvo_more_MB"] = viewerMegabytes - dialogMegabytes;
}
BENCHMARK(BM_ProcessPeakMemory)
    ->ArgName("cards")
    ->Arg(kMaxCards)
    ->Arg(kSmallQuizCards)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    CZandelApp::DescribeProgram();
    if (argc >= 2 && std::string(argv[1]) == kMinimalChild) {
        ShowMinimalDialog();
        WriteOwnPeak(argc, argv, 2);
        return 0;
    }
    if (argc >= 4 && std::string(argv[1]) == kViewerChild) {
        const bool loaded = StartViewerWindow(QuizStartup{{argv[2]}, {}, {}}) == std::atoi(argv[3]);
        WriteOwnPeak(argc, argv, 4);
        return loaded ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
