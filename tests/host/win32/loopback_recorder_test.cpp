// The recorder's thread, handshake and file on a scripted sound source, and the real Core Audio
// source as far as Wine goes.
#include "check.h"
#include "test_support.h"

#include "core_audio_source.h"
#include "loopback_recorder.h"

#include <windows.h>

#include <deque>
#include <filesystem>
#include <mutex>

namespace velto::host::win32 {
namespace {

using namespace std::chrono_literals;

// Reads a little-endian value, as WAV files store them. There is no bounds check, so at + 3 must
// lie inside the vector.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// What the scripted source does; shared between the test and the recording thread.
struct Script {
    // Guards packets and failDrain, which both threads touch while a recording runs. The open and
    // start settings are read without it, so they must be set before the recorder starts.
    std::mutex mutex;
    bool openOk = true;
    bool startOk = true;
    DWORD openDelayMs = 0;
    bool failDrain = false;
    // Packets waiting; an empty vector of n bytes... is a silent packet of that many bytes.
    std::deque<std::pair<bool, std::vector<uint8_t>>> packets;

    // Packet lengths should be multiples of 4, the frame size the scripted source reports.
    void push(std::vector<uint8_t> bytes, bool silent = false) {
        const std::lock_guard lock(mutex);
        packets.emplace_back(silent, std::move(bytes));
    }
    // Waits until the thread has taken every packet.
    bool drained() {
        // Gives up after 200 waits of 5 ms, about a second. The lock is released before each sleep
        // so that the recording thread can get in. Since drain holds the same mutex while it
        // delivers and clears, an empty queue means the take calls for those packets have already
        // returned.
        for (int i = 0; i < 200; ++i) {
            {
                const std::lock_guard lock(mutex);
                if (packets.empty()) return true;
            }
            Sleep(5);
        }
        return false;
    }
};

// Stands in for the sound device: it replays the Script the test fills, so the recorder's own
// thread and file handling run without audio hardware.
class ScriptedSource : public SoundSource {
public:
    explicit ScriptedSource(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    bool open() override {
        // Runs before the result is given, so a long delay makes the source's report come later
        // than the recorder is willing to wait.
        Sleep(script_->openDelayMs);
        return script_->openOk;
    }
    std::string_view formatRecord() const override { return record_; }
    uint16_t blockAlign() const override { return 4; }
    bool start() override { return script_->startOk; }
    // Delivers everything waiting in one call, under the lock. A silent packet is passed as a null
    // pointer with its length, so its stored bytes never reach the recorder. On failure the queue
    // is left as it was.
    bool drain(const Take& take) override {
        const std::lock_guard lock(script_->mutex);
        if (script_->failDrain) return false;
        for (const auto& [silent, bytes] : script_->packets) {
            take(silent ? nullptr : bytes.data(), bytes.size());
        }
        script_->packets.clear();
        return true;
    }

private:
    std::shared_ptr<Script> script_;
    // The 18 bytes matter here for their length alone: they put the first sample at offset 46 of
    // the file.
    std::string record_ = std::string(18, '\x01');
};

// The factory and each source it makes share ownership of the script, and a recorder started twice
// gets a new source that reads the same queue.
LoopbackRecorder::SourceFactory scripted(const std::shared_ptr<Script>& script) {
    return [script] { return std::make_unique<ScriptedSource>(script); };
}

// The sample bytes of a finished file whose sizes agree with its length; empty otherwise.
std::vector<uint8_t> samplesOf(const std::wstring& path) {
    // The header takes 12 bytes for RIFF and WAVE, 8 for the format chunk's head, 18 for the
    // record and 8 for the data chunk's head, 46 in all. The RIFF size leaves out the first 8
    // bytes and the data size leaves out all 46. A valid file without samples also gives an empty
    // result.
    const auto file = test::readFile(path);
    if (file.size() < 46 || u32At(file, 4) != file.size() - 8 ||
        u32At(file, 42) != file.size() - 46) {
        return {};
    }
    return {file.begin() + 46, file.end()};
}

// Each push is followed by drained() before the pause state changes. Without that wait a packet
// could be taken after the switch and be kept or dropped by chance.
TEST_CASE("Loopback: packets written, silence as zeros, nothing while paused, sizes at stop") {
    test::TempFolder folder;
    const std::wstring path = folder.path(L"sys.wav");
    auto script = std::make_shared<Script>();
    LoopbackRecorder recorder(scripted(script));
    REQUIRE(recorder.start(path));
    script->push({1, 2, 3, 4, 5, 6, 7, 8});
    REQUIRE(script->drained());
    recorder.setPaused(true);
    script->push({9, 9, 9, 9});
    REQUIRE(script->drained());
    recorder.setPaused(false);
    // The 0xEE filler would show up in the file if a silent packet's own bytes were written
    // instead of zeros.
    script->push(std::vector<uint8_t>(8, 0xEE), true);
    REQUIRE(script->drained());
    recorder.stop();
    CHECK(samplesOf(path) ==
          std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
    recorder.stop();  // nothing running: at once
}

// The first recording is far longer than the second, 400 bytes against 4, so leftovers of the old
// file would break the size check in samplesOf and give an empty result.
TEST_CASE("Loopback: a new start completes the running file and rewrites the same path") {
    test::TempFolder folder;
    const std::wstring path = folder.path(L"sys.wav");
    auto script = std::make_shared<Script>();
    LoopbackRecorder recorder(scripted(script));
    REQUIRE(recorder.start(path));
    script->push(std::vector<uint8_t>(400, 7));
    REQUIRE(script->drained());
    REQUIRE(recorder.start(path));
    script->push({1, 2, 3, 4});
    REQUIRE(script->drained());
    recorder.stop();
    CHECK(samplesOf(path) == std::vector<uint8_t>({1, 2, 3, 4}));
}

TEST_CASE("Loopback: a source failing while recording ends the recording with a complete file") {
    test::TempFolder folder;
    const std::wstring path = folder.path(L"sys.wav");
    auto script = std::make_shared<Script>();
    {
        LoopbackRecorder recorder(scripted(script));
        REQUIRE(recorder.start(path));
        script->push({1, 2, 3, 4});
        REQUIRE(script->drained());
        {
            const std::lock_guard lock(script->mutex);
            script->failDrain = true;
        }
        // Gives the recording thread time to meet the failure and complete the file. The check
        // after it runs without a call to stop(), so the sizes must have been written by the
        // thread's own ending.
        Sleep(100);
        CHECK(samplesOf(path) == std::vector<uint8_t>({1, 2, 3, 4}));
    }  // destruction collects the finished thread
}

// The recorder waits 100 ms for the source's report. The first two cases report a failure in time;
// the third would succeed, but only after 400 ms, so start has already given up.
TEST_CASE("Loopback: failed or late starts answer false and leave no file") {
    test::TempFolder folder;
    const std::wstring path = folder.path(L"sys.wav");
    struct Case {
        const char* what;
        bool openOk;
        bool startOk;
        DWORD openDelayMs;
    };
    for (const Case c : {Case{"no device", false, true, 0}, Case{"start refused", true, false, 0},
                         Case{"report after the wait", true, true, 400}}) {
        auto script = std::make_shared<Script>();
        script->openOk = c.openOk;
        script->startOk = c.startOk;
        script->openDelayMs = c.openDelayMs;
        LoopbackRecorder recorder(scripted(script), 100ms);
        // The time measured includes the wait for the late thread, so the limit is generous
        // compared with the 400 ms delay.
        const DWORD begin = GetTickCount();
        const bool started = recorder.start(path);
        // The second check is skipped when the first fails. The note names the case, since the
        // recorded expression is the same for all three.
        if (!CHECK(!started) || !CHECK(!std::filesystem::exists(path))) test::note(c.what);
        // The late thread is joined, not left running.
        CHECK(GetTickCount() - begin < 3000);
    }
    // A folder that does not exist.
    LoopbackRecorder recorder(scripted(std::make_shared<Script>()));
    // The source itself would start here, so the refusal comes from the file that cannot be
    // created.
    CHECK(!recorder.start(folder.path(L"missing\\sys.wav")));
}

// Both outcomes are accepted, because the result depends on the sound system. A start that works
// must leave at least a complete header, and one that fails must leave no file.
TEST_CASE("Loopback: the Core Audio source under Wine") {
    test::TempFolder folder;
    const std::wstring path = folder.path(L"sys.wav");
    LoopbackRecorder recorder(makeCoreAudioSource);
    const bool started = recorder.start(path);
    recorder.stop();
    if (started) {
        // 46 bytes is the header with an 18-byte format record and no samples; a longer record
        // makes the file larger.
        CHECK(test::readFile(path).size() >= 46);
    } else {
        CHECK(!std::filesystem::exists(path));
        test::note(
            "loopback capture is not implemented in Wine 8 (GetService answers "
            "0x88890003) and no sound server runs here: the start fails cleanly; the "
            "thread, the pause and the file are checked on a scripted source");
    }
}

}  // namespace
}  // namespace velto::host::win32
