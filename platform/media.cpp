// Movie playback on FFmpeg: a decoder per pass through the file, a thread
// that fills a short queue of RGBA pictures (and feeds the sound), and the
// main thread that shows the pictures as the playback clock reaches them.
#include "platform/media.h"

#include <GL/gl.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdarg>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/paths.h"

namespace plat {

namespace {

// Bounds the memory of a picture: at the limit one takes 4096 * 4096 * 4 bytes, 64 MiB, and up to
// kQueuedPictures of them wait beside the one on show.
constexpr int kMaxPictureSide = 4096;
constexpr int kMaxChannels = 8;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 192000;
constexpr size_t kQueuedPictures = 4;
// Used when the file gives no usable frame rate; 40 ms is 25 pictures a second.
constexpr int64_t kDefaultPictureMs = 40;

// Held in a function-local static so that it is constructed on first use, whatever the order in
// which other globals are set up. While it is empty, MediaPlayer::Open uses the device output.
MediaAudioFactory& AudioFactory()
{
    static MediaAudioFactory factory;
    return factory;
}

uint32_t Now() { return TickCount(); }

// FFmpeg's complaints about damaged files are debugger lines, not console
// output.
void LogToDebugger(void* context, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_ERROR) {
        return;
    }
    // FFmpeg keeps here whether the next message begins a new line. It is per thread because both
    // the main thread and the decoding thread can log.
    thread_local int printPrefix = 1;
    char line[512];
    av_log_format_line(context, level, format, arguments, line, sizeof line, &printPrefix);
    DebugOutput(line);
}

std::string ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

struct Picture {
    int64_t ptsMs = 0;
    int64_t durationMs = kDefaultPictureMs;
    std::vector<uint8_t> rgba;
};

// One pass through the file: demuxer, decoders and converters.
class Decoder {
public:
    // Also runs for a decoder that Open gave up on half way. The members start as null and these
    // FFmpeg calls accept null, so each early return in Open can just drop the object.
    ~Decoder()
    {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        sws_freeContext(sws_);
        swr_free(&swr_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        avformat_close_input(&format_);
    }

    // Null with a debugger line when the file cannot be played.
    static std::unique_ptr<Decoder> Open(const std::string& path, bool wantAudio)
    {
        static std::once_flag logging;
        // The log callback is global to FFmpeg, so it is set once per process, before the first
        // call that could complain.
        std::call_once(logging, [] { av_log_set_callback(&LogToDebugger); });
        auto d = std::unique_ptr<Decoder>(new Decoder());
        // Messages name the file as it is found on disk.
        const std::string real = ResolvePath(path);
        int error = avformat_open_input(&d->format_, real.c_str(), nullptr, nullptr);
        if (error < 0) {
            d->format_ = nullptr;
            DebugPrintf("Movie %s cannot be opened: %s\n", real.c_str(), ErrorText(error).c_str());
            return nullptr;
        }
        if ((error = avformat_find_stream_info(d->format_, nullptr)) < 0) {
            DebugPrintf("Movie %s has no readable streams: %s\n", real.c_str(), ErrorText(error).c_str());
            return nullptr;
        }
        d->videoIndex_ = av_find_best_stream(d->format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (d->videoIndex_ < 0 || !d->OpenCodec(d->videoIndex_, &d->video_)) {
            DebugPrintf("Movie %s has no video that can be decoded\n", real.c_str());
            return nullptr;
        }
        if (d->video_->width <= 0 || d->video_->height <= 0 || d->video_->width > kMaxPictureSide ||
            d->video_->height > kMaxPictureSide) {
            DebugPrintf("Movie %s has a picture size of %d x %d\n", real.c_str(), d->video_->width,
                        d->video_->height);
            return nullptr;
        }
        AVStream* stream = d->format_->streams[d->videoIndex_];
        d->videoTimeBase_ = stream->time_base;
        // Timestamps need not begin at 0; Convert subtracts this start, in stream time-base units,
        // so that movie time does.
        d->videoStart_ = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        const AVRational rate = av_guess_frame_rate(d->format_, stream, nullptr);
        if (rate.num > 0 && rate.den > 0) {
            // The duration is rounded to whole milliseconds: 30000/1001 pictures a second gives
            // 1000 * 1001 / 30000, so 33. The lower bound of 1 keeps a rate above 2000 from giving
            // pictures no duration.
            d->pictureMs_ = std::max<int64_t>(1, av_rescale(1000, rate.den, rate.num));
        }
        if (wantAudio) {
            // Passing the video stream as the related one makes FFmpeg prefer sound that belongs
            // to the same programme.
            d->audioIndex_ = av_find_best_stream(d->format_, AVMEDIA_TYPE_AUDIO, -1, d->videoIndex_, nullptr, 0);
            // Unlike the video, the sound may fail without failing the movie. Freeing the context
            // makes HasAudio false, and index -1 makes Next pass over the sound packets.
            if (d->audioIndex_ >= 0 && !(d->OpenCodec(d->audioIndex_, &d->audio_) && d->OpenResampler())) {
                DebugPrintf("Movie %s: its sound cannot be decoded and is left out\n", real.c_str());
                avcodec_free_context(&d->audio_);
                d->audioIndex_ = -1;
            }
        }
        d->packet_ = av_packet_alloc();
        d->frame_ = av_frame_alloc();
        if (d->packet_ == nullptr || d->frame_ == nullptr) {
            return nullptr;
        }
        return d;
    }

    int Width() const { return video_->width; }
    int Height() const { return video_->height; }
    bool HasAudio() const { return audio_ != nullptr; }
    uint32_t DurationMs() const
    {
        // The container counts in units of 1/AV_TIME_BASE second, so dividing by 1000 gives
        // milliseconds: 5250000 becomes 5250. An unknown duration is a negative marker and is
        // reported as 0.
        return format_->duration > 0 ? static_cast<uint32_t>(format_->duration / (AV_TIME_BASE / 1000)) : 0;
    }
    // The output is borrowed, not owned, and must stay alive while Next can run. With null, sound
    // is still decoded but dropped.
    void SetAudioOut(MediaAudioOut* out) { audioOut_ = out; }

    enum class Step { Picture, More, End, Failed };

    // Reads and decodes until one picture is ready (out), or the file ends
    // or fails.
    Step Next(Picture& out)
    {
        for (;;) {
            if (draining_) {
                const int got = ReceivePicture(out);
                if (got > 0) {
                    return Step::Picture;
                }
                return got == 0 ? Step::End : Step::Failed;
            }
            // The decoder is emptied before another packet is read, since one packet can yield
            // several pictures and a full decoder refuses input, which would count as a failure
            // below.
            const int got = ReceivePicture(out);
            if (got > 0) {
                return Step::Picture;
            }
            if (got < 0) {
                return Step::Failed;
            }
            const int error = av_read_frame(format_, packet_);
            if (error == AVERROR_EOF) {
                // Flush both decoders; the last pictures come out of them.
                avcodec_send_packet(video_, nullptr);
                if (audio_ != nullptr && avcodec_send_packet(audio_, nullptr) >= 0) {
                    DrainAudio();
                }
                if (audio_ != nullptr) {
                    FlushResampler();
                }
                // Set only after both decoders got their null packet, which may be sent once; from
                // here on the file is not read again.
                draining_ = true;
                continue;
            }
            if (error < 0) {
                DebugPrintf("Movie stopped reading: %s\n", ErrorText(error).c_str());
                return Step::Failed;
            }
            Step step = Step::More;
            if (packet_->stream_index == videoIndex_) {
                if (avcodec_send_packet(video_, packet_) < 0) {
                    DebugOutput("Movie stopped decoding its pictures\n");
                    step = Step::Failed;
                }
            } else if (packet_->stream_index == audioIndex_ && audio_ != nullptr) {
                // A sound packet the decoder refuses is skipped and the movie goes on, whereas a
                // refused picture packet ends it.
                if (avcodec_send_packet(audio_, packet_) >= 0) {
                    DrainAudio();
                }
            }
            // Released before the failure is returned, so the packet is empty for the next read on
            // every path.
            av_packet_unref(packet_);
            if (step == Step::Failed) {
                return step;
            }
        }
    }

private:
    Decoder() = default;

    // On failure a context may already be stored in *context; the caller or the destructor frees
    // it. One thread is asked for before the codec is opened, as the setting is read at opening,
    // and decoding then stays on the thread that calls Next.
    bool OpenCodec(int index, AVCodecContext** context)
    {
        const AVCodecParameters* parameters = format_->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr) {
            return false;
        }
        *context = avcodec_alloc_context3(codec);
        if (*context == nullptr || avcodec_parameters_to_context(*context, parameters) < 0) {
            return false;
        }
        (*context)->thread_count = 1;
        return avcodec_open2(*context, codec, nullptr) >= 0;
    }

    // Converts whatever the track holds to interleaved 16-bit stereo at kMediaAudioRate, the form
    // in which DrainAudio and FlushResampler pass samples to Write.
    bool OpenResampler()
    {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // A sound track outside what any sound card plays is damage, and a
        // resampler for it would be huge.
        if (audio_->ch_layout.nb_channels <= 0 || audio_->ch_layout.nb_channels > kMaxChannels ||
            audio_->sample_rate < kMinSampleRate || audio_->sample_rate > kMaxSampleRate) {
            return false;
        }
        if (swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, kMediaAudioRate, &audio_->ch_layout,
                                audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0) {
            return false;
        }
        return swr_init(swr_) >= 0;
    }

    // 1 with a picture, 0 when the decoder wants more input (or, draining,
    // has given everything), −1 on failure.
    int ReceivePicture(Picture& out)
    {
        const int error = avcodec_receive_frame(video_, frame_);
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) {
            return 0;
        }
        if (error < 0) {
            DebugPrintf("Movie stopped decoding its pictures: %s\n", ErrorText(error).c_str());
            return -1;
        }
        // Convert copies the pixels into the picture's own buffer, so the frame can be released at
        // once and the picture can wait in the queue or cross to the main thread.
        const bool converted = Convert(out);
        av_frame_unref(frame_);
        return converted ? 1 : -1;
    }

    bool Convert(Picture& out)
    {
        const int w = video_->width, h = video_->height;
        if (frame_->width != w || frame_->height != h) {
            DebugOutput("Movie changed its picture size\n");
            return false;
        }
        // The context is reused while its parameters stay the same and replaced when they change.
        // The pixel format comes from each frame, so a change of format within the file is
        // followed.
        sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h, AV_PIX_FMT_RGBA,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (sws_ == nullptr) {
            DebugOutput("Movie pictures cannot be converted\n");
            return false;
        }
        out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        // RGBA is a packed format with all four channels in one plane, so only the first pointer
        // and stride are used.
        uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, h, planes, strides);

        const int64_t pts = frame_->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            // With a time base of 1/90000 and a start of 9000, a timestamp of 18000 gives 9000 /
            // 90000 second, so 100 ms.
            out.ptsMs = av_rescale_q(pts - videoStart_, videoTimeBase_, AVRational{1, 1000});
        } else {
            // A picture without a timestamp is placed right after the previous one, by the frame
            // duration.
            out.ptsMs = nextPtsMs_;
        }
        // A timestamp before the stream's start counts as 0, as the playback clock never goes
        // below that.
        out.ptsMs = std::max<int64_t>(out.ptsMs, 0);
        out.durationMs = pictureMs_;
        nextPtsMs_ = out.ptsMs + pictureMs_;
        return true;
    }

    void DrainAudio()
    {
        while (avcodec_receive_frame(audio_, frame_) >= 0) {
            // An upper bound that includes samples the resampler still holds; the real number is
            // what swr_convert returns. Both count samples per channel, hence the factor for the
            // channels in the buffer size.
            const int capacity = swr_get_out_samples(swr_, frame_->nb_samples);
            if (capacity > 0) {
                samples_.resize(static_cast<size_t>(capacity) * kMediaAudioChannels);
                uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(samples_.data())};
                const int made = swr_convert(swr_, outPlanes, capacity, const_cast<const uint8_t**>(frame_->extended_data),
                                             frame_->nb_samples);
                if (made > 0 && audioOut_ != nullptr) {
                    audioOut_->Write(samples_.data(), static_cast<size_t>(made));
                }
            }
            av_frame_unref(frame_);
        }
    }

    // The resampler holds back the last few samples of a converted track
    // (its filter's delay) until it is asked for them with no input.
    void FlushResampler()
    {
        for (;;) {
            const int capacity = swr_get_out_samples(swr_, 0);
            if (capacity <= 0) {
                return;
            }
            samples_.resize(static_cast<size_t>(capacity) * kMediaAudioChannels);
            uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(samples_.data())};
            const int made = swr_convert(swr_, outPlanes, capacity, nullptr, 0);
            if (made <= 0) {
                return;
            }
            if (audioOut_ != nullptr) {
                audioOut_->Write(samples_.data(), static_cast<size_t>(made));
            }
        }
    }

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    SwsContext* sws_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    AVRational videoTimeBase_{1, 1000};
    int64_t videoStart_ = 0;
    int64_t pictureMs_ = kDefaultPictureMs;
    int64_t nextPtsMs_ = 0;
    bool draining_ = false;
    std::vector<int16_t> samples_;
    MediaAudioOut* audioOut_ = nullptr;
};

}  // namespace

// The playback state, driven by the main thread and one worker. The mutex guards the queue, the
// decoding flags and lastEndMs once the worker runs. The decoder has no lock of its own: Rewind
// uses it only after the worker is joined, and from StartWorker on the worker alone calls Next.
struct MediaPlayer::Impl {
    std::string path;
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<MediaAudioOut> audioOut;
    int width = 0;
    int height = 0;
    bool hasAudio = false;
    uint32_t durationMs = 0;

    // Shared with the decoding thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Picture> queue;
    bool stopDecoding = false;
    bool decodedAll = false;
    bool decodeFailed = false;
    // Movie time at which the latest picture decoded so far stops being due; the end event waits
    // for it, so the last picture keeps its full duration.
    int64_t lastEndMs = 0;
    std::thread worker;

    // Main thread only.
    bool running = false;
    bool atStart = true;       // nothing played since the last rewind
    bool ended = false;        // the end event was queued
    int64_t baseMs = 0;        // movie time when the clock last started
    uint32_t startTick = 0;
    Picture current;
    bool hasCurrent = false;
    bool textureStale = true;
    uint64_t shown = 0;
    std::deque<int32_t> events;
    GLuint texture = 0;

    int64_t MovieTime() const
    {
        // The tick difference is taken in unsigned 32 bits, so it survives the counter's wrap:
        // from 0xFFFFFFF0 to 0x10 is 32 ms. While paused the time stands still at baseMs.
        return running ? baseMs + static_cast<int64_t>(static_cast<uint32_t>(Now() - startTick)) : baseMs;
    }

    // Starts a pass from the beginning; the first picture is decoded here so
    // that a file that cannot be decoded fails at once.
    bool Rewind()
    {
        // The worker must be gone before anything else: it uses the decoder replaced below and
        // could write old sound after the flush.
        StopWorker();
        if (audioOut) {
            audioOut->Flush();
        }
        decoder = Decoder::Open(path, true);
        if (!decoder) {
            return false;
        }
        // Set before the first Next, which may already decode sound lying ahead of the first
        // picture.
        decoder->SetAudioOut(audioOut.get());
        Picture first;
        if (decoder->Next(first) != Decoder::Step::Picture) {
            DebugPrintf("Movie %s has no picture that can be decoded\n", ResolvePath(path).c_str());
            decoder.reset();
            return false;
        }
        std::lock_guard lock(mutex);
        queue.clear();
        // Assigned and not raised with max, so the end time of the previous pass is forgotten.
        lastEndMs = first.ptsMs + first.durationMs;
        queue.push_back(std::move(first));
        decodedAll = false;
        decodeFailed = false;
        stopDecoding = false;
        baseMs = 0;
        atStart = true;
        ended = false;
        hasCurrent = false;
        return true;
    }

    void StartWorker()
    {
        // A worker that has reached the end of the file stays joinable until StopWorker joins it,
        // so resuming after a pause neither restarts it nor starts a second one.
        if (worker.joinable() || !decoder) {
            return;
        }
        stopDecoding = false;
        worker = std::thread([this] { Decode(); });
    }

    void StopWorker()
    {
        if (!worker.joinable()) {
            return;
        }
        {
            std::lock_guard lock(mutex);
            // Set under the mutex so that the change cannot fall between the worker's test of the
            // condition and its wait, which would lose the wake-up. The join then lasts until a
            // decoding step in progress is done.
            stopDecoding = true;
        }
        changed.notify_all();
        worker.join();
    }

    // The worker's loop: wait for room, decode one picture, queue it. The queue stays at
    // kQueuedPictures or fewer, since only this thread adds to it while it runs. When it is full,
    // for example during a pause, the worker sleeps until Advance takes a picture or StopWorker
    // wakes it.
    void Decode()
    {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return stopDecoding || queue.size() < kQueuedPictures; });
                if (stopDecoding) {
                    return;
                }
            }
            Picture picture;
            // Decoding runs without the lock, so the main thread can take queued pictures
            // meanwhile.
            const Decoder::Step step = decoder->Next(picture);
            std::lock_guard lock(mutex);
            if (step == Decoder::Step::Picture) {
                // The maximum is kept because a later picture may carry an earlier timestamp.
                lastEndMs = std::max(lastEndMs, picture.ptsMs + picture.durationMs);
                queue.push_back(std::move(picture));
            } else if (step != Decoder::Step::More) {
                decodedAll = true;
                decodeFailed = step == Decoder::Step::Failed;
                return;
            }
        }
    }

    // Takes the pictures that fell due and queues the end event once the
    // movie is over.
    void Advance()
    {
        if (audioOut) {
            audioOut->Service();
        }
        const int64_t now = MovieTime();
        bool tookOne = false;
        bool over = false;
        bool failed = false;
        {
            std::lock_guard lock(mutex);
            // All pictures that are due are taken and the last one stays: with pictures at 0, 40
            // and 80 ms and the clock at 90, the one at 80 is current and shown grows by 3. The
            // first picture after a rewind is taken whatever its time, so there is something to
            // draw before Run.
            while (!queue.empty() && (queue.front().ptsMs <= now || !hasCurrent)) {
                current = std::move(queue.front());
                queue.pop_front();
                hasCurrent = true;
                tookOne = true;
                ++shown;
            }
            // The pictures decoded before a failure are still shown; only when the queue is empty
            // does the failure count, and then at once. A normal end also waits for the clock to
            // reach lastEndMs.
            if (decodedAll && queue.empty()) {
                failed = decodeFailed;
                over = failed || now >= lastEndMs;
            }
        }
        if (tookOne) {
            textureStale = true;
            // Room has been made in the queue, which the worker may be waiting for.
            changed.notify_all();
        }
        // ended lets one end event through per pass, although Advance finds the movie over on each
        // later call.
        if (over && !ended) {
            ended = true;
            events.push_back(failed ? EC_ERRORABORT : EC_COMPLETE);
        }
    }

    // Milliseconds of movie time until the next picture is due.
    int64_t UntilNextPicture()
    {
        const int64_t now = MovieTime();
        std::lock_guard lock(mutex);
        if (!queue.empty()) {
            return std::max<int64_t>(0, queue.front().ptsMs - now);
        }
        if (decodedAll) {
            return std::max<int64_t>(0, lastEndMs - now);
        }
        // The queue is empty but decoding goes on, so there is no due time yet; the caller looks
        // again after 1 ms.
        return 1;
    }
};

MediaAudioFactory SetMediaAudioFactory(MediaAudioFactory factory)
{
    return std::exchange(AudioFactory(), std::move(factory));
}

MediaPlayer::MediaPlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MediaPlayer::~MediaPlayer()
{
    // The worker uses the members of Impl, and destroying a joinable std::thread ends the program,
    // so it is joined before Impl goes.
    impl_->StopWorker();
    // The texture belongs to a context that may be gone; the owner frees it
    // with ReleaseGL while the context lives.
}

std::unique_ptr<MediaPlayer> MediaPlayer::Open(std::string_view path)
{
    auto impl = std::make_unique<Impl>();
    impl->path = std::string(path);
    // The output exists before the first picture is decoded, so that the
    // sound read on the way to it is kept.
    impl->audioOut = AudioFactory() ? AudioFactory()() : MakeDeviceMediaAudio();
    if (impl->audioOut) {
        // Paused before decoding starts, so that sound written ahead is not heard until Run.
        impl->audioOut->Pause(true);
    }
    if (!impl->Rewind()) {
        return nullptr;
    }
    impl->width = impl->decoder->Width();
    impl->height = impl->decoder->Height();
    impl->hasAudio = impl->decoder->HasAudio();
    impl->durationMs = impl->decoder->DurationMs();
    if (!impl->hasAudio) {
        // The decoder's borrowed pointer is cleared before the output it points to is destroyed.
        // Later rewinds then pass on null.
        impl->decoder->SetAudioOut(nullptr);
        impl->audioOut.reset();
    }
    return std::unique_ptr<MediaPlayer>(new MediaPlayer(std::move(impl)));
}

int MediaPlayer::Width() const { return impl_->width; }
int MediaPlayer::Height() const { return impl_->height; }
bool MediaPlayer::HasAudio() const { return impl_->hasAudio; }
uint32_t MediaPlayer::DurationMs() const { return impl_->durationMs; }
bool MediaPlayer::IsRunning() const { return impl_->running; }
uint64_t MediaPlayer::PicturesShown() const { return impl_->shown; }

void MediaPlayer::Run()
{
    Impl& p = *impl_;
    if (p.running && !p.ended) {
        return;
    }
    // A finished movie starts again from the beginning. A missing decoder means an earlier rewind
    // failed, so opening is tried once more; if that fails too, the caller learns it through the
    // event queue, as Run returns nothing.
    if (p.ended || !p.decoder) {
        if (!p.Rewind()) {
            p.events.push_back(EC_ERRORABORT);
            p.ended = true;
            return;
        }
    }
    // Only the tick is taken anew; baseMs keeps the time saved by Pause, or 0 after a rewind, so
    // play goes on from there.
    p.startTick = Now();
    p.running = true;
    p.atStart = false;
    p.StartWorker();
    if (p.audioOut) {
        p.audioOut->Pause(false);
    }
}

void MediaPlayer::Pause()
{
    Impl& p = *impl_;
    if (!p.running) {
        return;
    }
    // Must come before running is cleared, as MovieTime leaves out the elapsed ticks when not
    // running. Started at 1000 and paused 500 ms later, baseMs becomes 1500. The worker is not
    // stopped and fills the queue up to its limit.
    p.baseMs = p.MovieTime();
    p.running = false;
    if (p.audioOut) {
        p.audioOut->Pause(true);
    }
}

void MediaPlayer::Stop()
{
    Impl& p = *impl_;
    p.running = false;
    if (p.audioOut) {
        p.audioOut->Pause(true);
    }
    // The rewind reopens the file and decodes a picture, so it is left out when nothing has played
    // since the last one.
    if (!p.atStart && !p.Rewind()) {
        p.decoder.reset();
    }
    // Cleared last, so an end event from the stopped pass is not taken for one of the next.
    p.events.clear();
}

bool MediaPlayer::GetEvent(int32_t& code)
{
    impl_->Advance();
    if (impl_->events.empty()) {
        return false;
    }
    code = impl_->events.front();
    impl_->events.pop_front();
    return true;
}

bool MediaPlayer::EventWaiting()
{
    impl_->Advance();
    return !impl_->events.empty();
}

// Sleeps at most once, until the next picture is due or the timeout passes, so false often means
// just "not yet" and the caller is expected to call again, drawing in between. With a picture due
// in 15 ms and a timeout of 100, it waits about 15 ms.
bool MediaPlayer::WaitForCompletion(uint32_t timeoutMs, int32_t& code)
{
    Impl& p = *impl_;
    p.Advance();
    if (!p.ended) {
        const int64_t wait = std::min<int64_t>(timeoutMs, p.UntilNextPicture());
        if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        }
        p.Advance();
    }
    if (!p.ended || p.events.empty()) {
        return false;
    }
    // The event is read but not removed, so GetEvent still delivers it. Once GetEvent has taken
    // it, this method returns false.
    code = p.events.back();
    return true;
}

// Needs the GL context current on the calling thread. The picture is stretched to the given
// rectangle and the rest of the viewport turns black. It returns false before touching GL when
// there is no picture yet or the viewport is empty.
bool MediaPlayer::Draw(int x, int y, int width, int height, int viewportWidth, int viewportHeight)
{
    Impl& p = *impl_;
    p.Advance();
    if (!p.hasCurrent || viewportWidth <= 0 || viewportHeight <= 0) {
        return false;
    }
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (p.texture == 0) {
        glGenTextures(1, &p.texture);
        // A new texture has no image, so the current picture is uploaded even if it was drawn
        // before.
        p.textureStale = true;
    }
    glBindTexture(GL_TEXTURE_2D, p.texture);
    if (p.textureStale) {
        // Rows are w * 4 bytes with no padding, which fits an alignment of 4; a row length left
        // over from other code would skew the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     p.current.rgba.data());
        p.textureStale = false;
    }
    glViewport(0, 0, viewportWidth, viewportHeight);
    // The scissor test also limits glClear, so it is turned off first for the black to reach the
    // whole viewport.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    // glPushAttrib does not save the matrices, so both stacks are pushed here and popped by hand
    // below, each with its matrix mode selected.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewportWidth, viewportHeight, 0, -1, 1);  // y down, as window pixels count
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    const auto left = static_cast<float>(x), top = static_cast<float>(y);
    const auto right = static_cast<float>(x + width), bottom = static_cast<float>(y + height);
    glBegin(GL_QUADS);
    // The first row of the buffer is the top of the picture and lies at texture coordinate 0; as y
    // runs down here, it goes to the top edge without a flip.
    glTexCoord2f(0, 0);
    glVertex2f(left, top);
    glTexCoord2f(0, 1);
    glVertex2f(left, bottom);
    glTexCoord2f(1, 1);
    glVertex2f(right, bottom);
    glTexCoord2f(1, 0);
    glVertex2f(right, top);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
    return true;
}

// Call it while the context that owns the texture is current. The picture itself stays in memory,
// and the stale mark makes the next Draw upload it into a new texture, for example after a change
// of context.
void MediaPlayer::ReleaseGL()
{
    if (impl_->texture != 0) {
        glDeleteTextures(1, &impl_->texture);
        impl_->texture = 0;
        impl_->textureStale = true;
    }
}

}  // namespace plat
