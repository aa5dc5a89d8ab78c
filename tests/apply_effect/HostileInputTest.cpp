// apply_effect given files that are not photos: every one ends the run at
// once with one line naming the file and the reason, a non-zero exit, no
// output file and nothing left in the temporary folder.

#include "foundation/FileManager.h"
#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"
#include "graphics/PhotoBackground.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;

// The program sits beside the test suites in the build folder, found from
// this program's own place so that a copied build folder works too.
std::string applyEffectProgram()
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path().parent_path() / "bench" / "apply_effect" / "apply_effect").string();
}

struct ProgramRun {
    int exitCode = -1;  // -1: killed by the watchdog or a signal
    bool hung = false;
    std::string errorOutput;
    long peakMemoryKB = 0;  // the child's largest resident set
};

// Runs the program with a fresh $TMPDIR and no $KESTROVA_HOME (so it makes
// its own private home there); a run that takes longer than the generous
// bound is killed and reported as hung.
ProgramRun runApplyEffect(const std::vector<std::string>& arguments, const std::string& tmpdir)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const std::string program = applyEffectProgram();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        if (const int null = open("/dev/null", O_WRONLY); null >= 0)
            dup2(null, STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        unsetenv("KESTROVA_HOME");
        setenv("TMPDIR", tmpdir.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    rusage usage{};
    for (;;) {
        char buffer[4096];
        ssize_t got;
        while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
            run.errorOutput.append(buffer, size_t(got));
        if (wait4(child, &status, WNOHANG, &usage) == child)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            run.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.errorOutput.append(buffer, size_t(got));
    close(pipeFds[0]);
    if (!run.hung && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.peakMemoryKB = usage.ru_maxrss;
    return run;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(fnd::FileManager::writeFile(path, bytes)) << path;
}

std::vector<uint8_t> smallPhoto(gfx::ImageType type)
{
    std::vector<uint8_t> pixels(32 * 24 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 0 ? 255 : uint8_t(i * 13);
    auto bitmap = gfx::Bitmap::create(32, 24, gfx::AlphaInfo::NoneSkipFirst, pixels);
    return gfx::encodeImage(*bitmap.value(), type, 0.9f).value();
}

void putBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

bool folderIsEmpty(const std::string& path) { return fs::is_empty(path); }

}  // namespace

TEST(ApplyEffectHostileInput, EachRefusalIsOneLineNamingFileAndReasonAndWritesNothing)
{
    const std::string inputs = testing_support::makeTempFolder("inputs");
    ASSERT_EQ(mkfifo((inputs + "/fifo.jpg").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (inputs + "/zero.jpg").c_str()), 0);
    ASSERT_TRUE(fnd::FileManager::createDirectory(inputs + "/folder.jpg"));
    writeBytes(inputs + "/empty", {});
    writeBytes(inputs + "/zero-bytes.jpg", {});
    writeBytes(inputs + "/one-byte.jpg", {0xFF});
    const std::vector<uint8_t> jpeg = smallPhoto(gfx::ImageType::JPEG);
    writeBytes(inputs + "/truncated.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3));
    std::vector<uint8_t> huge = smallPhoto(gfx::ImageType::PNG);
    putBe32(&huge[16], 100000);
    putBe32(&huge[20], 100000);
    putBe32(&huge[29], uint32_t(crc32(0, &huge[12], 17)));
    writeBytes(inputs + "/huge.png", huge);
    {
        // Sparse: just over the size limit without costing the disk.
        const int fd = open((inputs + "/sparse.jpg").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(fnd::FileManager::kDefaultMaxReadFileSize) + 1), 0);
        close(fd);
    }
    writeBytes(inputs + "/photo.jpg", jpeg);

    struct Case {
        std::string input;
        std::string reason;
    };
    const Case cases[] = {
        {inputs + "/fifo.jpg", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {inputs + "/zero.jpg", "not a regular file"},
        {inputs + "/folder.jpg", "not a regular file"},
        {inputs + "/empty", "empty"},
        {inputs + "/zero-bytes.jpg", "empty"},
        {inputs + "/one-byte.jpg", "not an image"},
        {inputs + "/truncated.jpg", "truncated"},
        {inputs + "/huge.png", "image too large: 100000 \u00d7 100000"},
        {inputs + "/sparse.jpg", "file too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string tmpdir = testing_support::makeTempFolder("tmp");
        const std::string output = testing_support::makeTempFolder("out") + "/result.jpg";
        const ProgramRun run = runApplyEffect({"Invert Image", c.input, output}, tmpdir);
        ASSERT_FALSE(run.hung) << "the run did not end";
        EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
        ASSERT_FALSE(run.errorOutput.empty());
        EXPECT_EQ(run.errorOutput.find('\n'), run.errorOutput.size() - 1) << "one line: " << run.errorOutput;
        EXPECT_NE(run.errorOutput.find(c.input), std::string::npos) << run.errorOutput;
        EXPECT_NE(run.errorOutput.find(c.reason), std::string::npos) << run.errorOutput;
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(folderIsEmpty(tmpdir)) << "the private home is removed";
    }

    // The same program on a real photo succeeds and also leaves nothing behind.
    const std::string tmpdir = testing_support::makeTempFolder("tmp");
    const std::string output = testing_support::makeTempFolder("out") + "/result.jpg";
    const ProgramRun good = runApplyEffect({"Invert Image", inputs + "/photo.jpg", output}, tmpdir);
    EXPECT_EQ(good.exitCode, 0) << good.errorOutput;
    EXPECT_TRUE(fs::exists(output));
    EXPECT_TRUE(folderIsEmpty(tmpdir));
}

TEST(ApplyEffectHostileInput, HelpPrintsUsageAndSucceeds)
{
    const std::string tmpdir = testing_support::makeTempFolder("tmp");
    for (const char* option : {"--help", "-h"}) {
        const ProgramRun run = runApplyEffect({option}, tmpdir);
        EXPECT_EQ(run.exitCode, 0) << option << ": " << run.errorOutput;
        EXPECT_TRUE(run.errorOutput.empty()) << run.errorOutput;
    }
    const ProgramRun unknown = runApplyEffect({"--no-such-option"}, tmpdir);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.errorOutput.find("unknown option --no-such-option"), std::string::npos);
    EXPECT_TRUE(folderIsEmpty(tmpdir));
}

// A few bytes may claim a picture of a hundred megapixels: a GIF's logical
// screen of 10000 x 10000 with one pixel in it. The program refuses it from
// the header at the editor's loading limit, as the editor does, without
// decoding the screen (which would take 400 MB at once).
TEST(ApplyEffectHostileInput, AHugeScreenInATinyGifIsRefusedFromItsHeader)
{
    const std::vector<uint8_t> gif = {
        'G',  'I', 'F',  '8',  '9', 'a', 0x10, 0x27, 0x10, 0x27, 0x80, 0, 0,  // 10000 x 10000, 2 colours
        0,    0,   0,    255,  255, 255,                                      // black, white
        0x2C, 0,   0,    0,    0,   1,   0,    1,    0,    0,                 // one pixel at the top left
        2,    2,   0x44, 0x01, 0,   0x3B};
    const std::string input = testing_support::makeTempFolder("inputs") + "/screen.gif";
    writeBytes(input, gif);
    const std::string tmpdir = testing_support::makeTempFolder("tmp");
    const std::string output = testing_support::makeTempFolder("out") + "/result.png";
    const ProgramRun run = runApplyEffect({"Invert Image", input, output}, tmpdir);
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.exitCode, 1) << run.errorOutput;
    EXPECT_EQ(run.errorOutput, "apply_effect: " + input + ": 10000 x 10000 pixels, the limit is 7000\n");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(folderIsEmpty(tmpdir));
    // Far below the screen's 400 MB (the program's start, under a sanitizer
    // too, takes a few tens).
    EXPECT_LT(run.peakMemoryKB, 200 * 1024) << "peak resident memory of the run";
}

// A transparent picture is laid on white before the effect, as the editor lays
// every photo it loads: it comes out as its twin laid on white by hand does,
// and its clear pixel as inverted white.
TEST(ApplyEffectHostileInput, ATransparentPictureIsLaidOnWhite)
{
    const std::string inputs = testing_support::makeTempFolder("inputs");
    auto pngOf = [&](const std::string& name, gfx::AlphaInfo layout, std::vector<uint8_t> argb) {
        const auto picture = gfx::Bitmap::create(3, 1, layout, std::move(argb));
        writeBytes(inputs + "/" + name, gfx::encodePNG(*picture.value()).value());
        return inputs + "/" + name;
    };
    // A, R, G, B premultiplied: clear, red at half alpha, opaque blue; over
    // white each channel gains 255 x (1 - alpha), so the red becomes 255, 127, 127.
    const std::string clear =
        pngOf("clear.png", gfx::AlphaInfo::PremultipliedFirst, {0, 0, 0, 0, 128, 128, 0, 0, 255, 0, 0, 255});
    const std::string onWhite =
        pngOf("on-white.png", gfx::AlphaInfo::NoneSkipFirst, {255, 255, 255, 255, 255, 255, 127, 127, 255, 0, 0, 255});
    ASSERT_EQ(gfx::PhotoBackground::kLevel, 255) << "the twin is laid on white";

    std::vector<std::vector<uint8_t>> results;
    for (const std::string& input : {clear, onWhite}) {
        SCOPED_TRACE(input);
        const std::string output = testing_support::makeTempFolder("out") + "/result.png";
        const ProgramRun run = runApplyEffect({"Invert Image", input, output}, testing_support::makeTempFolder("tmp"));
        ASSERT_EQ(run.exitCode, 0) << run.errorOutput;
        const auto result = gfx::decodeImageFile(output);
        ASSERT_TRUE(result) << result.error().localizedDescription();
        EXPECT_TRUE(result->bitmap->isOpaque());
        results.push_back(result->bitmap->pixels(gfx::AlphaInfo::PremultipliedLast));
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(std::vector<uint8_t>(results[0].begin(), results[0].begin() + 4), (std::vector<uint8_t>{0, 0, 0, 255}))
        << "the clear pixel is white, inverted";
}
