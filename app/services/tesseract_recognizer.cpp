#include "services/tesseract_recognizer.h"

#include "services/text_bands.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velto {
namespace {

// Screens show text at about 96 dots per inch; saying so spares the engine its guess (and the
// warning it prints about it).
constexpr int screenDpi = 96;
// The interface's language alone is kept when the engine is at least this sure of its words
// (0–100); below it, the picture is read again with every language.
constexpr int confidentEnough = 85;
// Bands are read on threads of their own, at most this many at once.
constexpr int maxBands = 4;

struct Reading {
    QString text;
    int confidence = 0;  // the engine's mean word confidence, 0–100
};

// Switches the library keeps in globals, shared by every engine: set once, before any engine runs,
// since setting them while another thread reads them would be a data race.
void setEngineGlobals() {
    static std::once_flag once;
    std::call_once(once, [] {
        tesseract::TessBaseAPI api;
        // The engine's chatter ("Empty page!!") would otherwise land on the program's stderr.
        api.SetVariable("debug_file", "/dev/null");
    });
}

// The recognised words in reading order: words one space apart, lines one line break, paragraphs
// one blank line; and their mean confidence. French and English read left to right, so the
// iterator's plain order is the reading order: the bidirectional stepping of the result
// iterator starts each line over from the top of the page, which on a screen full of text costs
// a fifth of the whole recognition.
Reading collect(tesseract::TessBaseAPI& api) {
    using tesseract::PageIterator;
    Reading out;
    const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return out;
    qint64 confidence = 0;
    int words = 0;
    do {
        if (it->PageIterator::Empty(tesseract::RIL_WORD)) continue;
        const std::unique_ptr<char[]> word(it->LTRResultIterator::GetUTF8Text(tesseract::RIL_WORD));
        if (!word || !*word.get()) continue;
        if (!out.text.isEmpty()) {
            if (it->PageIterator::IsAtBeginningOf(tesseract::RIL_PARA))
                out.text += QLatin1String("\n\n");
            else if (it->PageIterator::IsAtBeginningOf(tesseract::RIL_TEXTLINE))
                out.text += QLatin1Char('\n');
            else
                out.text += QLatin1Char(' ');
        }
        out.text += QString::fromUtf8(word.get());
        confidence += qint64(it->LTRResultIterator::Confidence(tesseract::RIL_WORD));
        ++words;
    } while (it->PageIterator::Next(tesseract::RIL_WORD));
    if (words > 0) out.confidence = int(confidence / words);
    return out;
}

}  // namespace

// Idle engines by their languages ("fra+eng"), each used by one band at a time. At most one per
// band is kept for each list of languages, and none once no call came for keepIdle.
class TesseractRecognizer::Engines {
public:
    using Engine = std::unique_ptr<tesseract::TessBaseAPI>;

    explicit Engines(std::chrono::milliseconds keepIdle) : keepIdle_(keepIdle) {}

    ~Engines() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (sweeper_.joinable()) sweeper_.join();
    }

    // An idle engine for langs, or a new one loaded now; null when langs cannot be loaded.
    Engine take(const QByteArray& langs) {
        {
            const std::lock_guard lock(mutex_);
            std::vector<Engine>& idle = idle_[langs];
            if (!idle.empty()) {
                Engine engine = std::move(idle.back());
                idle.pop_back();
                return engine;
            }
        }
        auto engine = std::make_unique<tesseract::TessBaseAPI>();
        if (engine->Init(nullptr, langs.constData(), tesseract::OEM_LSTM_ONLY) != 0) return nullptr;
        // Paragraphs are found from the layout before recognition instead of from the text after
        // it, which walks every line again (a twentieth of the whole); we only keep the blank line
        // between them. Each engine has this switch of its own.
        engine->SetVariable("paragraph_text_based", "0");
        return engine;
    }

    // Takes engine back once its band is read, without the picture and results it still holds.
    void give(const QByteArray& langs, Engine engine) {
        engine->Clear();
        const std::lock_guard lock(mutex_);
        std::vector<Engine>& idle = idle_[langs];
        if (int(idle.size()) < maxBands) idle.push_back(std::move(engine));
        lastUse_ = std::chrono::steady_clock::now();
        if (!sweeper_.joinable()) sweeper_ = std::thread([this] { sweep(); });
        wake_.notify_all();
    }

    int idleCount() const {
        const std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [langs, idle] : idle_) n += int(idle.size());
        return n;
    }

private:
    // Lets the idle engines go once keepIdle has passed since the last call gave one back.
    void sweep() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (idle_.empty()) {
                wake_.wait(lock);
                continue;
            }
            const auto due = lastUse_ + keepIdle_;
            if (std::chrono::steady_clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            auto unused = std::move(idle_);
            idle_.clear();
            // Unloading takes a while; calls need not wait for it.
            lock.unlock();
            unused.clear();
            lock.lock();
        }
    }

    const std::chrono::milliseconds keepIdle_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<QByteArray, std::vector<Engine>> idle_;
    std::chrono::steady_clock::time_point lastUse_;
    bool stopping_ = false;
    std::thread sweeper_;
};

namespace {

using Engines = TesseractRecognizer::Engines;

// Reads one band of grey (a horizontal strip of whole text lines) with an engine of its own.
std::optional<Reading> readBand(Engines& engines, const QImage& grey, QRect band,
                                const QByteArray& langs) {
    Engines::Engine api = engines.take(langs);
    if (!api) return std::nullopt;
    api->SetPageSegMode(tesseract::PSM_AUTO);
    const uchar* top = grey.constScanLine(band.top());
    api->SetImage(top, grey.width(), band.height(), 1, int(grey.bytesPerLine()));
    api->SetSourceResolution(screenDpi);
    std::optional<Reading> reading;
    if (api->Recognize(nullptr) == 0) reading = collect(*api);
    engines.give(langs, std::move(api));
    return reading;
}

// Reads the bands side by side, the first on this thread; their texts in order, one line apart,
// with the confidence of the whole weighed by the characters of each band.
std::optional<Reading> readInBands(Engines& engines, const QImage& grey,
                                   const std::vector<QRect>& bands, const QByteArray& langs) {
    std::vector<std::future<std::optional<Reading>>> others;
    for (size_t i = 1; i < bands.size(); ++i)
        others.push_back(std::async(std::launch::async, readBand, std::ref(engines),
                                    std::cref(grey), bands[i], std::cref(langs)));
    std::vector<std::optional<Reading>> readings{readBand(engines, grey, bands.front(), langs)};
    for (auto& other : others) readings.push_back(other.get());
    Reading whole;
    qint64 weighed = 0;
    for (const auto& r : readings) {
        if (!r) return std::nullopt;
        if (r->text.isEmpty()) continue;
        if (!whole.text.isEmpty()) whole.text += QLatin1Char('\n');
        whole.text += r->text;
        weighed += qint64(r->confidence) * r->text.size();
    }
    if (!whole.text.isEmpty()) whole.confidence = int(weighed / whole.text.size());
    return whole;
}

}  // namespace

TesseractRecognizer::TesseractRecognizer(std::chrono::milliseconds keepIdle)
    : engines_(std::make_unique<Engines>(keepIdle)) {}

TesseractRecognizer::~TesseractRecognizer() = default;

int TesseractRecognizer::idleEngines() const {
    return engines_->idleCount();
}

std::optional<QString> TesseractRecognizer::recognize(const QImage& picture,
                                                      const QStringList& languages) const {
    if (picture.isNull() || languages.isEmpty()) return QString();
    // Grey levels are all the engine reads; converting first spares it a copy of the colours.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    setEngineGlobals();
    const int threads = std::clamp(QThread::idealThreadCount(), 1, maxBands);
    const std::vector<QRect> bands = textBands(grey, threads);
    // Reading with two languages costs about twice one: the interface's language alone comes
    // first, and the others only join when it is unsure of what it read.
    if (languages.size() > 1) {
        const auto first = readInBands(*engines_, grey, bands, languages.first().toUtf8());
        if (!first) return std::nullopt;
        if (first->text.isEmpty() || first->confidence >= confidentEnough) return first->text;
    }
    const auto all = readInBands(*engines_, grey, bands, languages.join(QLatin1Char('+')).toUtf8());
    if (!all) return std::nullopt;
    return all->text;
}

}  // namespace velto
