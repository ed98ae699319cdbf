// The encoder command lines of both platforms and the parsing of their device listings, the
// assembly's argument lists, and the small pieces the recorder is built from.
#include "services/assembly_args.h"
#include "services/diagnostic_text.h"
#include "services/ffmpeg_path.h"
#include "services/linux_ffmpeg_profile.h"
#include "services/windows_ffmpeg_profile.h"
#include "services/working_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velto {
namespace {

// The setup is filled by position in the tables below: monitor, captured area, output index,
// codec, microphone switch, microphone name, output file, and on Linux optionally a pipe and the
// size of its pictures.
struct SegmentCase {
    const char* name;
    SegmentSetup setup;
    const char* args;  // joined by spaces
};

// Joining makes the expected lines readable but hides where one argument ends and the next begins,
// so names with spaces need a check on the list itself.
void expectArgs(const FfmpegProfile& profile, const std::vector<SegmentCase>& cases) {
    for (const SegmentCase& c : cases)
        EXPECT_EQ(profile.segmentArgs(c.setup).join(u' '), QString::fromUtf8(c.args)) << c.name;
}

const QRect primary(0, 0, 1920, 1080);
// Covers x from -1920 to -1, which makes captured areas on it start at negative coordinates.
const QRect leftOfPrimary(-1920, 0, 1920, 1080);

// An output index of -1 selects gdigrab, and 0 or more selects ddagrab with that output. The codec
// also decides the pixel format: nv12 for h264_mf, yuv420p for mpeg4.
TEST(WindowsSegmentArgs, InputsEncodersAndMicrophone) {
    using enum VideoCodec;
    // gdigrab takes the area's desktop coordinates as they are, while ddagrab counts from the
    // monitor's corner: x -1800 on a monitor starting at -1920 becomes offset 120. An area that
    // fills the monitor has no offset or size at all, and 1920x1080 still counts as full on a
    // 1921x1081 monitor because the odd pixel is cut off.
    expectArgs(
        WindowsFfmpegProfile(),
        {
            {"GDI, partial area",
             {primary, {100, 50, 1000, 600}, -1, h264, false, {}, "s.mp4"},
             "-hide_banner -y -f gdigrab -framerate 30 -draw_mouse 1 -offset_x 100 -offset_y 50 "
             "-video_size 1000x600 -i desktop -pix_fmt nv12 -c:v h264_mf -rate_control quality "
             "-quality 70 s.mp4"},
            {"duplication, full area of an odd-sized monitor",
             {{0, 0, 1921, 1081}, {0, 0, 1920, 1080}, 0, h264, false, {}, "s.mp4"},
             "-hide_banner -y -f lavfi -i ddagrab=output_idx=0:framerate=30:draw_mouse=1 "
             "-vf hwdownload,format=bgra,format=nv12 -c:v h264_mf -rate_control quality -quality "
             "70 "
             "s.mp4"},
            {"duplication, monitor left of the primary: offsets relative to the monitor",
             {leftOfPrimary, {-1800, 100, 640, 480}, 1, h264, false, {}, "s.mp4"},
             "-hide_banner -y -f lavfi -i ddagrab=output_idx=1:framerate=30:draw_mouse=1:"
             "offset_x=120:offset_y=100:video_size=640x480 -vf hwdownload,format=bgra,format=nv12 "
             "-c:v h264_mf -rate_control quality -quality 70 s.mp4"},
            {"GDI, monitor left of the primary: virtual-desktop offsets",
             {leftOfPrimary, {-1800, 100, 640, 480}, -1, mpeg4, false, {}, "s.mp4"},
             "-hide_banner -y -f gdigrab -framerate 30 -draw_mouse 1 -offset_x -1800 -offset_y 100 "
             "-video_size 640x480 -i desktop -pix_fmt yuv420p -c:v mpeg4 -q:v 3 s.mp4"},
            {"duplication, software encoder",
             {primary, {0, 0, 1920, 1080}, 0, mpeg4, false, {}, "s.mp4"},
             "-hide_banner -y -f lavfi -i ddagrab=output_idx=0:framerate=30:draw_mouse=1 "
             "-vf hwdownload,format=bgra,format=yuv420p -c:v mpeg4 -q:v 3 s.mp4"},
            {"GDI with a microphone",
             {primary, {0, 0, 800, 600}, -1, mpeg4, true, "Microphone (USB)", "C:/r/seg1.mp4"},
             "-hide_banner -y -f gdigrab -framerate 30 -draw_mouse 1 -offset_x 0 -offset_y 0 "
             "-video_size 800x600 -i desktop -f dshow -audio_buffer_size 50 "
             "-i audio=Microphone (USB) -pix_fmt yuv420p -c:v mpeg4 -q:v 3 -c:a aac -b:a 160k "
             "C:/r/seg1.mp4"},
        });
    const QStringList withMic =
        WindowsFfmpegProfile().segmentArgs({primary, {0, 0, 8, 8}, -1, h264, true, "A B", "o"});
    // The list must contain the whole text as one element; split at the space, the device name
    // would reach ffmpeg as two arguments.
    EXPECT_TRUE(withMic.contains("audio=A B")) << "the device name stays one argument";
}

TEST(LinuxSegmentArgs, InputsEncodersAndMicrophone) {
    using enum VideoCodec;
    // The parts common to several cases are kept apart, so each expected line shows just what its
    // case changes. The order is input, microphone input, filter or codec, audio codec, fragment
    // options, file.
    const std::string grab =
        "-hide_banner -y -f x11grab -framerate 30 -draw_mouse 1 -probesize 32 -analyzeduration 0 ";
    const std::string x264 = "-r 30 -pix_fmt yuv420p -c:v libx264 -preset ultrafast -crf 23 ";
    const std::string mpeg4Args = "-r 30 -pix_fmt yuv420p -c:v mpeg4 -q:v 3 ";
    // A fragmented file carries its index in pieces instead of in one block written at the end, so
    // what was recorded before an abrupt stop can still be read. The duration is in microseconds:
    // a fragment lasts one second at most.
    const std::string fragments =
        "-movflags +frag_keyframe+empty_moov+default_base_moof -frag_duration 1000000 "
        "-flush_packets 1 ";
    // Width and height are rounded down to even numbers, so 1281x721 becomes 1280x720. Offsets are
    // root-window coordinates and are not made relative to the monitor. With a pipe, the area's
    // position is left out, since the pictures arrive already cut, and a scale filter appears only
    // if their size differs from the area's: 1280x960 is scaled to 640x480, while 640x480 passes
    // unchanged.
    const std::vector<std::tuple<const char*, SegmentSetup, std::string>> cases{
        {"partial area",
         {primary, {101, 51, 640, 480}, -1, h264, false, {}, "s.mp4"},
         grab + "-video_size 640x480 -i :99+101,51 " + x264 + fragments + "s.mp4"},
        {"full area of an odd-sized second monitor: the monitor's even extent",
         {{1920, 0, 1281, 721}, {1920, 0, 1281, 721}, -1, h264, false, {}, "s.mp4"},
         grab + "-video_size 1280x720 -i :99+1920,0 " + x264 + fragments + "s.mp4"},
        {"monitor left of the primary: root-window coordinates",
         {{0, 0, 1280, 1024}, {10, 20, 800, 600}, -1, h264, false, {}, "s.mp4"},
         grab + "-video_size 800x600 -i :99+10,20 " + x264 + fragments + "s.mp4"},
        {"an output index changes nothing",
         {primary, {0, 0, 1920, 1080}, 2, mpeg4, false, {}, "s.mp4"},
         grab + "-video_size 1920x1080 -i :99+0,0 " + mpeg4Args + fragments + "s.mp4"},
        {"microphone",
         {primary, {0, 0, 800, 600}, -1, mpeg4, true, "alsa_input.usb-mic", "/r/seg2.mp4"},
         grab +
             "-video_size 800x600 -i :99+0,0 -thread_queue_size 1024 -f pulse "
             "-i alsa_input.usb-mic " +
             mpeg4Args + "-c:a aac -b:a 160k " + fragments + "/r/seg2.mp4"},
        {"pictures handed over through a pipe, with a microphone",
         {primary,
          {100, 50, 640, 480},
          -1,
          h264,
          true,
          "mic",
          "s.mp4",
          "/run/cast/frames",
          QSize(640, 480)},
         "-hide_banner -y -f rawvideo -pix_fmt bgr0 -video_size 640x480 -framerate 30 "
         "-i /run/cast/frames -thread_queue_size 1024 -f pulse -i mic " +
             x264 + "-c:a aac -b:a 160k " + fragments + "s.mp4"},
        {"pictures of a scaled monitor: the video keeps the area's size",
         {primary,
          {0, 0, 640, 480},
          -1,
          mpeg4,
          false,
          {},
          "s.mp4",
          "/run/cast/frames",
          QSize(1280, 960)},
         "-hide_banner -y -f rawvideo -pix_fmt bgr0 -video_size 1280x960 -framerate 30 "
         "-i /run/cast/frames -vf scale=640:480 " +
             mpeg4Args + fragments + "s.mp4"},
    };
    // The display name goes in front of the offset as given, so :99 and the position 101,51 make
    // :99+101,51.
    const LinuxFfmpegProfile profile(":99");
    for (const auto& [name, setup, args] : cases)
        EXPECT_EQ(profile.segmentArgs(setup).join(u' ').toStdString(), args) << name;
    // A screen suffix must survive: the offset follows it and does not replace it.
    EXPECT_TRUE(LinuxFfmpegProfile(":0.0")
                    .segmentArgs({primary, {5, 6, 8, 8}, -1, h264, false, {}, "o"})
                    .contains(":0.0+5,6"))
        << "a display with a screen number";
}

// A device counts when its quoted name is followed by the audio mark; video devices and the lines
// with alternative names are passed over.
TEST(MicrophoneListing, WindowsTakesQuotedAudioDevices) {
    const WindowsFfmpegProfile profile;
    EXPECT_EQ(profile.microphoneListArgs().join(u' '),
              "-hide_banner -list_devices true -f dshow -i dummy");
    // The raw string needs the txt delimiter because the listing itself contains a closing
    // parenthesis followed by a quote, which would end a plain raw string early. The names include
    // nested parentheses and an apostrophe, and both must come through whole.
    const QString listing = QString::fromUtf8(R"txt([dshow @ 0000021d] "Integrated Camera" (video)
[dshow @ 0000021d]   Alternative name "@device_pnp_\\?\usb#vid_04f2&pid_b6d9"
[dshow @ 0000021d] "Microphone (Realtek(R) Audio)" (audio)
[dshow @ 0000021d]   Alternative name "@device_cm_{33D9A762-90C8-11D0-BD43}\wave_{5E1F}"
[dshow @ 0000021d] "Micro d'ordinateur (2- USB)" (audio)
dummy: Immediate exit requested)txt");
    EXPECT_EQ(profile.parseMicrophones(listing),
              QStringList({"Microphone (Realtek(R) Audio)", "Micro d'ordinateur (2- USB)"}));
    // The kind is read after the closing quote. A camera whose name happens to contain the audio
    // mark is still a video device.
    EXPECT_TRUE(profile.parseMicrophones(R"txt([dshow] "Cam (audio)" (video))txt").isEmpty());
    EXPECT_TRUE(profile.parseMicrophones({}).isEmpty());
}

// The source name is the first word of a line, without the star that marks the default source; the
// description in brackets is ignored. Names ending in .monitor are left out, because they carry
// what a sound output plays and not a microphone.
TEST(MicrophoneListing, LinuxTakesPulseSourcesThatAreNotMonitors) {
    const LinuxFfmpegProfile profile(":0");
    EXPECT_EQ(profile.microphoneListArgs().join(u' '), "-hide_banner -sources pulse");
    // Three sources go in and two come out. The descriptions hold quotes, parentheses and nested
    // brackets, so a parser that looks for those characters in the wrong place would fail here.
    const QString listing = QString::fromUtf8(R"txt(Auto-detected sources for pulse:
  alsa_output.pci-0000_00_1f.3.analog-stereo.monitor [Monitor of Built-in Audio] (none)
* alsa_input.usb-Blue_Yeti-00.analog-stereo [Yeti "Pro" (USB) Microphone] (none)
  bluez_input.00_11_22 [Headset [HFP]] (none)
)txt");
    EXPECT_EQ(profile.parseMicrophones(listing),
              QStringList({"alsa_input.usb-Blue_Yeti-00.analog-stereo", "bluez_input.00_11_22"}));
    // Being the default source does not save a monitor from being left out.
    EXPECT_TRUE(profile
                    .parseMicrophones("Auto-detected sources for pulse:\n"
                                      "* vsink.monitor [Monitor of Null Output] (none)\n")
                    .isEmpty());
    EXPECT_TRUE(profile.parseMicrophones({}).isEmpty());
}

TEST(AssemblyArgs, ConcatListEscapesApostrophes) {
    // Nothing can be escaped inside single quotes in ffmpeg's list syntax, so an apostrophe closes
    // the quotes, stands escaped outside them, and opens them again. The entries are separated by
    // a newline and none follows the last.
    EXPECT_EQ(concatList({"/home/o'neil/rec/seg0.mp4", "/a/seg1.mp4"}),
              "file '/home/o'\\''neil/rec/seg0.mp4'\nfile '/a/seg1.mp4'");
    // The list holds absolute paths, which the concat reader refuses unless its safe mode is off.
    // The segments are copied without encoding them again.
    EXPECT_EQ(joinArgs("/r/list.txt", "/r/joined.mp4").join(u' '),
              "-f concat -safe 0 -i /r/list.txt -c copy /r/joined.mp4");
}

// The third argument tells whether the video already has a sound track. The picture is copied in
// every case; only the sound is encoded again, and only when there is a separate sound file.
TEST(AssemblyArgs, FinalFileForEachSoundCase) {
    EXPECT_EQ(finalArgs("v.mp4", {}, true, "o.mp4").join(u' '),
              "-i v.mp4 -c copy -movflags +faststart o.mp4");
    // Both tracks exist, so they are mixed. The mix ends with the first input, the video's own
    // track, and normalisation is off so that neither track is turned down for the sake of the
    // other.
    EXPECT_EQ(finalArgs("v.mp4", "s.wav", true, "o.mp4").join(u' '),
              "-i v.mp4 -i s.wav -filter_complex "
              "[0:a][1:a]amix=inputs=2:duration=first:normalize=0[a] -map 0:v -map [a] -c:v copy "
              "-c:a aac -b:a 192k -movflags +faststart o.mp4");
    // The sound file is the only track here and may run longer than the picture, so the output
    // ends with the shorter of the two.
    EXPECT_EQ(finalArgs("v.mp4", "s.wav", false, "o.mp4").join(u' '),
              "-i v.mp4 -i s.wav -map 0:v -map 1:a -c:v copy -c:a aac -b:a 192k -shortest "
              "-movflags +faststart o.mp4");
    // Seeking before the input jumps straight to 0.3 s. The width is fixed at 480 and the height
    // follows the proportions, rounded to an even number: a 640x480 video gives 480x360.
    EXPECT_EQ(thumbnailArgs("o.mp4", "t.jpg").join(u' '),
              "-ss 0.3 -i o.mp4 -frames:v 1 -vf scale=480:-2 t.jpg");
}

TEST(DiagnosticText, KeepsChunksUpToTheLimit) {
    DiagnosticText text;
    const QString chunk(7000, u'x');
    for (int i = 0; i < 4; ++i) text.append(chunk);
    // After two chunks the text has 14000 characters and is still below the limit, so the third is
    // taken whole and makes 21000. The fourth finds the limit passed and is dropped. Chunks are
    // never cut in the middle.
    EXPECT_EQ(text.text().size(), 21000) << "the chunk crossing the limit is kept, no later one";
}

TEST(DiagnosticText, LastNonBlankLine) {
    // A carriage return ends a line too, since ffmpeg overwrites its progress line that way;
    // without this rule the second case would return the progress and the message together.
    // Surrounding spaces are trimmed, and text with nothing but blanks gives an empty string.
    const std::vector<std::pair<QString, QString>> cases{
        {"Input #0\nError opening output file\n\n", "Error opening output file"},
        {"frame=    0 fps=0.0\rconversion failed!  \r\n \r\n", "conversion failed!"},
        {"", ""},
        {" \n\r\n", ""},
    };
    for (const auto& [printed, last] : cases) {
        // Text accumulates in the object, so each case needs a new one.
        DiagnosticText text;
        text.append(printed);
        EXPECT_EQ(text.lastLine(), last) << printed.toStdString();
    }
}

TEST(FfmpegPath, BundledExecutableBesideTheAppElseSearchPath) {
    QTemporaryDir app;
    // With nothing beside the app, the bare name comes back and the system's search path decides.
    EXPECT_EQ(ffmpegPathIn(app.path(), "ffmpeg"), "ffmpeg");
    // Makes a folder with the executable's name. It also creates the ffmpeg folder that the file
    // opened below needs as its parent.
    QDir(app.path()).mkpath("ffmpeg/ffmpeg.exe");
    EXPECT_EQ(ffmpegPathIn(app.path(), "ffmpeg.exe"), "ffmpeg.exe") << "a folder is no executable";
    QFile bundled(app.filePath("ffmpeg/ffmpeg"));
    ASSERT_TRUE(bundled.open(QIODevice::WriteOnly));
    bundled.close();
    // An empty file is enough for a match: the lookup asks for a plain file and does not try to
    // run it.
    EXPECT_EQ(ffmpegPathIn(app.path(), "ffmpeg"), app.filePath("ffmpeg/ffmpeg"));
}

TEST(WorkingFolder, KeptAsideUnderAFreeDatedName) {
    QTemporaryDir data;
    const WorkingFolder folder(data.filePath("rec"));
    const QDateTime at(QDate(2025, 3, 7), QTime(9, 5, 2));
    folder.recreate();
    // The temporary object closes the file at the end of the statement, so no open handle is left
    // when the folder is renamed.
    QFile(folder.file("seg0.mp4")).open(QIODevice::WriteOnly);
    // The folder is renamed beside its old place, with the date appended to its own name, and its
    // contents move along with it.
    EXPECT_EQ(folder.keepAside(at), data.filePath("rec-2025-03-07 09.05.02"));
    EXPECT_TRUE(QFile::exists(data.filePath("rec-2025-03-07 09.05.02/seg0.mp4")));
    folder.recreate();
    // The same moment is used twice, so the dated name is taken and the second folder gets a
    // number instead of replacing or merging with the first.
    EXPECT_EQ(folder.keepAside(at), data.filePath("rec-2025-03-07 09.05.02 (2)"));
    EXPECT_FALSE(QFile::exists(folder.path()));
    // Nothing exists at this path, so the rename fails, and the caller gets the original path back
    // instead of an error.
    EXPECT_EQ(WorkingFolder(data.filePath("none")).keepAside(at), data.filePath("none"))
        << "a folder that cannot be renamed stays where it is";
}

}  // namespace
}  // namespace velto
