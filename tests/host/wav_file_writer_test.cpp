/*
 * Checks the bytes of WaveFormat's extensible record and the files that WavFileWriter makes from
 * it. A test opens a writer on a path in a temporary folder, appends data or silence, and calls
 * finish or lets the destructor complete the file. The result is then compared byte for byte with
 * a header built here, or parsed by readWav. The parameterised tests lower the writer's size limit
 * to reach it within a few bytes.
 */
#include "host/wav_file_writer.h"

#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "host/wave_format.h"
#include "tests/host/wav_reader.h"

namespace velto::host {
namespace {

using Encoding = WaveFormat::Encoding;

// Taking int lets callers list values such as 0xFE, which would be a narrowing error in a list of
// signed char.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int value : values) out.append(char(value));
    return out;
}

// A file that cannot be opened reads as empty, which then fails the comparison with any header.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray littleEndian32(uint32_t value) {
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// Builds the expected header independently of the writer. With a 40 byte record it is 12 + 8 + 40
// + 8 = 68 bytes long, and the samples follow directly.
QByteArray header(const QByteArray& formatRecord, uint32_t riffSize, uint32_t dataSize) {
    return "RIFF" + littleEndian32(riffSize) + "WAVEfmt " +
           littleEndian32(uint32_t(formatRecord.size())) + formatRecord + "data" +
           littleEndian32(dataSize);
}

TEST(WaveFormatTest, ExtensibleRecordHoldsEveryFieldInOrder) {
    // The byte rate is 48000 × 8 = 384000, or 0x0005DC00, which appears below with its low byte
    // first as 00 DC 05 00. The 22 extra bytes are what the 40 byte record has beyond the 18 bytes
    // that end with that count.
    const WaveFormat format{Encoding::IeeeFloat, 2, 48000, 32, 32, 0x3};
    const QByteArray expected = bytes({
        0xFE, 0xFF, 0x02, 0x00,                          // extensible tag, 2 channels
        0x80, 0xBB, 0x00, 0x00, 0x00, 0xDC, 0x05, 0x00,  // 48000 Hz, 384000 bytes/s
        0x08, 0x00, 0x20, 0x00, 0x16, 0x00,              // 8 bytes/frame, 32 bits, 22 extra
        0x20, 0x00, 0x03, 0x00, 0x00, 0x00,              // 32 valid bits, front left + right
        0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,  // IEEE float sub-format GUID
        0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71,
    });
    EXPECT_EQ(format.extensibleRecord(), expected);
}

class WavFileWriterTest : public testing::Test {
protected:
    QString path() const { return dir_.filePath("sys.wav"); }
    // Two channels of 16 bits make 4 byte frames, which is why the tests pass 4 to open along with
    // this record.
    static QByteArray stereo16() {
        return WaveFormat{Encoding::Pcm, 2, 44100, 16, 16, 3}.extensibleRecord();
    }

    // googletest builds a new fixture for each test, so each one starts with its own empty folder,
    // removed afterwards.
    QTemporaryDir dir_;
};

TEST_F(WavFileWriterTest, HeaderHasZeroSizesUntilFinishSetsThem) {
    WavFileWriter writer;
    ASSERT_TRUE(writer.open(path().toStdU16String(), stereo16().toStdString(), 4));
    // Read while the writer is still open, so open must already have put the whole header into the
    // file where another reader sees it.
    EXPECT_EQ(readAll(path()), header(stereo16(), 0, 0));

    const QByteArray frames = bytes({1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_TRUE(writer.append(frames.constData(), size_t(frames.size())));
    // The argument counts bytes, not frames: 8 adds two silent frames of 4 bytes.
    EXPECT_TRUE(writer.appendSilence(8));
    ASSERT_TRUE(writer.finish());

    // The RIFF size leaves out the first 8 bytes of the file: 20 for the tags and chunk headers
    // after them, 40 for the record and 16 of data make 76, in a file of 84 bytes.
    EXPECT_EQ(readAll(path()), header(stereo16(), 20 + 40 + 16, 16) + frames + QByteArray(8, '\0'));
}

TEST_F(WavFileWriterTest, ReplacesAnExistingFileFromTheStart) {
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old content is longer than the new 68 byte file, so a writer that did not truncate would
    // leave a tail and a wrong fileSize.
    old.write(QByteArray(1000, 'x'));
    old.close();

    WavFileWriter writer;
    ASSERT_TRUE(writer.open(path().toStdU16String(), stereo16().toStdString(), 4));
    ASSERT_TRUE(writer.finish());
    const auto wav = test::readWav(path());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->fileSize, 68);
    EXPECT_TRUE(wav->sizesConsistent());
}

TEST_F(WavFileWriterTest, DestructionCompletesTheFile) {
    {
        // finish is deliberately not called; the inner scope destroys the writer before the file
        // is read.
        WavFileWriter writer;
        ASSERT_TRUE(writer.open(path().toStdU16String(), stereo16().toStdString(), 4));
        ASSERT_TRUE(writer.appendSilence(400));
    }
    const auto wav = test::readWav(path());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->dataSize, 400u);
    EXPECT_TRUE(wav->sizesConsistent());
}

TEST_F(WavFileWriterTest, FailingOpenLeavesNoFile) {
    const QString missingFolder = dir_.filePath("missing/sys.wav");
    WavFileWriter writer;
    EXPECT_FALSE(writer.open(missingFolder.toStdU16String(), stereo16().toStdString(), 4));
    // After a failed open the writer must refuse data rather than report success.
    EXPECT_FALSE(writer.append("abcd", 4));
    EXPECT_FALSE(QFile::exists(missingFolder));
}

// The size limit, lowered so that it is reached in a few bytes: the data stops at the last whole
// frame that keeps the RIFF size (20 + F + D, plus the pad byte of an odd chunk) within it.
struct LimitCase {
    const char* name;
    WaveFormat format;
    // Largest value the RIFF size field may take, passed to the writer's constructor.
    uint64_t sizeFieldMax;
    // Byte counts handed to appendSilence in turn. The accepted list is read with the same index,
    // so both must have the same length.
    std::vector<size_t> appends;
    std::vector<bool> accepted;
    // Data bytes expected in the finished file, including the part kept from an append that
    // returned false.
    uint32_t dataSize;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

// Uses WithParamInterface because TestWithParam would bring in testing::Test a second time beside
// the one from WavFileWriterTest.
class WavFileWriterLimitTest : public WavFileWriterTest,
                               public testing::WithParamInterface<LimitCase> {};

TEST_P(WavFileWriterLimitTest, StopsAtTheLastWholeFrameAndStaysValid) {
    const LimitCase& c = GetParam();
    WavFileWriter writer(c.sizeFieldMax);
    ASSERT_TRUE(writer.open(path().toStdU16String(), c.format.extensibleRecord().toStdString(),
                            c.format.blockAlign()));
    for (size_t i = 0; i < c.appends.size(); ++i) {
        EXPECT_EQ(writer.appendSilence(c.appends[i]), c.accepted[i]) << "append " << i;
    }
    // One more frame must be refused in each case. For "filled_exactly" this is the only refusal,
    // as its appends end right on the limit.
    EXPECT_FALSE(writer.appendSilence(c.format.blockAlign()));
    ASSERT_TRUE(writer.finish());

    const auto wav = test::readWav(path());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->dataSize, c.dataSize);
    EXPECT_EQ(wav->dataSize % c.format.blockAlign(), 0u);
    EXPECT_TRUE(wav->sizesConsistent());
    EXPECT_LE(wav->riffSize, c.sizeFieldMax);
}

// With a 40 byte record, a limit of 160 leaves 160 - 20 - 40 = 100 bytes for data. Frames of 4
// bytes fill all 100, so the third append of 40 keeps 20 and returns false. Frames of 8 stop at
// 96, and a limit of 156 leaves exactly 96. Frames of 3 stop at 99, whose pad byte brings the
// chunk to 100.
INSTANTIATE_TEST_SUITE_P(Limits, WavFileWriterLimitTest,
                         testing::Values(LimitCase{"cut_inside_a_packet",
                                                   {Encoding::Pcm, 2, 44100, 16, 16, 3},
                                                   160,
                                                   {40, 40, 40},
                                                   {true, true, false},
                                                   100},
                                         LimitCase{"cut_inside_a_frame",
                                                   {Encoding::IeeeFloat, 2, 48000, 32, 32, 3},
                                                   160,
                                                   {48, 56},
                                                   {true, false},
                                                   96},
                                         LimitCase{"filled_exactly",
                                                   {Encoding::IeeeFloat, 2, 48000, 32, 32, 3},
                                                   156,
                                                   {48, 48},
                                                   {true, true},
                                                   96},
                                         LimitCase{"odd_frames_keep_room_for_the_pad",
                                                   {Encoding::Pcm, 1, 44100, 24, 24, 4},
                                                   160,
                                                   {60, 60},
                                                   {true, false},
                                                   99}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto::host
