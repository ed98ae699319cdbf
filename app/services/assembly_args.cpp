#include "assembly_args.h"

namespace velto {

QString concatList(const QStringList& files) {
    QStringList lines;
    for (QString file : files)
        lines += "file '" + file.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    return lines.join(u'\n');
}

QStringList joinArgs(const QString& list, const QString& joined) {
    return {"-f", "concat", "-safe", "0", "-i", list, "-c", "copy", joined};
}

// With a microphone, its track and the system sound are summed at equal weight for as long as the
// microphone track lasts; without, the result ends with the shorter of video and sound.
QStringList finalArgs(const QString& video, const QString& sound, bool mic, const QString& output) {
    const QStringList layout{"-movflags", "+faststart", output};
    if (sound.isEmpty()) return QStringList{"-i", video, "-c", "copy"} + layout;
    QStringList args{"-i", video, "-i", sound};
    if (mic)
        args += {"-filter_complex",
                 "[0:a][1:a]amix=inputs=2:duration=first:normalize=0[a]",
                 "-map",
                 "0:v",
                 "-map",
                 "[a]"};
    else
        args += {"-map", "0:v", "-map", "1:a"};
    args += {"-c:v", "copy", "-c:a", "aac", "-b:a", "192k"};
    if (!mic) args += "-shortest";
    return args + layout;
}

QStringList thumbnailArgs(const QString& video, const QString& thumb) {
    return {"-ss", "0.3", "-i", video, "-frames:v", "1", "-vf", "scale=480:-2", thumb};
}

}  // namespace velto
